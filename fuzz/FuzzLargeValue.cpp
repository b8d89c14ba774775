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
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/support/NumberModel.h"

namespace {

// The exact values whose digits GMP forms for a power (the work bound of one run).
constexpr std::uint64_t kPowerDigits = 40000;

enum Operation : std::uint8_t { opText, opCompare, opAdd, opSubtract, opMultiply, opQuotient, opRound, opPower, opCount };

void Check(bool condition, const char* operation, const char* what) {
  FuzzSupport::Check(condition, std::string(operation) + ": " + what);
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

void Expect(const LargeValue& v, const CNumberModel& m, const char* what) {
  CheckInvariants(v, what);
  Check(!v.m_bNegative, what, "the result is negative");
  Check(TextOf(v) == m.Text(), what, "differs from GMP's value");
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
  const CNumberModel ma = CNumberModel::Read(textA), mb = CNumberModel::Read(textB);

  switch (op) {
    case opText: {
      CheckInvariants(a, "FromNumberText");
      Check(TextOf(a) == (negative ? "-" : "") + ma.Text(), "FromNumberText", "the text differs from GMP's value");
      Check(infoA.fraction == ma.scale, "FromNumberText", "the fraction digits are miscounted");
      Check(infoA.comma == (textA.find(',') != std::string::npos), "FromNumberText", "the comma is missed");
      Check(LargeValue::IntegerDigits(a) == ma.IntegerDigits(), "IntegerDigits", "differs");
      Check(LargeValue::TextLength(a) == ma.Text().size(), "TextLength", "differs");
      Check(LargeValue::IsZero(a) == ma.IsZero(), "IsZero", "differs");
      Check(LargeValue::IsIntegerPartOdd(a) == (mpz_odd_p(ma.IntegerPart().get_mpz_t()) != 0), "IsIntegerPartOdd",
            "differs");
      LargeValue::CNumberText info;
      const std::string text = TextOf(a);
      LargeValue again;
      LargeValue::FromNumberText(text.data(), text.size(), again, info);
      Check(TextOf(again) == ma.Text(), "FromNumberText", "its own text does not read back");
      break;
    }
    case opCompare:
      Check(LargeValue::CompareMagnitudes(a, b) == CNumberModel::Compare(ma, mb), "CompareMagnitudes",
            "differs from GMP's order");
      break;
    case opAdd:
      LargeValue::Add(a, b, out);
      Expect(out, CNumberModel::Sum(ma, mb), "Add");
      break;
    case opSubtract:
      if (CNumberModel::Compare(ma, mb) >= 0) {
        LargeValue::Subtract(a, b, out);
        Expect(out, CNumberModel::Difference(ma, mb), "Subtract");
      } else {
        LargeValue::Subtract(b, a, out);
        Expect(out, CNumberModel::Difference(mb, ma), "Subtract");
      }
      break;
    case opMultiply:
      LargeValue::Multiply(a, b, out);
      Expect(out, CNumberModel::Product(ma, mb), "Multiply");
      break;
    case opQuotient:
      if (mb.IsZero()) break;
      LargeValue::Quotient(a, b, fraction, out);
      Expect(out, CNumberModel::Quotient(ma, mb, fraction), "Quotient");
      break;
    case opRound: {
      LargeValue x = a;
      LargeValue::Round(x, fraction);
      CheckInvariants(x, "Round");
      Check(x.m_bNegative == negative, "Round", "the sign is not kept");
      Check(TextOf(x) == (negative ? "-" : "") + ma.Rounded(fraction).Text(), "Round", "differs from GMP's value");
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
        Expect(out, CNumberModel{mpz_class(n == 0 || ma.n != 0 ? 1 : 0), 0}, "Power");
        break;
      }
      const unsigned long e = n.get_ui();
      const bool expectedFits = CNumberModel::Power(ma, e - 1).IntegerDigits() + ma.IntegerDigits() <= limit;
      Check(fits == expectedFits, "Power", "the refusal rule differs");
      if (fits) Expect(out, CNumberModel::Power(ma, e).Rounded(fraction), "Power");
      break;
    }
    case opCount:
      break;
  }
  return 0;
}
