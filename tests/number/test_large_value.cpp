// test_large_value: the number type LargeValue.
//
// 1. Edge cases as tables: text conversion, addition, subtraction, comparison, multiplication,
//    shifts, reciprocals and powers, including the capacity limits and the overflow signal.
// 2. Randomised full-state comparison with CReferenceValue, the step-by-step reference model:
//    digit cells, both lengths, the sign flag, the messages and the overflow count, on many
//    random operands (leading zero cells, the cleared state, pure fractions, long carries and
//    borrows, equal magnitudes, lengths at the limit and one past it, stale cells past the
//    fraction length). ZIFFRANT_SEED and ZIFFRANT_ITERATIONS change the seed and the count.
// 3. GMP as an independent oracle for the values.
//
// Every limit derives from LARGEVALUE_CAPACITY and LARGEVALUE_LIMIT, so the program runs in the
// tiny-capacity build too, where short numbers reach the overflow paths.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/LargeValue.h"
#include "number/NumberTexts.h"
#include "platform/core/MessageBox.h"
#include "tests/number/ReferenceValue.h"

namespace {

constexpr unsigned kCapacity = LARGEVALUE_CAPACITY;
constexpr unsigned kLimit = LARGEVALUE_LIMIT;

LargeValue Parsed(const std::string& text) {
  LargeValue v;
  v.Parse(CString(text.c_str()));
  return v;
}

std::string Text(const LargeValue& v) { return v.ToString().Str(); }

int Overflows(const CMessageRecorder& recorder) { return recorder.Count(NumberTexts::kOverflow); }

// ---------------------------------------------------------------------------------------------
// GMP helpers: a decimal text with a comma as an exact rational.

mpq_class ToRational(const std::string& text) {
  std::string digits;
  size_t fraction = 0;
  bool afterComma = false;
  bool negative = false;
  for (char ch : text) {
    if (ch == '-') {
      negative = true;
    } else if (ch == ',') {
      afterComma = true;
    } else {
      digits += ch;
      if (afterComma) ++fraction;
    }
  }
  if (digits.empty()) digits = "0";
  mpz_class numerator(digits, 10);
  mpz_class denominator;
  mpz_ui_pow_ui(denominator.get_mpz_t(), 10, fraction);
  mpq_class q(numerator, denominator);
  q.canonicalize();
  return negative ? mpq_class(-q) : q;
}

std::string Magnitude(std::string text) {
  if (!text.empty() && text[0] == '-') text.erase(0, 1);
  return text;
}

size_t FractionDigits(const std::string& text) {
  const size_t comma = text.find(',');
  return comma == std::string::npos ? 0 : text.size() - comma - 1;
}

// ---------------------------------------------------------------------------------------------
// Full-state comparison.

::testing::AssertionResult SameState(const LargeValue& fast, const CReferenceValue& ref, bool texts) {
  if (fast.m_nIntLen != ref.m_nIntLen)
    return ::testing::AssertionFailure() << "m_nIntLen " << fast.m_nIntLen << " vs reference " << ref.m_nIntLen;
  if (fast.m_nFracLen != ref.m_nFracLen)
    return ::testing::AssertionFailure() << "m_nFracLen " << fast.m_nFracLen << " vs reference " << ref.m_nFracLen;
  if (fast.m_bNegative != ref.m_bNegative)
    return ::testing::AssertionFailure() << "m_bNegative " << fast.m_bNegative << " vs reference " << ref.m_bNegative;
  // The cells in bulk; the first difference is looked up only when there is one.
  if (!ref.SameCells(fast)) {
    for (unsigned k = 0; k < kCapacity; ++k) {
      if (fast.m_IntDigits[k] != ref.Int(k))
        return ::testing::AssertionFailure() << "integer cell " << k << ": " << int(fast.m_IntDigits[k])
                                             << " vs reference " << int(ref.Int(k));
      if (fast.m_FracDigits[k] != ref.Frac(k))
        return ::testing::AssertionFailure() << "fraction cell " << k << ": " << int(fast.m_FracDigits[k])
                                             << " vs reference " << int(ref.Frac(k));
    }
  }
  if (texts) {
    if (!(fast.m_strValue == ref.m_strValue))
      return ::testing::AssertionFailure() << "m_strValue '" << fast.m_strValue.Str() << "' vs reference '"
                                           << ref.m_strValue.Str() << "'";
    if (!(fast.m_strExtra == ref.m_strExtra)) return ::testing::AssertionFailure() << "m_strExtra differs";
    if (fast.m_nPrecision != ref.m_nPrecision) return ::testing::AssertionFailure() << "m_nPrecision differs";
  }
  return ::testing::AssertionSuccess();
}

bool SameValueObject(const LargeValue& a, const LargeValue& b) {
  return a.m_nIntLen == b.m_nIntLen && a.m_nFracLen == b.m_nFracLen && a.m_bNegative == b.m_bNegative &&
         a.m_nPrecision == b.m_nPrecision && a.m_strValue == b.m_strValue && a.m_strExtra == b.m_strExtra &&
         std::memcmp(a.m_IntDigits, b.m_IntDigits, kCapacity) == 0 &&
         std::memcmp(a.m_FracDigits, b.m_FracDigits, kCapacity) == 0;
}

// ---------------------------------------------------------------------------------------------
// Edge cases: text conversion.

struct ParseCase {
  const char* text;
  const char* strValue;
  unsigned intLen;
  unsigned fracLen;
  const char* intCells;  // integer cells from cell 0 upwards
  const char* fracCells;
  const char* rendered;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, DigitsLengthsAndText) {
  const ParseCase& c = GetParam();
  CMessageRecorder recorder;
  LargeValue v = Parsed(c.text);
  EXPECT_EQ(v.m_strValue.Str(), c.strValue);
  EXPECT_EQ(v.m_nIntLen, c.intLen);
  EXPECT_EQ(v.m_nFracLen, c.fracLen);
  for (size_t k = 0; c.intCells[k] != 0; ++k) EXPECT_EQ(v.m_IntDigits[k], c.intCells[k] - '0') << "cell " << k;
  for (size_t k = 0; c.fracCells[k] != 0; ++k) EXPECT_EQ(v.m_FracDigits[k], c.fracCells[k] - '0') << "cell " << k;
  EXPECT_EQ(Text(v), c.rendered);
  EXPECT_EQ(v.m_bNegative, 0);
  EXPECT_EQ(recorder.Total(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTable,
    ::testing::Values(ParseCase{",5", "0,5", 1, 1, "0", "5", "0,5"}, ParseCase{"5,", "5,", 1, 0, "5", "", "5"},
                      ParseCase{"007,500", "7,5", 1, 1, "7", "5", "7,5"},
                      ParseCase{"0,000", "0,", 1, 0, "0", "", "0"}, ParseCase{"000", "0", 1, 0, "0", "", "0"},
                      ParseCase{"0", "0", 1, 0, "0", "", "0"}, ParseCase{"", "", 0, 0, "", "", "0"},
                      ParseCase{"-12,5", "-12,5", 3, 1, "210", "5", "12,5"},
                      ParseCase{"-0", "-0", 2, 0, "00", "", "0"}, ParseCase{"5,000", "5,", 1, 0, "5", "", "5"},
                      ParseCase{"0,5", "0,5", 1, 1, "0", "5", "0,5"},
                      ParseCase{"120,0340", "120,034", 3, 3, "021", "034", "120,034"},
                      ParseCase{",", "0,", 1, 0, "0", "", "0"},
                      ParseCase{"123456789,123456789", "123456789,123456789", 9, 9, "987654321", "123456789",
                                "123456789,123456789"},
                      ParseCase{"-1234567,5", "-1234567,5", 8, 1, "76543210", "5", "1234567,5"}));

TEST(LargeValueText, RendersStoredForms) {
  LargeValue v;
  EXPECT_EQ(Text(v), "0");
  v.Clear();
  EXPECT_EQ(Text(v), "0");
  EXPECT_EQ(v.m_nIntLen, 0u);
  // Leading zero cells inside the length are not shown.
  v.m_nIntLen = 3;
  v.m_IntDigits[0] = 5;
  EXPECT_EQ(Text(v), "5");
  // A fraction 5 0 with an integer 0.
  v.Clear();
  v.m_nIntLen = 1;
  v.m_nFracLen = 2;
  v.m_FracDigits[0] = 5;
  EXPECT_EQ(Text(v), "0,5");
  // Three zero fraction cells.
  v.Clear();
  v.m_nIntLen = 1;
  v.m_IntDigits[0] = 5;
  v.m_nFracLen = 3;
  EXPECT_EQ(Text(v), "5");
  // A negative zero.
  v.Clear();
  v.SetNegative(1);
  EXPECT_EQ(Text(v), "-0");
  v.SetNegative(0);
  EXPECT_EQ(v.m_bNegative, 1);
  EXPECT_EQ(v.GetExtra().Str(), "");
}

TEST(LargeValueText, ParseKeepsSignAndRefusesLongTexts) {
  LargeValue v;
  v.SetNegative(1);
  v.Parse("-12,5");
  EXPECT_EQ(Text(v), "-12,5");
  CMessageRecorder recorder;
  const unsigned before = LargeValue::OverflowCount();
  LargeValue a = Parsed(std::string(kLimit, '7'));
  EXPECT_EQ(recorder.Total(), 0);
  EXPECT_EQ(a.m_nIntLen, kLimit);
  const LargeValue saved = a;
  a.Parse(CString(std::string(kLimit + 1, '3')));
  EXPECT_EQ(Overflows(recorder), 1);
  EXPECT_EQ(recorder.Total(), 1);
  EXPECT_EQ(LargeValue::OverflowCount(), before + 1);
  EXPECT_TRUE(SameValueObject(a, saved));
}

TEST(LargeValueText, SetFromFloatAssignAndFracLen) {
  LargeValue one;
  one.SetFromFloat(1.0f);
  EXPECT_EQ(Text(one), "1");
  EXPECT_EQ(one.m_strValue.Str(), "1,");
  EXPECT_EQ(one.m_nIntLen, 1u);
  EXPECT_EQ(one.m_nFracLen, 0u);
  LargeValue zero;
  zero.SetFromFloat(0.0f);
  EXPECT_EQ(Text(zero), "0");
  EXPECT_EQ(zero.m_nIntLen, 1u);
  LargeValue neg;
  neg.SetFromFloat(-2.5f);
  EXPECT_EQ(neg.m_bNegative, 1);
  EXPECT_EQ(Text(neg), "-2,5");

  LargeValue reg = Parsed("7");
  reg.m_nPrecision = 123;
  LargeValue src = Parsed("4,5");
  src.m_nPrecision = 9;
  src.SetNegative(1);
  reg.Assign(src);
  EXPECT_EQ(reg.m_nPrecision, 123);
  EXPECT_EQ(reg.m_strValue.Str(), "7");
  EXPECT_EQ(Text(reg), "-4,5");

  LargeValue cut = Parsed("0,1234");
  cut.SetFracLen(2);
  EXPECT_EQ(Text(cut), "0,12");
  EXPECT_EQ(cut.GetFracLen(), 2u);
  EXPECT_EQ(cut.m_FracDigits[2], 3);
  EXPECT_EQ(cut.m_FracDigits[3], 4);
}

// ---------------------------------------------------------------------------------------------
// Edge cases: arithmetic.

enum class Op { Add, Subtract, Multiply, Divide, Power, MulPow10, DivPow10 };

struct ArithmeticCase {
  Op op;
  std::string a;
  std::string b;  // the operand; the count for the shifts
  int precision;
  std::string expected;  // rendered result
  int intLen;            // -1: not checked
  int fracLen;           // -1: not checked
  int overflows;
  unsigned needCapacity;  // skipped in builds with fewer cells
  bool negativeA = false;
  bool negativeB = false;
  bool clearedA = false;
};

std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

LargeValue Operand(const std::string& text, bool negative, bool cleared) {
  LargeValue v;
  if (cleared) v.Clear();
  else v.Parse(CString(text.c_str()));
  if (negative) v.SetNegative(1);
  return v;
}

LargeValue Compute(const ArithmeticCase& c, LargeValue& a, LargeValue& b) {
  switch (c.op) {
    case Op::Add: return a.Add(b);
    case Op::Subtract: return a.Subtract(b);
    case Op::Multiply: return a.Multiply(b);
    case Op::Divide: return a.Divide(b);
    case Op::Power: return a.Power(b);
    case Op::MulPow10: a.MulPow10(static_cast<unsigned>(std::stoul(c.b))); return a;
    case Op::DivPow10: a.DivPow10(static_cast<unsigned>(std::stoul(c.b))); return a;
  }
  return a;
}

class ArithmeticTable : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(ArithmeticTable, ResultLengthsAndMessages) {
  const ArithmeticCase& c = GetParam();
  if (kCapacity < c.needCapacity) GTEST_SKIP() << "needs " << c.needCapacity << " cells";
  LargeValue a = Operand(c.a, c.negativeA, c.clearedA);
  LargeValue b = (c.op == Op::MulPow10 || c.op == Op::DivPow10) ? LargeValue() : Operand(c.b, c.negativeB, false);
  b.m_nPrecision = c.precision;
  const LargeValue savedB = b;
  CMessageRecorder recorder;
  const unsigned before = LargeValue::OverflowCount();
  LargeValue r = Compute(c, a, b);
  EXPECT_EQ(Text(r), c.expected);
  if (c.intLen >= 0) {
    EXPECT_EQ(r.m_nIntLen, static_cast<unsigned>(c.intLen));
  }
  if (c.fracLen >= 0) {
    EXPECT_EQ(r.m_nFracLen, static_cast<unsigned>(c.fracLen));
  }
  EXPECT_EQ(Overflows(recorder), c.overflows);
  EXPECT_EQ(recorder.Total(), c.overflows);
  EXPECT_EQ(LargeValue::OverflowCount(), before + static_cast<unsigned>(c.overflows));
  EXPECT_TRUE(SameValueObject(b, savedB)) << "the operand is passed by value";
  if (c.op != Op::Subtract && c.op != Op::MulPow10 && c.op != Op::DivPow10) {
    EXPECT_EQ(r.m_bNegative, 0);
  }
  // Every cell past the lengths is 0.
  for (unsigned k = r.m_nIntLen; k < kCapacity; ++k) ASSERT_EQ(r.m_IntDigits[k], 0) << "integer cell " << k;
  for (unsigned k = r.m_nFracLen; k < kCapacity; ++k) ASSERT_EQ(r.m_FracDigits[k], 0) << "fraction cell " << k;
}

std::vector<ArithmeticCase> ArithmeticCases() {
  const std::string nines(kLimit, '9');
  const std::string half(kLimit / 2, '7');
  std::vector<ArithmeticCase> v = {
      // Addition.
      {Op::Add, "9,5", "0,5", 50, "10", 2, 0, 0, 0},
      {Op::Add, "0,25", "0,75", 50, "1", -1, 0, 0, 0},
      {Op::Add, "0,1", "0,02", 50, "0,12", 1, 2, 0, 0},
      {Op::Add, "999", "1", 50, "1000", 4, 0, 0, 0},
      {Op::Add, "", "5", 50, "5", 1, 0, 0, 0, false, false, true},
      {Op::Add, "", "", 50, "0", 0, 0, 0, 0, false, false, true},
      {Op::Add, "3", "5", 50, "8", 1, 0, 0, 0, true, false},
      {Op::Add, nines, nines, 50, "1" + std::string(kLimit - 1, '9') + "8", int(kLimit + 1), 0, 0, 0},
      // Subtraction.
      {Op::Subtract, "3", "5", 50, "-2", 1, 0, 0, 0},
      {Op::Subtract, "5", "3", 50, "2", 1, 0, 0, 0},
      {Op::Subtract, "5", "5", 50, "0", 1, 0, 0, 0},
      {Op::Subtract, "0,5", "0,5", 50, "0", 1, 1, 0, 0},
      {Op::Subtract, "12,3", "12,5", 50, "-0,2", 1, 1, 0, 0},
      {Op::Subtract, "12,5", "12,3", 50, "0,2", 1, 1, 0, 0},
      {Op::Subtract, "1,5", "1,25", 50, "0,25", 1, 2, 0, 0},
      {Op::Subtract, "0,25", "0,05", 50, "0,2", 1, 2, 0, 0},
      {Op::Subtract, "10", "5", 50, "5", 1, 0, 0, 0},
      {Op::Subtract, "1000", "999", 50, "1", 3, 0, 0, 0},
      {Op::Subtract, "1", "0,001", 50, "0,999", 1, 3, 0, 0},
      // A borrow through two words of cells leaves zero cells at the top; one of them goes.
      {Op::Subtract, "100000000000000000000", "99999999999999999999", 50, "1", 20, 0, 0, 0},
      {Op::Subtract, "", "5", 50, "-5", 1, 0, 0, 0, false, false, true},
      {Op::Subtract, "", "", 50, "0", 1, 0, 0, 0, false, false, true},
      {Op::Subtract, "3", "5", 50, "-2", 1, 0, 0, 0, true, true},
      // Multiplication.
      {Op::Multiply, "0,5", "0,5", 50, "0,25", 1, 2, 0, 0},
      {Op::Multiply, "12", "34", 50, "408", 3, 0, 0, 0},
      {Op::Multiply, "999", "999", 50, "998001", 6, 0, 0, 0},
      {Op::Multiply, "123,456", "0,001", 50, "0,123456", 3, 6, 0, 0},
      {Op::Multiply, "1,25", "8", 50, "10", 2, 2, 0, 0},
      {Op::Multiply, "7", "123", 50, "861", 3, 0, 0, 0},
      {Op::Multiply, "123", "7", 50, "861", 3, 0, 0, 0},
      {Op::Multiply, "123,4", "0", 50, "0", -1, -1, 0, 0},
      {Op::Multiply, "2,5", "4", 50, "10", -1, -1, 0, 0, true, true},
      {Op::Multiply, half, half, 50, "", -1, -1, 0, 0},  // expected filled in below
      {Op::Multiply, half, half + "7", 50, "1", 1, 0, 1, 0},
      {Op::Multiply, "0,7", std::string(kLimit - 2, '3'), 50, "", -1, -1, 0, 0},
      {Op::Multiply, "0,7", std::string(kLimit - 1, '3'), 50, "1", 1, 0, 1, 0},
      // Shifts.
      {Op::MulPow10, "0", "0", 50, "0", 0, 0, 0, 0},
      {Op::MulPow10, "1,5", "3", 50, "1500", 4, 0, 0, 0},
      {Op::MulPow10, "0,05", "2", 50, "5", 2, 0, 0, 0},
      {Op::MulPow10, "0,5", "1", 50, "5", 1, 0, 0, 0},
      {Op::DivPow10, "5", "2", 50, "0,05", 1, 2, 0, 0},
      {Op::DivPow10, "0,5", "1", 50, "0,05", 1, 2, 0, 0},
      {Op::DivPow10, "123", "1", 50, "12,3", 2, 1, 0, 0},
      {Op::DivPow10, "123", "5", 50, "0,00123", 1, 5, 0, 0},
      {Op::DivPow10, "123", "0", 50, "123", 3, 0, 0, 0},
      // Reciprocals.
      {Op::Divide, "1", "3", 50, "0," + std::string(52, '3'), 0, 52, 0, 60},
      {Op::Divide, "1", "3", 1000, "0," + std::string(1002, '3'), 0, 1002, 0, 1010},
      {Op::Divide, "1", "7", 50, "0," + Repeat("142857", 8) + "1428", 0, 52, 0, 60},
      {Op::Divide, "1", "12", 50, "0,08" + std::string(52, '3'), 0, 54, 0, 60},
      {Op::Divide, "1", "8", 50, "0,125", 0, 3, 0, 0},
      {Op::Divide, "1", "101", 50, "0," + Repeat("0099", 27), 0, 108, 0, 120},
      {Op::Divide, "1", "999", 2, "0,001001001001001001", 0, 18, 0, 0},
      {Op::Divide, "1", "1", 50, "1", 1, 0, 0, 0},
      {Op::Divide, "1", "1,0", 50, "1", 1, 0, 0, 0},
      {Op::Divide, "1", "100", 50, "0,01", 1, 2, 0, 0},
      {Op::Divide, "1", "0,001", 50, "1000", 4, 0, 0, 0},
      {Op::Divide, "1", "0,5", 50, "2", 1, 0, 0, 0},
      {Op::Divide, "1", "2,5", 50, "0,4", 1, 1, 0, 0},
      {Op::Divide, "1", "0,025", 50, "40", 3, 0, 0, 0},
      {Op::Divide, "1", "0,3", 3, "3,3333", 1, 4, 0, 0},
      {Op::Divide, "1", "1,5", 50, "0," + std::string(53, '6'), 1, 53, 0, 60},
      // Exact reciprocals whose long division ends on a remainder equal to the divisor before
      // its final correction.
      {Op::Divide, "1", "3814697265625", 50, "0,000000000000262144", 0, 18, 0, 0},
      {Op::Divide, "1", "762939453125", 2, "0,00000000000131072", 0, 17, 0, 0},
      {Op::Divide, "1", "3", 50, "0," + std::string(52, '3'), 0, 52, 0, 60, false, true},
      {Op::Divide, "1", "7", -2, "0", 0, 0, 0, 0},
      {Op::Divide, "1", "7", INT_MAX, "0", 1, 0, 1, 0},
      {Op::Divide, "1", "7", int(kCapacity) - 2, "", 0, int(kCapacity), 0, 0},
      {Op::Divide, "1", "7", int(kCapacity) - 1, "0", 1, 0, 1, 0},
      {Op::Divide, "1", "0", 50, "0", 1, 0, 0, 0},
      // Powers.
      {Op::Power, "2", "10", 50, "1024", 4, 0, 0, 0},
      {Op::Power, "3", "5", 50, "243", 3, 0, 0, 0},
      {Op::Power, "10", "3", 50, "1000", 4, 0, 0, 0},
      {Op::Power, "1,5", "3", 50, "3,375", 1, 3, 0, 0},
      {Op::Power, "0,5", "3", 50, "0,125", 1, 3, 0, 0},
      {Op::Power, "0", "0", 50, "1", 1, 0, 0, 0},
      {Op::Power, "123,5", "0", 50, "1", 1, 0, 0, 0},
      {Op::Power, "0", "5", 50, "0", 1, 0, 0, 0},
      {Op::Power, "2", "3,9", 50, "8", 1, 0, 0, 0},
      {Op::Power, "9", "0,5", 50, "1", 1, 0, 0, 0},
      {Op::Power, "2", "5", 50, "32", 2, 0, 0, 0, false, true},
      {Op::Power, "1", "4000000000", 50, "1", 1, 0, 0, 0},
      {Op::Power, "1,000", "99999999999999", 50, "1", 1, 0, 0, 0},
      {Op::Power, "0", "4294967296", 50, "0", 1, 0, 0, 0},
      {Op::Power, "1", "4294967296", 50, "1", 1, 0, 0, 0},
      {Op::Power, "2", "4294967296", 50, "1", 1, 0, 1, 0},
      {Op::Power, "2", "10000000000", 50, "1", 1, 0, 1, 0},
      {Op::Power, "0,5", "4294967297", 50, "1", 1, 0, 1, 0},
      {Op::Power, "2", "4294967295", 50, "1", 1, 0, 1, 0},
      {Op::Power, "1,5", "4294967295", 50, "1", 1, 0, 1, 0},
  };
  // The two products at the limit, from GMP.
  for (ArithmeticCase& c : v) {
    if (c.op == Op::Multiply && c.expected.empty()) {
      mpq_class p = ToRational(c.a) * ToRational(c.b);
      mpz_class scaled = p.get_num() * 10 / p.get_den();  // exact: one fraction digit at most
      std::string digits = scaled.get_str();
      std::string text = digits.substr(0, digits.size() - 1);
      if (digits.back() != '0') text += "," + digits.substr(digits.size() - 1);
      c.expected = text;
    }
    if (c.op == Op::Divide && c.expected.empty()) {
      // 1/7 cut after exactly the fraction capacity: the period 142857 repeated.
      std::string digits;
      for (unsigned k = 0; k < kCapacity; ++k) digits += "142857"[k % 6];
      c.expected = "0," + digits;
      while (c.expected.back() == '0') c.expected.pop_back();
    }
  }
  // Powers of two at the limit. Each multiplication of the n-fold product needs the digit
  // strings of the running product and of the base to fit the limit together, so 2^n is exact
  // while 2^(n-1) has at most LIMIT - 1 digits; the next power is the first overflow.
  auto digitsOfPowerOfTwo = [](unsigned e) {
    mpz_class x;
    mpz_ui_pow_ui(x.get_mpz_t(), 2, e);
    return x.get_str().size();
  };
  unsigned m = static_cast<unsigned>((kLimit - 1) * 3.3219280948873622) + 2;
  while (digitsOfPowerOfTwo(m) > kLimit - 1) --m;
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 2, m);
  v.push_back({Op::Power, "2", std::to_string(m + 1), 50, mpz_class(p * 2).get_str(), -1, 0, 0, 0});
  v.push_back({Op::Power, "2", std::to_string(m + 2), 50, "1", 1, 0, 1, 0});
  v.push_back({Op::Power, "2", std::to_string(m + 3), 50, "1", 1, 0, 1, 0});
  // Limb patterns whose sums inside the product's splitting are exactly the limb base
  // (50000000) or carry far (99999999), at one to four levels of splitting; values from GMP.
  // (Full-size builds only: the operands are up to 1280 digits.)
  for (size_t limbs : {41u, 81u, 82u, 120u, 160u}) {
    const std::string patterns[] = {Repeat("50000000", limbs), Repeat("99999999", limbs),
                                    Repeat("5000000049999999", limbs / 2), Repeat("9999999900000000", limbs / 2)};
    const std::string ones = Repeat("00000001", limbs);
    for (const std::string& a : patterns) {
      const mpz_class x(a, 10);
      v.push_back({Op::Multiply, a, a, 50, mpz_class(x * x).get_str(), -1, 0, 0, 10000});
      v.push_back({Op::Multiply, a, ones, 50, mpz_class(x * mpz_class(ones, 10)).get_str(), -1, 0, 0, 10000});
      for (unsigned n : {2u, 3u, 4u}) {
        mpz_class p;
        mpz_pow_ui(p.get_mpz_t(), x.get_mpz_t(), n);
        v.push_back({Op::Power, a, std::to_string(n), 50, p.get_str(), -1, 0, 0, 10000});
      }
    }
  }
  // A reciprocal whose first step alone needs more than the fraction cells.
  v.push_back({Op::Divide, "1", "3" + std::string(kCapacity / 2, '1'), 50, "0", 1, 0, 1, 0});
  return v;
}

std::string CaseName(const ::testing::TestParamInfo<ArithmeticCase>& info) {
  static const char* const kNames[] = {"Add", "Subtract", "Multiply", "Divide", "Power", "MulPow10", "DivPow10"};
  return std::string(kNames[static_cast<int>(info.param.op)]) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArithmeticTable, ::testing::ValuesIn(ArithmeticCases()), CaseName);

TEST(LargeValueCapacity, AddRefusesLongOperands) {
  // Operands at the limit pass; one cell more in either part gives the message and zero.
  for (unsigned extra : {0u, 1u}) {
    for (bool fraction : {false, true}) {
      LargeValue a;
      a.Clear();
      a.m_nIntLen = fraction ? 1 : kLimit + extra;
      a.m_nFracLen = fraction ? kLimit + extra : 0;
      std::memset(fraction ? a.m_FracDigits : a.m_IntDigits, 9, fraction ? a.m_nFracLen : a.m_nIntLen);
      CMessageRecorder recorder;
      const unsigned before = LargeValue::OverflowCount();
      LargeValue r = a.Add(Parsed("1"));
      EXPECT_EQ(Overflows(recorder), int(extra));
      EXPECT_EQ(LargeValue::OverflowCount(), before + extra);
      if (extra == 1) {
        EXPECT_EQ(Text(r), "0");
        EXPECT_EQ(r.m_nIntLen, 1u);
        EXPECT_EQ(r.m_nFracLen, 0u);
      } else if (fraction) {
        EXPECT_EQ(Text(r), "1," + std::string(kLimit, '9'));
      } else {
        EXPECT_EQ(Text(r), "1" + std::string(kLimit, '0'));
        EXPECT_EQ(r.m_nIntLen, kLimit + 1);
      }
    }
  }
}

TEST(LargeValueCompare, StoredOrder) {
  struct Case {
    const char* a;
    const char* b;
    int le;
    int ge;
  };
  const Case cases[] = {{"120", "120", 1, 1}, {"120", "99", 0, 1}, {"120", "130", 1, 0},
                        {"12,3", "12,5", 1, 0}, {"7", "7,0", 1, 1}, {"0,5", "0,25", 0, 1},
                        {"12,3", "12,35", 1, 0},  {"12,35", "12,3", 0, 1}};
  for (const Case& c : cases) {
    LargeValue a = Parsed(c.a);
    EXPECT_EQ(a.IsLessOrEqual(Parsed(c.b)), c.le) << c.a << " <= " << c.b;
    EXPECT_EQ(a.IsGreaterOrEqual(Parsed(c.b)), c.ge) << c.a << " >= " << c.b;
  }
}

TEST(LargeValueMultiply, LongProductsAgainstGmp) {
  // Balanced and unbalanced long products (the split into balanced pieces, the squaring-free
  // recursion), with fraction digits and leading zeros, against GMP's value.
  const double shapes[][2] = {{0.5, 0.5}, {0.6, 0.3}, {0.9, 0.05}, {0.45, 0.44}, {0.7, 0.21}, {0.33, 0.32}};
  unsigned seed = 1;
  for (const auto& shape : shapes) {
    const size_t la = static_cast<size_t>(shape[0] * kLimit);
    const size_t lb = static_cast<size_t>(shape[1] * kLimit);
    std::string a;
    std::string b;
    for (size_t i = 0; i < la; ++i) a += static_cast<char>('0' + (seed = seed * 1103515245u + 12345u) % 10);
    for (size_t i = 0; i < lb; ++i) b += static_cast<char>('0' + (seed = seed * 1103515245u + 12345u) % 10);
    a[0] = '9';
    b.insert(b.size() / 3, ",");
    CMessageRecorder recorder;
    const LargeValue r = Parsed(a).Multiply(Parsed(b));
    EXPECT_EQ(recorder.Total(), 0);
    EXPECT_EQ(ToRational(Text(r)), ToRational(a) * ToRational(b)) << la << " x " << lb;
  }
}

TEST(LargeValueMultiply, ColumnsNearTheirLimbs) {
  // Limbs chosen so that the carries run at their largest: in one column of the product the
  // low part and what the two columns below it carry in reach 2 * 10^8.
  const std::string a = "50000000000000015000000099999000";
  const std::string b = "99999999999999989999999899999998";
  if (a.size() + b.size() > kLimit) GTEST_SKIP() << "needs " << a.size() + b.size() << " digits";
  CMessageRecorder recorder;
  EXPECT_EQ(Text(Parsed(a).Multiply(Parsed(b))), mpz_class(mpz_class(a) * mpz_class(b)).get_str());
  EXPECT_EQ(recorder.Total(), 0);
}

TEST(LargeValuePower, LongPowersAgainstGmp) {
  // Powers whose running squares are long enough to split (the sums of halves then carry into
  // an extra limb for some bases and not for others), with the exponent chosen so that the
  // power just fits, against GMP's value.
  const char* const bases[] = {"3", "7,5", "99999999", "987654321987", "100000001", "31415926535897932384"};
  for (const char* base : bases) {
    const mpq_class b = ToRational(base);
    std::string digitString(base);
    digitString.erase(std::remove(digitString.begin(), digitString.end(), ','), digitString.end());
    const mpz_class whole(digitString, 10);
    unsigned n = 1;
    mpz_class power = whole;
    while (mpz_sizeinbase(mpz_class(power * whole).get_mpz_t(), 10) + digitString.size() + 1 <= kLimit) {
      power *= whole;
      ++n;
    }
    CMessageRecorder recorder;
    const LargeValue r = Parsed(base).Power(Parsed(std::to_string(n)));
    EXPECT_EQ(recorder.Total(), 0) << base << "^" << n;
    mpq_class expected;
    mpz_pow_ui(expected.get_num_mpz_t(), b.get_num_mpz_t(), n);
    mpz_pow_ui(expected.get_den_mpz_t(), b.get_den_mpz_t(), n);
    expected.canonicalize();
    EXPECT_EQ(ToRational(Text(r)), expected) << base << "^" << n;
  }
}

TEST(LargeValueDivide, DigitBudgetAndDigits) {
  // The long division ends after N + P + 1 non-zero digits; zeros do not count; no digit
  // exceeds 9. Divisors 2..200 with two budgets.
  for (int precision : {0, 7}) {
    for (int d = 2; d <= 200; ++d) {
      const std::string text = std::to_string(d);
      if (text.find_first_not_of('0', 1) == std::string::npos && text[0] == '1') continue;
      LargeValue divisor = Parsed(text);
      divisor.m_nPrecision = precision;
      LargeValue r = Parsed("1").Divide(divisor);
      const std::string digits = Text(r).substr(Text(r).find(',') + 1);
      size_t nonZero = 0;
      for (unsigned k = 0; k < r.m_nFracLen; ++k) {
        ASSERT_LE(r.m_FracDigits[k], 9);
        if (r.m_FracDigits[k] != 0) ++nonZero;
      }
      mpz_class remainder;
      mpz_class pow;
      mpz_ui_pow_ui(pow.get_mpz_t(), 10, r.m_nFracLen);
      remainder = pow % d;
      const size_t budget = text.size() + static_cast<size_t>(precision) + 1;
      if (remainder != 0) {
        EXPECT_EQ(nonZero, budget) << "1/" << d;
      } else {
        EXPECT_LE(nonZero, budget) << "1/" << d;
      }
      EXPECT_NE(r.m_FracDigits[r.m_nFracLen - 1], 0) << "1/" << d;
      mpz_class q = pow / d;
      std::string expected = q.get_str();
      expected = std::string(r.m_nFracLen - expected.size(), '0') + expected;
      EXPECT_EQ(digits, expected.substr(0, expected.find_last_not_of('0') + 1)) << "1/" << d;
    }
  }
}

TEST(LargeValueDivide, LongDivisorsAgainstGmp) {
  // Divisors of many limbs and quotients of many rows (the long division's running remainder is
  // carried in several stages): the digits are those of floor(10^L / D), and there are exactly
  // N + P + 1 non-zero ones.
  const unsigned shapes[][2] = {{kCapacity / 30 + 2, kCapacity / 5}, {kCapacity * 3 / 10, kCapacity / 10},
                                {kCapacity / 8, kCapacity / 3}, {9, kCapacity / 2}, {17, kCapacity / 2}};
  unsigned seed = 7;
  for (const auto& shape : shapes) {
    // Shapes whose quotient might not fit the fraction cells (small capacities) are left out.
    if (shape[0] + (shape[0] + shape[1] + 1) * 1.25 + 8 > kCapacity) continue;
    std::string text;
    for (unsigned i = 0; i < shape[0]; ++i) text += static_cast<char>('0' + (seed = seed * 1103515245u + 12345u) % 10);
    text[0] = '3';
    LargeValue divisor = Parsed(text);
    divisor.m_nPrecision = static_cast<int>(shape[1]);
    CMessageRecorder recorder;
    const LargeValue r = Parsed("1").Divide(divisor);
    ASSERT_EQ(recorder.Total(), 0) << shape[0] << " digits, precision " << shape[1];
    const unsigned length = r.m_nFracLen;
    mpz_class pow;
    mpz_ui_pow_ui(pow.get_mpz_t(), 10, length);
    const mpz_class d(text, 10);
    std::string expected = mpz_class(pow / d).get_str();
    expected = std::string(length - expected.size(), '0') + expected;
    std::string digits;
    size_t nonZero = 0;
    for (unsigned k = 0; k < length; ++k) {
      digits += static_cast<char>('0' + r.m_FracDigits[k]);
      if (r.m_FracDigits[k] != 0) ++nonZero;
    }
    EXPECT_EQ(digits, expected) << shape[0] << " digits, precision " << shape[1];
    EXPECT_EQ(nonZero, static_cast<size_t>(shape[0]) + shape[1] + 1);
    EXPECT_NE(r.m_FracDigits[length - 1], 0);
  }
}

TEST(LargeValueSafety, LengthsPastTheArrays) {
  // Whatever lengths and precision a caller gives, nothing touches a cell outside the arrays
  // (the sanitizer build checks this); cells past the arrays count as 0.
  CMessageRecorder recorder;
  LargeValue a = Parsed("12,5");
  a.SetFracLen(0xFFFFFFFFu);
  EXPECT_EQ(Text(a), "12,5");
  LargeValue b = Parsed("3");
  b.m_nIntLen = kCapacity + 7;
  EXPECT_EQ(Text(b), "3");
  (void)a.Add(b);
  (void)a.Subtract(b);
  (void)b.Subtract(a);
  (void)a.Multiply(b);
  (void)a.IsLessOrEqual(b);
  (void)b.IsGreaterOrEqual(a);
  (void)Parsed("1").Divide(a);
  (void)Parsed("1").Divide(b);
  (void)a.Power(b);
  (void)b.Power(a);
  LargeValue c = b;
  c.MulPow10(kCapacity + 3);
  c.DivPow10(3 * kCapacity);
  LargeValue d = Parsed("9,99");
  d.MulPow10(0xFFFFFFFFu);
  LargeValue e = Parsed("9,99");
  e.DivPow10(0xFFFFFFFFu);
  LargeValue f = Parsed("7");
  f.m_nPrecision = INT_MIN;
  EXPECT_EQ(Text(Parsed("1").Divide(f)), "0");
  SUCCEED();
}

// ---------------------------------------------------------------------------------------------
// Randomised comparison with the reference model.

std::uint64_t Seed() {
  const char* env = std::getenv("ZIFFRANT_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 20261219u;
}

int Iterations() {
  const char* env = std::getenv("ZIFFRANT_ITERATIONS");
  if (env) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__)
  return kCapacity <= 100 ? 20000 : 3000;
#else
  return 100000;
#endif
}

class CRandom {
public:
  explicit CRandom(std::uint64_t seed) : m_rng(seed) {}
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : m_rng() % n; }
  bool Chance(unsigned percent) { return Below(100) < percent; }

private:
  std::mt19937_64 m_rng;
};

// How long the random operands get: mostly up to m_nShort cells, sometimes up to m_nMedium,
// and m_nLongPercent of the time anywhere up to the limit, at the limit or one past it.
struct CProfile {
  unsigned m_nShort;
  unsigned m_nMedium;
  unsigned m_nLongPercent;
};

unsigned RandomLength(CRandom& r, const CProfile& p) {
  const std::uint64_t pick = r.Below(1000);
  if (pick < 60) return 0;
  if (pick < 600) return static_cast<unsigned>(1 + r.Below(p.m_nShort));
  if (pick < 1000 - 10 * p.m_nLongPercent) return static_cast<unsigned>(1 + r.Below(p.m_nMedium));
  switch (r.Below(4)) {
    case 0: return kLimit;
    case 1: return kLimit + 1;
    case 2: return kLimit - static_cast<unsigned>(r.Below(3));
    default: return static_cast<unsigned>(1 + r.Below(kLimit));
  }
}

// Digits with long runs of 9 or 0 (long carries and borrows) as well as plain random ones.
void FillDigits(CRandom& r, unsigned char* cells, unsigned count) {
  const unsigned style = static_cast<unsigned>(r.Below(6));
  for (unsigned k = 0; k < count; ++k) {
    unsigned d = static_cast<unsigned>(r.Below(10));
    if (style == 1) d = r.Chance(95) ? 9 : d;
    if (style == 2) d = r.Chance(95) ? 0 : d;
    if (style == 3) d = r.Chance(50) ? 9 : 0;
    cells[k] = static_cast<unsigned char>(d);
  }
}

void RandomState(CRandom& r, const CProfile& p, LargeValue& v) {
  v = LargeValue();
  const std::uint64_t kind = r.Below(100);
  if (kind < 5) {
    v.Clear();
  } else if (kind < 8) {
    // the constructor's zero
  } else if (kind < 45) {
    // A text, normalised by Parse (leading and trailing zeros in the text).
    std::string text;
    const unsigned i = RandomLength(r, p);
    const unsigned f = RandomLength(r, p);
    for (unsigned k = 0; k < i; ++k) text += static_cast<char>('0' + (k == 0 && r.Chance(70) ? 1 + r.Below(9) : r.Below(10)));
    if (f > 0 || r.Chance(10)) {
      text += ',';
      for (unsigned k = 0; k < f; ++k) text += static_cast<char>('0' + r.Below(10));
    }
    if (text.size() > kLimit + 1) text.resize(kLimit + (r.Chance(50) ? 1 : 0));
    if (r.Chance(5)) text = "0," + text.substr(0, text.size() > 2 ? text.size() - 2 : 0);
    CMessageRecorder quiet;
    v.Parse(CString(text));
  } else {
    // Raw cells: any lengths, leading zero cells, pure fractions, stale cells past the fraction.
    unsigned i = RandomLength(r, p);
    unsigned f = RandomLength(r, p);
    if (i > kCapacity) i = kCapacity;
    if (f > kCapacity) f = kCapacity;
    v.m_nIntLen = i;
    v.m_nFracLen = f;
    FillDigits(r, v.m_IntDigits, i);
    FillDigits(r, v.m_FracDigits, f);
    if (i > 0 && r.Chance(30)) {
      const unsigned zeros = static_cast<unsigned>(1 + r.Below(i < 4 ? i : 4));
      for (unsigned k = i - zeros; k < i; ++k) v.m_IntDigits[k] = 0;
    }
    if (r.Chance(10)) {
      v.m_nIntLen = 1;
      std::memset(v.m_IntDigits, 0, kCapacity);
    }
    if (r.Chance(12)) {
      const unsigned stale = static_cast<unsigned>(1 + r.Below(6));
      for (unsigned k = f; k < f + stale && k < kCapacity; ++k) v.m_FracDigits[k] = static_cast<unsigned char>(r.Below(10));
    }
  }
  if (r.Chance(20)) v.SetNegative(1);
  v.m_nPrecision = static_cast<int>(r.Below(60));
}

// The second operand: often related to the first (equal magnitude, complement, one unit).
void RelatedState(CRandom& r, const CProfile& p, const LargeValue& a, LargeValue& b) {
  const std::uint64_t kind = r.Below(100);
  if (kind < 8) {
    b = a;
    b.m_bNegative = r.Chance(50) ? 1 : 0;
  } else if (kind < 13) {
    b = a;
    for (unsigned k = 0; k < kCapacity; ++k) {
      if (k < b.m_nIntLen) b.m_IntDigits[k] = static_cast<unsigned char>(9 - b.m_IntDigits[k]);
      if (k < b.m_nFracLen) b.m_FracDigits[k] = static_cast<unsigned char>(9 - b.m_FracDigits[k]);
    }
  } else if (kind < 18) {
    b = LargeValue();
    if (a.m_nFracLen > 0 && a.m_nFracLen <= kCapacity) {
      b.m_nFracLen = a.m_nFracLen;
      b.m_FracDigits[a.m_nFracLen - 1] = 1;
    } else {
      b.m_IntDigits[0] = 1;
    }
  } else {
    RandomState(r, p, b);
  }
}

struct CMessages {
  int m_nTotal;
  int m_nOverflows;
  unsigned m_nCount;
};

// Runs one operation on both sides and compares every observable: the result, the receiver and
// the operand afterwards, and the messages.
template <typename FastOp, typename RefOp>
void CompareOnce(const LargeValue& a, const LargeValue& b, FastOp fastOp, RefOp refOp, bool resultTexts,
                 const std::function<void(const LargeValue&, const LargeValue&, const LargeValue&)>& oracle) {
  LargeValue fa = a;
  LargeValue fb = b;
  CReferenceValue ra(a);
  CReferenceValue rb(b);
  LargeValue fr;
  CReferenceValue rr;
  CMessages fastMessages{};
  CMessages refMessages{};
  {
    CMessageRecorder recorder;
    const unsigned before = LargeValue::OverflowCount();
    fr = fastOp(fa, fb);
    fastMessages = {recorder.Total(), Overflows(recorder), LargeValue::OverflowCount() - before};
  }
  {
    CMessageRecorder recorder;
    const unsigned before = CReferenceValue::OverflowCount();
    rr = refOp(ra, rb);
    refMessages = {recorder.Total(), Overflows(recorder), CReferenceValue::OverflowCount() - before};
  }
  EXPECT_EQ(fastMessages.m_nTotal, refMessages.m_nTotal) << "messages shown";
  EXPECT_EQ(fastMessages.m_nOverflows, refMessages.m_nOverflows) << "overflow messages";
  EXPECT_EQ(fastMessages.m_nCount, refMessages.m_nCount) << "overflow count";
  EXPECT_EQ(fastMessages.m_nCount, static_cast<unsigned>(fastMessages.m_nOverflows)) << "count matches the messages";
  EXPECT_TRUE(SameState(fr, rr, resultTexts)) << "result";
  EXPECT_TRUE(SameState(fa, ra, true)) << "receiver";
  EXPECT_TRUE(SameState(fb, rb, true)) << "operand";
  if (oracle && fastMessages.m_nTotal == 0) oracle(a, b, fr);
}

template <typename FastOp, typename RefOp>
void RandomComparison(unsigned salt, const CProfile& profile, FastOp fastOp, RefOp refOp, bool resultTexts = false,
                      const std::function<void(const LargeValue&, const LargeValue&, const LargeValue&)>& oracle = {},
                      const std::function<void(CRandom&, LargeValue&, LargeValue&)>& adjust = {}) {
  const std::uint64_t seed = Seed();
  const int iterations = Iterations();
  LargeValue a;
  LargeValue b;
  int done = 0;
  for (int i = 0; i < iterations; ++i) {
    CRandom r(seed * 1000003u + salt * 7919u + static_cast<std::uint64_t>(i));
    RandomState(r, profile, a);
    RelatedState(r, profile, a, b);
    if (adjust) adjust(r, a, b);
    CompareOnce(a, b, fastOp, refOp, resultTexts, oracle);
    ++done;
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "ZIFFRANT_SEED=" << seed << ", iteration " << i << ": receiver '" << Text(a) << "' (int "
                    << a.m_nIntLen << ", frac " << a.m_nFracLen << "), operand '" << Text(b) << "' (int "
                    << b.m_nIntLen << ", frac " << b.m_nFracLen << ", precision " << b.m_nPrecision << ")";
      break;
    }
  }
  ::testing::Test::RecordProperty("operand_pairs", done);
  std::printf("[ compared ] %d random operand pairs (ZIFFRANT_SEED=%llu)\n", done,
              static_cast<unsigned long long>(seed));
}

