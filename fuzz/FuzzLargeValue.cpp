// Fuzz target: LargeValue against the step-by-step reference model of the number tests
// (tests/number/ReferenceValue), on arbitrary digit states: any lengths up to a little past the
// capacity, leading zero cells, stale cells past the fraction, either sign flag, any precision.
// Each run performs one operation on both and compares the result (lengths, sign, every cell),
// the receiver and the operand afterwards (texts included) and the messages shown.
//
// Input layout: byte 0 the operation, bytes 1-2 a parameter (shift count, or nothing), then
// the receiver's state, then the operand's state (or, for Parse, the text). A state is
//   flags (bit 0 negative, bit 1 integer length near the capacity, bit 2 fraction length near
//   the capacity, bit 3 stale cells past the fraction), integer length, fraction length,
//   precision (a signed byte, times 64 when flag bit 4 is set),
// then one byte per digit cell (taken modulo 10) while bytes last; cells beyond them follow a
// pattern seeded by the flags. Inputs whose reference run would take very long (the model
// multiplies n-fold, shifts one place per repetition and divides by repeated subtraction) are
// skipped. Built with the tiny capacity (build-fuzz-tiny) the same target reaches every
// overflow path with short states.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "number/LargeValue.h"
#include "number/NumberTexts.h"
#include "tests/number/ReferenceValue.h"

using FuzzSupport::Check;

