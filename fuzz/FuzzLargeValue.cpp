// Fuzz target: LargeValue against GMP. Each run reads two operands from arbitrary bytes as number
// texts (digits; commas and other bytes skipped, the digits after the first comma the fraction),
// performs one operation and compares the result with the exact value GMP gives, rounded the
// same way, as canonical text; every result must also keep the type's invariants (limbs below
// the base, no zero limb at the top, no zero fraction digit at the end, a zero with scale 0).
//
// Input layout: byte 0 the operation (and in bit 7 the sign flags given to the operands, which
// the operations must ignore), bytes 1-2 the fraction digits to round to (modulo 1200), then the
// first operand's text up to the first ';', then the second's. Powers whose exact value would
// have more than kPowerDigits digits are checked for their refusal rule only where GMP can
// decide it cheaply. Built with the tiny capacity (build-fuzz-tiny), the operand limit of the
// power is a few digits away.
#include <gmpxx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"

namespace {

void Check(bool condition, const char* operation, const char* what) {
  FuzzSupport::Check(condition, std::string(operation) + ": " + what);
}

// The exact values whose digits GMP forms for a power (the work bound of one run).
constexpr std::uint64_t kPowerDigits = 40000;

enum Operation : std::uint8_t { opText, opCompare, opAdd, opSubtract, opMultiply, opQuotient, opRound, opPower, opCount };

// A decimal value N / 10^scale.
struct CModel {
  mpz_class n;
  std::uint64_t scale = 0;
};

CModel ModelOf(const std::string& text) {
  CModel m;
  std::string digits;
  bool comma = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (comma) ++m.scale;
    } else if (c == ',') {
      comma = true;
    }
  }
  m.n = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
  return m;
}

mpz_class Pow10(std::uint64_t k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return p;
}

// n / d rounded half away from zero (n, d >= 0, d > 0).
mpz_class RoundedQuotient(const mpz_class& n, const mpz_class& d) {
  mpz_class q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  if (2 * r >= d) ++q;
  return q;
}

// m rounded half away from zero to `fraction` digits (unchanged when it has no more).
CModel Rounded(const CModel& m, std::uint64_t fraction) {
  if (m.scale <= fraction) return m;
  return CModel{RoundedQuotient(m.n, Pow10(m.scale - fraction)), fraction};
}