const CProfile kLinear{12, 200, 3};
const CProfile kQuadratic{8, 40, 1};

// No stale cells between a value's fraction length and f.
bool CleanUpTo(const LargeValue& v, unsigned f) {
  for (unsigned k = v.m_nFracLen; k < f && k < kCapacity; ++k)
    if (v.m_FracDigits[k] != 0) return false;
  return true;
}

unsigned MaxFrac(const LargeValue& a, const LargeValue& b) { return a.m_nFracLen > b.m_nFracLen ? a.m_nFracLen : b.m_nFracLen; }

bool Normal(const LargeValue& v) {
  // A value as Parse leaves it: no zero cells at the top beyond a lone 0, no stale cells.
  if (v.m_nIntLen == 0 || v.m_nIntLen > kLimit || v.m_nFracLen > kLimit) return false;
  if (v.m_nIntLen > 1 && v.m_IntDigits[v.m_nIntLen - 1] == 0) return false;
  return true;
}

TEST(LargeValueRandom, ParseAndToString) {
  RandomComparison(
      1, kLinear,
      [](LargeValue& a, LargeValue& b) {
        // Render a, then parse that text (or a mangled one) into b.
        std::string text = Text(a);
        if (b.m_nPrecision % 3 == 0) text = "00" + text + "000";
        if (b.m_nPrecision % 7 == 0) text = "," + text;
        b.Parse(CString(text));
        LargeValue r;
        r.m_strValue = CString(Text(b));
        return r;
      },
      [](CReferenceValue& a, CReferenceValue& b) {
        std::string text = a.ToString().Str();
        if (b.m_nPrecision % 3 == 0) text = "00" + text + "000";
        if (b.m_nPrecision % 7 == 0) text = "," + text;
        b.Parse(CString(text));
        CReferenceValue r;
        r.m_strValue = b.ToString();
        return r;
      },
      true);
}