namespace {

constexpr unsigned kCapacity = LARGEVALUE_CAPACITY;
// The reference model's work bound per run (digit operations, roughly).
constexpr uint64_t kWorkBound = 1000000;

enum Operation : uint8_t {
  opParse,
  opToString,
  opAdd,
  opSubtract,
  opMultiply,
  opMulPow10,
  opDivPow10,
  opDivide,
  opIsLessOrEqual,
  opIsGreaterOrEqual,
  opPower,
  opAssign,
  opCount
};

class CInput {
public:
  CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  bool Left() const { return m_pos < m_size; }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos);
    m_pos = m_size;
    return rest;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// A length: one byte as it stands, or near the capacity (from 128 cells below it, or 0 in a
// tiny build, to 127 cells past it).
unsigned Length(uint8_t byte, bool nearCapacity) {
  if (!nearCapacity) return byte;
  return (kCapacity > 128 ? kCapacity - 128 : 0) + byte;
}

void ReadState(CInput& in, LargeValue& v) {
  const uint8_t flags = in.Byte();
  v.m_bNegative = flags & 1;
  v.m_nIntLen = Length(in.Byte(), flags & 2);
  v.m_nFracLen = Length(in.Byte(), flags & 4);
  const int precision = static_cast<int8_t>(in.Byte());
  v.m_nPrecision = flags & 16 ? precision * 64 : precision;
  unsigned pattern = flags >> 5;
  auto digit = [&]() -> unsigned char {
    if (in.Left()) return static_cast<unsigned char>(in.Byte() % 10);
    pattern = pattern * 5 + 3;
    return static_cast<unsigned char>(pattern % 10);
  };
  for (unsigned k = 0; k < v.m_nIntLen && k < kCapacity; ++k) v.m_IntDigits[k] = digit();
  for (unsigned k = 0; k < v.m_nFracLen && k < kCapacity; ++k) v.m_FracDigits[k] = digit();
  if (flags & 8) {
    for (unsigned k = v.m_nFracLen; k < v.m_nFracLen + 3 && k < kCapacity; ++k)
      v.m_FracDigits[k] = static_cast<unsigned char>(1 + k % 9);
  }
}

unsigned Digits(const LargeValue& v) {
  return (v.m_nIntLen < kCapacity ? v.m_nIntLen : kCapacity) + (v.m_nFracLen < kCapacity ? v.m_nFracLen : kCapacity);
}

// The integer value of the exponent's cells as Power counts it; UINT64_MAX for 2^32 and more.
uint64_t ExponentCount(const LargeValue& e) {
  uint64_t n = 0;
  uint64_t weight = 1;
  const unsigned len = e.m_nIntLen < kCapacity ? e.m_nIntLen : kCapacity;
  for (unsigned k = 0; k < len; ++k) {
    if (e.m_IntDigits[k] != 0 && (k >= 10 || n + e.m_IntDigits[k] * weight > 0xFFFFFFFFull)) return UINT64_MAX;
    if (k < 10) n += e.m_IntDigits[k] * weight;
    weight *= 10;
  }
  return n;
}

std::string Where(const char* what, unsigned k) { return std::string(what) + " " + std::to_string(k); }

// Lengths, sign and every cell; with texts also the text members and the precision.
void CheckSame(const LargeValue& fast, const CReferenceValue& ref, bool texts, const char* which) {
  const std::string w(which);
  Check(fast.m_nIntLen == ref.m_nIntLen, w + ": m_nIntLen " + std::to_string(fast.m_nIntLen) + " vs reference " +
                                             std::to_string(ref.m_nIntLen));
  Check(fast.m_nFracLen == ref.m_nFracLen, w + ": m_nFracLen " + std::to_string(fast.m_nFracLen) + " vs reference " +
                                               std::to_string(ref.m_nFracLen));
  Check(fast.m_bNegative == ref.m_bNegative, w + ": m_bNegative");
  if (!ref.SameCells(fast)) {
    // Only the model's own code reads its cells: an inline reader compiled here would carry
    // the coverage instrumentation into the model's loops.
    static LargeValue cells;
    ref.CopyTo(cells);
    for (unsigned k = 0; k < kCapacity; ++k) {
      if (fast.m_IntDigits[k] != cells.m_IntDigits[k]) Check(false, w + ": " + Where("integer cell", k));
      if (fast.m_FracDigits[k] != cells.m_FracDigits[k]) Check(false, w + ": " + Where("fraction cell", k));
    }
  }
  if (texts) {
    Check(fast.m_strValue == ref.m_strValue, w + ": m_strValue");
    Check(fast.m_strExtra == ref.m_strExtra, w + ": m_strExtra");
    Check(fast.m_nPrecision == ref.m_nPrecision, w + ": m_nPrecision");
  }
}

int CountOverflowMessages(const std::vector<FuzzSupport::CShownMessage>& shown) {
  int n = 0;
  for (const auto& m : shown)
    if (m.text == CString::FromUtf8(NumberTexts::kOverflow)) ++n;
  return n;
}

// Both sides of one run: receiver a, operand b, the result, and a flag result for comparisons.
struct CFastSide {
  LargeValue a, b, r;
  int flag = 0;
};
struct CRefSide {
  CReferenceValue a, b, r;
  int flag = 0;
};

unsigned Frac(const LargeValue& v) { return v.m_nFracLen < kCapacity ? v.m_nFracLen : kCapacity; }

// Whether the run would take too long: the reference model multiplies n-fold, divides by
// repeated subtraction, and like the shifts it builds on moves every cell once per place
// shifted (so a product costs about its fraction cells times the capacity).
bool TooSlow(uint8_t op, unsigned shift, const LargeValue& a, const LargeValue& b) {
  const uint64_t da = Digits(a);
  const uint64_t db = Digits(b);
  const uint64_t shiftCost = 2ull * kCapacity;
  switch (op) {
    case opMulPow10:
    case opDivPow10:
      return shift * shiftCost > kWorkBound * 5;
    case opMultiply:
      return da * db > kWorkBound || (Frac(a) + Frac(b)) * shiftCost > kWorkBound * 5;
    case opDivide: {
      // Steps: the divisor's integer cells plus its precision; each step works on its length.
      const int64_t precision = b.m_nPrecision > 0 ? b.m_nPrecision : 0;
      const uint64_t steps = static_cast<uint64_t>(precision) + db + da + 1;
      return steps * (db + 1) * 30 > kWorkBound || (steps + Frac(a) + Frac(b)) * shiftCost > kWorkBound * 5;
    }
    case opPower: {
      const uint64_t n = ExponentCount(b);
      if (n == UINT64_MAX) return false;  // the 2^32 rule: no multiplication at all
      // n products (also for the bases 0 and 1), each as long as n times the base and shifted
      // by its fraction cells.
      return n > 1000 || n * da > 300;
    }
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  FuzzSupport::PrepareScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CInput in(data, size);
  const uint8_t op = static_cast<uint8_t>(in.Byte() % opCount);
  const unsigned param = in.Byte() | in.Byte() << 8;
  static CFastSide fast;  // large: kept out of the stack, reset below
  static CRefSide ref;
  fast = CFastSide();
  ReadState(in, fast.a);
  std::string text;
  if (op == opParse) {
    text = in.Rest();
  } else {
    ReadState(in, fast.b);
  }
  const unsigned shift = param % (kCapacity + 64);
  if (TooSlow(op, shift, fast.a, fast.b)) return -1;  // not added to the corpus
  ref.a = CReferenceValue(fast.a);
  ref.b = CReferenceValue(fast.b);
  ref.r = CReferenceValue();
  ref.flag = 0;

  FuzzSupport::TakeMessages();
  const unsigned fastBefore = LargeValue::OverflowCount();
  bool resultTexts = false;
  switch (op) {
    case opParse:
      fast.a.Parse(CString(text));
      fast.r.m_strValue = fast.a.ToString();
      resultTexts = true;
      break;
    case opToString:
      fast.r.m_strValue = fast.a.ToString();
      resultTexts = true;
      break;
    case opAdd: fast.r = fast.a.Add(fast.b); break;
    case opSubtract: fast.r = fast.a.Subtract(fast.b); break;
    case opMultiply: fast.r = fast.a.Multiply(fast.b); break;
    case opMulPow10: fast.a.MulPow10(shift); break;
    case opDivPow10: fast.a.DivPow10(shift); break;
    case opDivide: fast.r = fast.a.Divide(fast.b); break;
    case opIsLessOrEqual: fast.flag = fast.a.IsLessOrEqual(fast.b); break;
    case opIsGreaterOrEqual: fast.flag = fast.a.IsGreaterOrEqual(fast.b); break;
    case opPower: fast.r = fast.a.Power(fast.b); break;
    default: fast.a.Assign(fast.b); break;
  }
  const unsigned fastCount = LargeValue::OverflowCount() - fastBefore;
  const auto fastShown = FuzzSupport::TakeMessages();

  const unsigned refBefore = CReferenceValue::OverflowCount();
  switch (op) {
    case opParse:
      ref.a.Parse(CString(text));
      ref.r.m_strValue = ref.a.ToString();
      break;
    case opToString: ref.r.m_strValue = ref.a.ToString(); break;
    case opAdd: ref.r = ref.a.Add(ref.b); break;
    case opSubtract: ref.r = ref.a.Subtract(ref.b); break;
    case opMultiply: ref.r = ref.a.Multiply(ref.b); break;
    case opMulPow10: ref.a.MulPow10(shift); break;
    case opDivPow10: ref.a.DivPow10(shift); break;
    case opDivide: ref.r = ref.a.Divide(ref.b); break;
    case opIsLessOrEqual: ref.flag = ref.a.IsLessOrEqual(ref.b); break;
    case opIsGreaterOrEqual: ref.flag = ref.a.IsGreaterOrEqual(ref.b); break;
    case opPower: ref.r = ref.a.Power(ref.b); break;
    default: ref.a.Assign(ref.b); break;
  }
  const unsigned refCount = CReferenceValue::OverflowCount() - refBefore;
  const auto refShown = FuzzSupport::TakeMessages();

  Check(fastShown.size() == refShown.size(), "messages shown: " + std::to_string(fastShown.size()) + " vs reference " +
                                                 std::to_string(refShown.size()));
  Check(CountOverflowMessages(fastShown) == CountOverflowMessages(refShown), "overflow messages");
  Check(fastCount == refCount, "overflow count");
  Check(fastCount == static_cast<unsigned>(CountOverflowMessages(fastShown)), "overflow count and messages differ");
  Check(fast.flag == ref.flag, "comparison result");
  CheckSame(fast.r, ref.r, resultTexts, "result");
  CheckSame(fast.a, ref.a, true, "receiver");
  CheckSame(fast.b, ref.b, true, "operand");
  return 0;
}