// The canonical text: integer digits ("0" below 1), "," and the fraction without zeros at its end.
std::string Text(const CModel& m) {
  std::string digits = m.n.get_str();
  if (digits.size() < m.scale + 1) digits.insert(0, m.scale + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - m.scale);
  std::string fraction = digits.substr(digits.size() - m.scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "," + fraction;
  return text;
}

// Digits before the comma of the canonical text.
std::uint64_t IntegerDigits(const CModel& m) {
  const std::uint64_t digits = m.n == 0 ? 0 : m.n.get_str().size();
  return digits > m.scale ? digits - m.scale : 1;
}

void CheckInvariants(const LargeValue& v, const char* what) {
  for (DigitKernels::Limb limb : v.m_limbs) Check(limb < DigitKernels::kLimbBase, what, "a limb is not below the base");
  Check(v.m_limbs.empty() || v.m_limbs.back() != 0, what, "a zero limb at the top");
  Check(!v.m_limbs.empty() || v.m_nScale == 0, what, "a zero with a scale");
  Check(v.m_nScale == 0 || v.m_limbs.empty() || v.m_limbs[0] % 10 != 0, what, "a zero fraction digit at the end");
}

std::string TextOf(const LargeValue& v) {
  std::string s;
  LargeValue::AppendText(v, s);
  return s;
}

void Expect(const LargeValue& v, const CModel& m, const char* what) {
  CheckInvariants(v, what);
  Check(!v.m_bNegative, what, "the result is negative");
  Check(TextOf(v) == Text(m), what, "differs from GMP's value");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::PrepareScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto op = static_cast<Operation>((data[0] & 0x7F) % opCount);
  const bool negative = (data[0] & 0x80) != 0;
  const std::uint64_t fraction = (static_cast<std::uint64_t>(data[1]) | static_cast<std::uint64_t>(data[2]) << 8) % 1200;
  const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find(';');
  const std::string textA = rest.substr(0, split);
  const std::string textB = split == std::string::npos ? std::string() : rest.substr(split + 1);

  LargeValue a, b, out;
  LargeValue::CNumberText infoA, infoB;
  LargeValue::FromNumberText(textA.data(), textA.size(), a, infoA);
  LargeValue::FromNumberText(textB.data(), textB.size(), b, infoB);
  a.m_bNegative = negative;
  b.m_bNegative = negative;
  const CModel ma = ModelOf(textA), mb = ModelOf(textB);

  switch (op) {
    case opText: {
      CheckInvariants(a, "FromNumberText");
      Check(TextOf(a) == (negative ? "-" : "") + Text(ma), "FromNumberText", "the text differs from GMP's value");
      Check(infoA.fraction == ma.scale, "FromNumberText", "the fraction digits are miscounted");
      Check(infoA.comma == (textA.find(',') != std::string::npos), "FromNumberText", "the comma is missed");
      Check(LargeValue::IntegerDigits(a) == IntegerDigits(ma), "IntegerDigits", "differs");
      Check(LargeValue::TextLength(a) == Text(ma).size(), "TextLength", "differs");
      Check(LargeValue::IsZero(a) == (ma.n == 0), "IsZero", "differs");
      const CModel whole{ma.n / Pow10(ma.scale), 0};
      Check(LargeValue::IsIntegerPartOdd(a) == mpz_odd_p(whole.n.get_mpz_t()), "IsIntegerPartOdd", "differs");
      LargeValue::CNumberText info;
      const std::string text = TextOf(a);
      LargeValue again;
      LargeValue::FromNumberText(text.data(), text.size(), again, info);
      Check(TextOf(again) == Text(ma), "FromNumberText", "its own text does not read back");
      break;
    }
    case opCompare: {
      const std::uint64_t s = std::max(ma.scale, mb.scale);
      const int expected = cmp(ma.n * Pow10(s - ma.scale), mb.n * Pow10(s - mb.scale));
      const int got = LargeValue::CompareMagnitudes(a, b);
      Check(got == (expected > 0) - (expected < 0), "CompareMagnitudes", "differs from GMP's order");
      break;
    }
    case opAdd:
    case opSubtract: {
      const std::uint64_t s = std::max(ma.scale, mb.scale);
      const mpz_class x = ma.n * Pow10(s - ma.scale), y = mb.n * Pow10(s - mb.scale);
      if (op == opAdd) {
        LargeValue::Add(a, b, out);
        Expect(out, CModel{x + y, s}, "Add");
      } else if (x >= y) {
        LargeValue::Subtract(a, b, out);
        Expect(out, CModel{x - y, s}, "Subtract");
      } else {
        LargeValue::Subtract(b, a, out);
        Expect(out, CModel{y - x, s}, "Subtract");
      }
      break;
    }
    case opMultiply:
      LargeValue::Multiply(a, b, out);
      Expect(out, CModel{ma.n * mb.n, ma.scale + mb.scale}, "Multiply");
      break;
    case opQuotient: {
      if (mb.n == 0) break;
      LargeValue::Quotient(a, b, fraction, out);
      // |a| / |b| * 10^r = (A * 10^(sb + r)) / (B * 10^sa).
      Expect(out, CModel{RoundedQuotient(ma.n * Pow10(mb.scale + fraction), mb.n * Pow10(ma.scale)), fraction},
             "Quotient");
      break;
    }
    case opRound: {
      LargeValue x = a;
      LargeValue::Round(x, fraction);
      CheckInvariants(x, "Round");
      Check(x.m_bNegative == negative, "Round", "the sign is not kept");
      Check(TextOf(x) == (negative ? "-" : "") + Text(Rounded(ma, fraction)), "Round", "differs from GMP's value");
      break;
    }
    case opPower: {
      const std::uint64_t limit = static_cast<std::uint64_t>(Capacity::kOperandLimit);
      const mpz_class n = mb.n / Pow10(mb.scale);
      const std::uint64_t baseDigits = ma.n == 0 ? 1 : ma.n.get_str().size();
      const bool trivial = n == 0 || ma.n == 0 || (ma.n == Pow10(ma.scale));
      // Only exponents whose exact power GMP forms within the work bound.
      if (!trivial && (!n.fits_ulong_p() || n.get_ui() * baseDigits > kPowerDigits)) break;
      const bool fits = LargeValue::Power(a, b, fraction, limit, out);
      if (trivial) {
        Check(fits, "Power", "refused a power of 0 or 1 or to the exponent 0");
        Expect(out, CModel{mpz_class(n == 0 || ma.n != 0 ? 1 : 0), 0}, "Power");
        break;
      }
      const unsigned long e = n.get_ui();
      mpz_class previous, exact;
      mpz_pow_ui(previous.get_mpz_t(), ma.n.get_mpz_t(), e - 1);
      exact = previous * ma.n;
      const bool expectedFits =
          IntegerDigits(CModel{previous, ma.scale * (e - 1)}) + IntegerDigits(ma) <= limit;
      Check(fits == expectedFits, "Power", "the refusal rule differs");
      if (fits) Expect(out, Rounded(CModel{exact, ma.scale * e}, fraction), "Power");
      break;
    }
    case opCount:
      break;
  }
  return 0;
}