TEST(LargeValueRandom, Add) {
  RandomComparison(
      2, kLinear, [](LargeValue& a, LargeValue& b) { return a.Add(b); },
      [](CReferenceValue& a, CReferenceValue& b) { return a.Add(b); }, false,
      [](const LargeValue& a, const LargeValue& b, const LargeValue& r) {
        if (!CleanUpTo(a, MaxFrac(a, b)) || !CleanUpTo(b, MaxFrac(a, b))) return;
        ASSERT_EQ(ToRational(Text(r)), ToRational(Magnitude(Text(a))) + ToRational(Magnitude(Text(b))));
      });
}

TEST(LargeValueRandom, Subtract) {
  RandomComparison(
      3, kLinear, [](LargeValue& a, LargeValue& b) { return a.Subtract(b); },
      [](CReferenceValue& a, CReferenceValue& b) { return a.Subtract(b); }, false,
      [](const LargeValue& a, const LargeValue& b, const LargeValue& r) {
        if (!Normal(a) || !Normal(b)) return;
        if (!CleanUpTo(a, MaxFrac(a, b)) || !CleanUpTo(b, MaxFrac(a, b))) return;
        const mpq_class expected = ToRational(Magnitude(Text(a))) - ToRational(Magnitude(Text(b)));
        ASSERT_EQ(ToRational(Text(r)), expected);
      });
}

TEST(LargeValueRandom, Compare) {
  RandomComparison(
      4, kLinear,
      [](LargeValue& a, LargeValue& b) {
        LargeValue r;
        r.m_nIntLen = static_cast<unsigned>(a.IsLessOrEqual(b) + 2 * a.IsGreaterOrEqual(b));
        return r;
      },
      [](CReferenceValue& a, CReferenceValue& b) {
        CReferenceValue r;
        r.m_nIntLen = static_cast<unsigned>(a.IsLessOrEqual(b) + 2 * a.IsGreaterOrEqual(b));
        return r;
      });
}

TEST(LargeValueRandom, Multiply) {
  RandomComparison(
      5, kQuadratic, [](LargeValue& a, LargeValue& b) { return a.Multiply(b); },
      [](CReferenceValue& a, CReferenceValue& b) { return a.Multiply(b); }, false,
      [](const LargeValue& a, const LargeValue& b, const LargeValue& r) {
        ASSERT_EQ(ToRational(Text(r)), ToRational(Magnitude(Text(a))) * ToRational(Magnitude(Text(b))));
      },
      [](CRandom& r, LargeValue& a, LargeValue& b) {
        // The reference shifts every row one place per repetition, so a long digit string
        // gets a multiplier of at most eight digits (the long products are in the tables,
        // against GMP). Near the limit the pair meets the capacity test from both sides.
        const unsigned long lengthA = static_cast<unsigned long>(a.m_nIntLen) + a.m_nFracLen;
        const unsigned long lengthB = static_cast<unsigned long>(b.m_nIntLen) + b.m_nFracLen;
        const unsigned long longer = std::max(lengthA, lengthB);
        if (kCapacity > 100 && std::min(lengthA, lengthB) > 8 && longer > 200) {
          LargeValue& shorter = lengthA < lengthB ? a : b;
          if (r.Chance(50) && longer + 8 >= kLimit && longer <= kLimit)
            shorter = Parsed(std::string(kLimit - longer + r.Below(2), '9'));
          else
            shorter = Parsed(std::to_string(r.Below(100000000)));
        }
      });
}

TEST(LargeValueRandom, Shifts) {
  RandomComparison(
      6, kLinear,
      [](LargeValue& a, LargeValue& b) {
        const unsigned n = static_cast<unsigned>(b.m_nPrecision);
        if (b.m_nIntLen % 2 == 0) a.MulPow10(n);
        else a.DivPow10(n);
        return a;
      },
      [](CReferenceValue& a, CReferenceValue& b) {
        const unsigned n = static_cast<unsigned>(b.m_nPrecision);
        if (b.m_nIntLen % 2 == 0) a.MulPow10(n);
        else a.DivPow10(n);
        return a;
      },
      true, {},
      [](CRandom& r, LargeValue& a, LargeValue& b) {
        // Counts up to a little past the capacity for short values; lengths near the arrays'
        // end for short counts.
        b.m_nPrecision = static_cast<int>(r.Chance(90) ? r.Below(40) : r.Below(kCapacity <= 100 ? kCapacity + 5 : 200));
        if (b.m_nPrecision > 100 && a.m_nIntLen + a.m_nFracLen > 60) a = Parsed("12,34");
        if (r.Chance(3)) {
          a.m_nIntLen = kCapacity - static_cast<unsigned>(r.Below(4));
          a.m_IntDigits[a.m_nIntLen - 1] = 7;
          b.m_nPrecision = static_cast<int>(r.Below(6));
        }
        if (r.Chance(3)) {
          a.m_nFracLen = kCapacity - static_cast<unsigned>(r.Below(4));
          a.m_FracDigits[a.m_nFracLen - 1] = 3;
          b.m_nPrecision = static_cast<int>(r.Below(6));
        }
      });
}

TEST(LargeValueRandom, Divide) {
  RandomComparison(
      7, CProfile{6, 14, 0}, [](LargeValue& a, LargeValue& b) { return a.Divide(b); },
      [](CReferenceValue& a, CReferenceValue& b) { return a.Divide(b); }, false,
      [](const LargeValue& a, const LargeValue& b, const LargeValue& r) {
        if (Text(a) != "1" || Text(b) == "0" || Text(b) == "-0" || b.m_nPrecision < 0) return;
        // The reciprocal is the expansion of 1/D (D = |b| * 10^f, N digits) cut off after
        // L >= N digits and scaled back: r <= 1/|b| < r + 10^(f - L). With fraction digits
        // shown, L - f is at least their count t; without, 10^(f - N) bounds the step.
        const mpq_class inverse = 1 / ToRational(Magnitude(Text(b)));
        const mpq_class q = ToRational(Text(r));
        const long f = static_cast<long>(b.m_nFracLen);
        mpz_class scale;
        mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(f));
        const mpq_class scaled = ToRational(Magnitude(Text(b))) * scale;
        const long N = static_cast<long>(mpz_class(scaled.get_num() / scaled.get_den()).get_str().size());
        const long t = static_cast<long>(FractionDigits(Text(r)));
        const long exponent = t > 0 ? -t : f - N;
        mpz_class unit;
        mpz_ui_pow_ui(unit.get_mpz_t(), 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
        const mpq_class step = exponent < 0 ? mpq_class(1, unit) : mpq_class(unit, 1);
        ASSERT_LE(q, inverse);
        ASSERT_LT(inverse, q + step);
      },
      [](CRandom& r, LargeValue& a, LargeValue& b) {
        // The receiver is 1 as the system calls it, sometimes something else; the divisor is
        // never zero; the budget is sometimes negative or near the capacity.
        if (r.Chance(85)) a = Parsed("1");
        if (Text(b) == "0" || Text(b) == "-0") b = Parsed(r.Chance(50) ? "7" : "0,3");
        if (r.Chance(10)) b.m_nPrecision = -static_cast<int>(r.Below(20));
        if (r.Chance(5)) b.m_nPrecision = static_cast<int>(kCapacity - r.Below(30));
        if (b.m_nPrecision > 80 && kCapacity > 100) b.m_nPrecision = 80;
      });
}

TEST(LargeValueRandom, Power) {
  RandomComparison(
      8, CProfile{3, 6, 0}, [](LargeValue& a, LargeValue& b) { return a.Power(b); },
      [](CReferenceValue& a, CReferenceValue& b) { return a.Power(b); }, false,
      [](const LargeValue& a, const LargeValue& b, const LargeValue& r) {
        if (a.m_bNegative != 0) return;
        mpz_class n = 0;
        for (unsigned k = b.m_nIntLen; k-- > 0;) n = n * 10 + b.m_IntDigits[k];
        const mpq_class base = ToRational(Text(a));
        mpq_class expected = 1;
        if (n != 0 && (base == 0 || base == 1)) {
          expected = base;
        } else if (n != 0) {
          ASSERT_TRUE(n.fits_ulong_p());
          mpz_class num;
          mpz_class den;
          mpz_pow_ui(num.get_mpz_t(), base.get_num_mpz_t(), n.get_ui());
          mpz_pow_ui(den.get_mpz_t(), base.get_den_mpz_t(), n.get_ui());
          expected = mpq_class(num, den);
        }
        ASSERT_EQ(ToRational(Text(r)), expected);
      },
      [](CRandom& r, LargeValue& a, LargeValue& b) {
        // Small counts; some bases 0 and 1; now and then a long count on a one-digit base (in
        // the tiny build these reach the overflow); a few huge exponents.
        const bool longCount = r.Below(1000) < (kCapacity <= 100 ? 100u : 2u);
        const unsigned n = static_cast<unsigned>(longCount ? r.Below(kLimit + 3) : r.Below(12));
        b = Parsed(std::to_string(n) + (r.Chance(20) ? ",75" : ""));
        if (r.Chance(10)) b.SetNegative(1);
        if (r.Chance(5)) a = Parsed(r.Chance(50) ? "1" : "0");
        // (The reference shifts the decimal point one place per repetition, so long counts on
        // bases with fraction digits stay in the tiny build.)
        static const char* const kShortBases[] = {"0", "1", "2", "3", "0,5", "1,5", "0,07"};
        if (longCount) a = Parsed(kShortBases[r.Below(kCapacity <= 100 ? 7 : 4)]);
        if (r.Chance(2)) b = Parsed(r.Chance(50) ? "4294967296" : "123456789012");
      });
}

TEST(LargeValueDivide, QuotientKernelAgainstGmp) {
  // floor(10^e / d) and its exactness for divisors of one to six limbs, random and of the
  // shapes that strain the quotient estimates (runs of 9, 10^k + 1, a top limb of 1), so the
  // corrections at the end (a remainder one divisor too low or too high) are taken.
  std::mt19937_64 rng(Seed() + 99);
  const int rounds = Iterations() / 5;
  for (int round = 0; round < rounds; ++round) {
    const size_t n = 1 + rng() % 45;
    std::string text(n, '0');
    const unsigned shape = static_cast<unsigned>(rng() % 5);
    for (size_t i = 0; i < n; ++i) {
      char digit = static_cast<char>('0' + rng() % 10);
      if (shape == 1) digit = '9';
      if (shape == 2) digit = (i == 0 || i + 1 == n) ? '1' : '0';
      if (shape == 3) digit = i == 0 ? '1' : (rng() % 4 == 0 ? '9' : '0');
      text[i] = digit;
    }
    if (text[0] == '0') text[0] = '1';
    if (text == "1") text = "7";
    std::vector<unsigned char> digits(n);
    for (size_t i = 0; i < n; ++i) digits[i] = static_cast<unsigned char>(text[n - 1 - i] - '0');
    std::vector<DigitKernels::Limb> d(DigitKernels::LimbsFor(n) + 1, 0);
    const size_t nd = DigitKernels::DigitsToLimbs(digits.data(), n, d.data());
    const size_t e = n + rng() % 300;
    std::vector<DigitKernels::Limb> q(DigitKernels::QuotientLimbs(e, nd), 0);
    const bool exact = DigitKernels::PowerOfTenQuotient(e, d.data(), nd, q.data());
    std::vector<unsigned char> out(e + 8, 0);
    DigitKernels::LimbsToDigits(q.data(), q.size(), out.data(), e + 8);
    std::string got;
    for (size_t i = e + 8; i-- > 0;) got += static_cast<char>('0' + out[i]);
    got.erase(0, std::min(got.find_first_not_of('0'), got.size() - 1));
    mpz_class pow;
    mpz_ui_pow_ui(pow.get_mpz_t(), 10, e);
    const mpz_class divisor(text, 10);
    ASSERT_EQ(got, mpz_class(pow / divisor).get_str()) << "10^" << e << " / " << text << " (ZIFFRANT_SEED=" << Seed() << ")";
    ASSERT_EQ(exact, pow % divisor == 0) << "10^" << e << " / " << text;
  }
}

}  // namespace
