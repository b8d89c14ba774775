// test_large_value: the one number type against its exact model on GMP (tests/support/NumberModel),
// on tables of edge cases and on random operands of edge shapes: all nines, powers of the limb
// base and their neighbours, lengths and scales at the limb boundaries, leading and trailing
// zeros, zero. Every result must also keep the type's invariants. ZIFFRANT_SEED changes the seed
// of the random cases (printed at the start and with every failure), ZIFFRANT_ITERATIONS their
// number per operation.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/support/NumberModel.h"

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;

std::uint64_t Seed() {
  const char* env = std::getenv("ZIFFRANT_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 20261219u;
}

int Iterations() {
  const char* env = std::getenv("ZIFFRANT_ITERATIONS");
  if (env) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__)
  return 2000;
#else
  return 20000;
#endif
}

std::string SeedNote() { return " (ZIFFRANT_SEED=" + std::to_string(Seed()) + ")"; }

LargeValue Read(const std::string& text, bool negative = false) {
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  v.m_bNegative = negative;
  return v;
}

std::string Text(const LargeValue& v) {
  std::string s;
  LargeValue::AppendText(v, s);
  return s;
}

// The representation's invariants: limbs below the base, no zero limb at the top, no zero
// fraction digit at the end, a zero with scale 0.
::testing::AssertionResult Canonical(const LargeValue& v) {
  for (DigitKernels::Limb limb : v.m_limbs)
    if (limb >= kLimbBase) return ::testing::AssertionFailure() << "limb " << limb << " is not below the base";
  if (!v.m_limbs.empty() && v.m_limbs.back() == 0) return ::testing::AssertionFailure() << "a zero limb at the top";
  if (v.m_limbs.empty() && v.m_nScale != 0) return ::testing::AssertionFailure() << "a zero with scale " << v.m_nScale;
  if (v.m_nScale != 0 && !v.m_limbs.empty() && v.m_limbs[0] % 10 == 0)
    return ::testing::AssertionFailure() << "a zero fraction digit at the end";
  return ::testing::AssertionSuccess();
}

// The result is canonical, not negative, and is the model's value.
::testing::AssertionResult Same(const LargeValue& v, const CNumberModel& m) {
  if (auto c = Canonical(v); !c) return c;
  if (v.m_bNegative) return ::testing::AssertionFailure() << "the result is negative";
  if (Text(v) != m.Text()) return ::testing::AssertionFailure() << Text(v) << ", the model says " << m.Text();
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Operands of edge shapes.

// Digit texts at and around the limb boundaries: n digits of one kind.
std::string Shaped(std::mt19937_64& rng, std::size_t n) {
  std::string s(n, '0');
  const unsigned shape = static_cast<unsigned>(rng() % 8);
  for (std::size_t i = 0; i < n; ++i) {
    switch (shape) {
      case 0: s[i] = '9'; break;                                  // all nines
      case 1: s[i] = i == 0 ? '1' : '0'; break;                   // a power of ten
      case 2: s[i] = i + 1 == n ? '1' : '0'; break;               // leading zeros
      case 3: s[i] = i < n / 2 ? '9' : '0'; break;                // nines, then zeros
      case 4: s[i] = (i % kLimbDigits == 0) ? '5' : '0'; break;   // halves in every limb
      default: s[i] = static_cast<char>('0' + rng() % 10); break; // random
    }
  }
  return s;
}

std::size_t AnyLength(std::mt19937_64& rng) {
  // Mostly near a multiple of the limb's digits, now and then long.
  if (rng() % 4 == 0) return rng() % (rng() % 4 == 0 ? 2500 : 60);
  const std::size_t limbs = rng() % 5;
  const std::size_t off = rng() % 3;
  return limbs * kLimbDigits + off - (limbs > 0 && rng() % 2 ? 1 + off : 0);
}

// A number text of edge shape: integer digits, and a fraction of edge length now and then.
std::string AnyNumber(std::mt19937_64& rng) {
  std::string text = Shaped(rng, AnyLength(rng));
  if (rng() % 2 == 0) text += "," + Shaped(rng, AnyLength(rng));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Text in and out.

struct CTextCase {
  const char* text;
  const char* canonical;
  std::uint64_t digits;    // the digits of the text
  std::uint64_t fraction;  // its digits after the first comma
  bool comma;
  std::uint64_t integerDigits;  // of the canonical text
};

class LargeValueText : public ::testing::TestWithParam<CTextCase> {};

TEST_P(LargeValueText, ReadsAndWritesCanonically) {
  const CTextCase& c = GetParam();
  const std::string text = c.text;
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  EXPECT_TRUE(Canonical(v));
  EXPECT_FALSE(v.m_bNegative);
  EXPECT_EQ(Text(v), c.canonical);
  EXPECT_EQ(info.digits, c.digits);
  EXPECT_EQ(info.fraction, c.fraction);
  EXPECT_EQ(info.comma, c.comma);
  EXPECT_EQ(LargeValue::IntegerDigits(v), c.integerDigits);
  EXPECT_EQ(LargeValue::TextLength(v), std::string(c.canonical).size());
  // The canonical text reads back as itself.
  const std::string canonical = c.canonical;
  EXPECT_EQ(Text(Read(canonical)), canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeValueText,
    ::testing::Values(CTextCase{",5", "0,5", 1, 1, true, 1},
                      CTextCase{"5,", "5", 1, 0, true, 1},
                      CTextCase{"007,500", "7,5", 6, 3, true, 1},
                      CTextCase{"0,000", "0", 4, 3, true, 1},
                      CTextCase{"000", "0", 3, 0, false, 1},
                      CTextCase{"0", "0", 1, 0, false, 1},
                      CTextCase{"", "0", 0, 0, false, 1},
                      CTextCase{",", "0", 0, 0, true, 1},
                      // Other bytes are skipped: a sign, a second comma, letters.
                      CTextCase{"-12,5", "12,5", 3, 1, true, 2},
                      CTextCase{"-0", "0", 1, 0, false, 1},
                      CTextCase{"1,2,3", "1,23", 3, 2, true, 1},
                      CTextCase{"a1b2", "12", 2, 0, false, 2},
                      // Limb boundaries: 8 digits are one limb, 9 two.
                      CTextCase{"99999999", "99999999", 8, 0, false, 8},
                      CTextCase{"100000000", "100000000", 9, 0, false, 9},
                      CTextCase{"0,00000001", "0,00000001", 9, 8, true, 1},
                      CTextCase{"0,000000001", "0,000000001", 10, 9, true, 1},
                      CTextCase{"12345678,87654321", "12345678,87654321", 16, 8, true, 8},
                      CTextCase{"10000000000000000,0000000000000000", "10000000000000000", 33, 16, true, 17}));

TEST(LargeValueTextRandom, AgreesWithTheModel) {
  std::mt19937_64 rng(Seed());
  for (int round = 0; round < Iterations(); ++round) {
    std::string text = AnyNumber(rng);
    // Now and then bytes the reader skips, and a second comma.
    if (rng() % 5 == 0) text.insert(rng() % (text.size() + 1), rng() % 2 ? "," : "-");
    const CNumberModel m = CNumberModel::Read(text);
    const LargeValue v = Read(text);
    ASSERT_TRUE(Same(v, m)) << "'" << text << "'" << SeedNote();
    ASSERT_EQ(LargeValue::IntegerDigits(v), m.IntegerDigits()) << text;
    ASSERT_EQ(LargeValue::TextLength(v), m.Text().size()) << text;
    // The digits of the magnitude as a whole number, the zero fraction digits at the end dropped.
    const mpz_class whole = m.n / Pow10(m.scale - v.m_nScale);
    ASSERT_EQ(LargeValue::DigitCount(v), whole == 0 ? 0u : whole.get_str().size()) << text;
    ASSERT_EQ(LargeValue::IsIntegerPartOdd(v), mpz_odd_p(m.IntegerPart().get_mpz_t()) != 0) << text;
    ASSERT_EQ(LargeValue::IsZero(v), m.IsZero()) << text;
    // The digits alone, with the fraction count, give the same value.
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits.push_back(c);
    LargeValue w;
    LargeValue::FromDigits(digits.data(), digits.size(), m.scale, w);
    ASSERT_EQ(Text(w), m.Text()) << text;
  }
}

TEST(LargeValueText, SignedTextAndZero) {
  LargeValue v = Read("12,5", true);
  EXPECT_EQ(Text(v), "-12,5");
  // A zero may carry the sign; it is written "-0".
  v = Read("0", true);
  EXPECT_EQ(Text(v), "-0");
  LargeValue one;
  LargeValue::SetOne(one);
  EXPECT_EQ(Text(one), "1");
  EXPECT_TRUE(Canonical(one));
  // AppendText appends.
  std::string s = "x=";
  LargeValue::AppendText(Read("0,25"), s);
  EXPECT_EQ(s, "x=0,25");
}

// ---------------------------------------------------------------------------------------------
// Arithmetic: tables of the rules, then random operands against the model.

enum class COp { kAdd, kSubtract, kMultiply, kQuotient, kRound, kCompare };

struct CArithmeticCase {
  COp op;
  const char* a;
  const char* b;  // for kRound: unused
  std::uint64_t fraction;
  const char* result;  // for kCompare: "-1", "0", "1"
};

// Runs one operation; operands get the sign flag `negative`, which the magnitudes ignore.
std::string Perform(const CArithmeticCase& c, bool negative) {
  const LargeValue a = Read(c.a, negative), b = Read(c.b, negative);
  LargeValue out;
  switch (c.op) {
    case COp::kAdd: LargeValue::Add(a, b, out); break;
    case COp::kSubtract: LargeValue::Subtract(a, b, out); break;
    case COp::kMultiply: LargeValue::Multiply(a, b, out); break;
    case COp::kQuotient: LargeValue::Quotient(a, b, c.fraction, out); break;
    case COp::kRound: {
      out = Read(c.a);
      LargeValue::Round(out, c.fraction);
      break;
    }
    case COp::kCompare: return std::to_string(LargeValue::CompareMagnitudes(a, b));
  }
  EXPECT_TRUE(Canonical(out));
  EXPECT_FALSE(out.m_bNegative);
  return Text(out);
}

class LargeValueArithmetic : public ::testing::TestWithParam<CArithmeticCase> {};

TEST_P(LargeValueArithmetic, GivesTheRuleAndIgnoresSigns) {
  const CArithmeticCase& c = GetParam();
  EXPECT_EQ(Perform(c, false), c.result);
  EXPECT_EQ(Perform(c, true), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, LargeValueArithmetic,
    ::testing::Values(CArithmeticCase{COp::kAdd, "9,5", "0,5", 0, "10"},
                      CArithmeticCase{COp::kAdd, "0,25", "0,75", 0, "1"},
                      CArithmeticCase{COp::kAdd, "0,1", "0,02", 0, "0,12"},
                      CArithmeticCase{COp::kAdd, "999", "1", 0, "1000"},
                      CArithmeticCase{COp::kAdd, "", "7,5", 0, "7,5"},
                      CArithmeticCase{COp::kAdd, "99999999", "1", 0, "100000000"},
                      CArithmeticCase{COp::kAdd, "0,99999999", "0,00000001", 0, "1"},
                      CArithmeticCase{COp::kSubtract, "5", "3", 0, "2"},
                      CArithmeticCase{COp::kSubtract, "5", "5", 0, "0"},
                      CArithmeticCase{COp::kSubtract, "0,5", "0,5", 0, "0"},
                      CArithmeticCase{COp::kSubtract, "12,5", "12,3", 0, "0,2"},
                      CArithmeticCase{COp::kSubtract, "1,5", "1,25", 0, "0,25"},
                      CArithmeticCase{COp::kSubtract, "1000", "999", 0, "1"},
                      CArithmeticCase{COp::kSubtract, "1", "0,001", 0, "0,999"},
                      CArithmeticCase{COp::kSubtract, "0,25", "0,05", 0, "0,2"},
                      CArithmeticCase{COp::kSubtract, "100000000", "1", 0, "99999999"},
                      CArithmeticCase{COp::kCompare, "12,3", "12,5", 0, "-1"},
                      CArithmeticCase{COp::kCompare, "120", "99", 0, "1"},
                      CArithmeticCase{COp::kCompare, "1,0", "1", 0, "0"},
                      CArithmeticCase{COp::kCompare, "0", "", 0, "0"},
                      CArithmeticCase{COp::kCompare, "0,00000001", "0", 0, "1"},
                      CArithmeticCase{COp::kCompare, "99999999,9", "100000000", 0, "-1"}));

INSTANTIATE_TEST_SUITE_P(
    Products, LargeValueArithmetic,
    ::testing::Values(CArithmeticCase{COp::kMultiply, "0,5", "0,5", 0, "0,25"},
                      CArithmeticCase{COp::kMultiply, "12", "34", 0, "408"},
                      CArithmeticCase{COp::kMultiply, "999", "999", 0, "998001"},
                      CArithmeticCase{COp::kMultiply, "123,456", "0,001", 0, "0,123456"},
                      CArithmeticCase{COp::kMultiply, "1,25", "8", 0, "10"},
                      CArithmeticCase{COp::kMultiply, "7,7", "0", 0, "0"},
                      CArithmeticCase{COp::kMultiply, "99999999", "99999999", 0, "9999999800000001"},
                      CArithmeticCase{COp::kMultiply, "100000000", "100000000", 0, "10000000000000000"}));

// Quotients are rounded half away from zero to the fraction digits asked for.
INSTANTIATE_TEST_SUITE_P(
    Quotients, LargeValueArithmetic,
    ::testing::Values(CArithmeticCase{COp::kQuotient, "1", "3", 50, "0,33333333333333333333333333333333333333333333333333"},
                      CArithmeticCase{COp::kQuotient, "2", "3", 50, "0,66666666666666666666666666666666666666666666666667"},
                      CArithmeticCase{COp::kQuotient, "1", "7", 12, "0,142857142857"},
                      CArithmeticCase{COp::kQuotient, "1", "8", 50, "0,125"},
                      CArithmeticCase{COp::kQuotient, "1", "8", 2, "0,13"},
                      CArithmeticCase{COp::kQuotient, "1", "999", 2, "0"},
                      CArithmeticCase{COp::kQuotient, "1", "0,025", 50, "40"},
                      CArithmeticCase{COp::kQuotient, "1", "1,5", 4, "0,6667"},
                      CArithmeticCase{COp::kQuotient, "1", "0,3", 3, "3,333"},
                      CArithmeticCase{COp::kQuotient, "5", "2", 0, "3"},
                      CArithmeticCase{COp::kQuotient, "7", "2", 0, "4"},
                      CArithmeticCase{COp::kQuotient, "0", "7", 50, "0"},
                      CArithmeticCase{COp::kQuotient, "1", "1,0", 50, "1"},
                      CArithmeticCase{COp::kQuotient, "10000000000000000", "99999999", 8, "100000001,00000001"}));

INSTANTIATE_TEST_SUITE_P(
    Rounding, LargeValueArithmetic,
    ::testing::Values(CArithmeticCase{COp::kRound, "0,1234", "", 2, "0,12"},
                      CArithmeticCase{COp::kRound, "0,125", "", 2, "0,13"},
                      CArithmeticCase{COp::kRound, "0,005", "", 2, "0,01"},
                      CArithmeticCase{COp::kRound, "0,004999", "", 2, "0"},
                      CArithmeticCase{COp::kRound, "9,999", "", 2, "10"},
                      CArithmeticCase{COp::kRound, "2,5", "", 0, "3"},
                      CArithmeticCase{COp::kRound, "0,99999999", "", 7, "1"},
                      CArithmeticCase{COp::kRound, "1,5", "", 9, "1,5"}));

TEST(LargeValueArithmetic, RoundKeepsTheSign) {
  LargeValue v = Read("2,5", true);
  LargeValue::Round(v, 0);
  EXPECT_EQ(Text(v), "-3");
  v = Read("0,4", true);
  LargeValue::Round(v, 0);
  EXPECT_EQ(Text(v), "-0");
}

// Random operands of edge shapes, every operation against the model.
TEST(LargeValueRandom, OperationsAgreeWithTheModel) {
  std::mt19937_64 rng(Seed() + 1);
  for (int round = 0; round < Iterations(); ++round) {
    const std::string ta = AnyNumber(rng), tb = AnyNumber(rng);
    const bool negative = rng() % 2 == 0;
    const LargeValue a = Read(ta, negative), b = Read(tb, !negative);
    const CNumberModel ma = CNumberModel::Read(ta), mb = CNumberModel::Read(tb);
    const std::string operands = " of '" + ta + "' and '" + tb + "'" + SeedNote();
    LargeValue out;
    const int order = CNumberModel::Compare(ma, mb);
    ASSERT_EQ(LargeValue::CompareMagnitudes(a, b), order) << "order" << operands;
    ASSERT_EQ(LargeValue::CompareMagnitudes(b, a), -order) << "order" << operands;
    LargeValue::Add(a, b, out);
    ASSERT_TRUE(Same(out, CNumberModel::Sum(ma, mb))) << "sum" << operands;
    if (order >= 0) {
      LargeValue::Subtract(a, b, out);
      ASSERT_TRUE(Same(out, CNumberModel::Difference(ma, mb))) << "difference" << operands;
    } else {
      LargeValue::Subtract(b, a, out);
      ASSERT_TRUE(Same(out, CNumberModel::Difference(mb, ma))) << "difference" << operands;
    }
    LargeValue::Multiply(a, b, out);
    ASSERT_TRUE(Same(out, CNumberModel::Product(ma, mb))) << "product" << operands;
    const std::uint64_t fraction = rng() % 3 == 0 ? rng() % 20 : rng() % 1100;
    if (!mb.IsZero()) {
      LargeValue::Quotient(a, b, fraction, out);
      ASSERT_TRUE(Same(out, CNumberModel::Quotient(ma, mb, fraction))) << "quotient to " << fraction << operands;
    }
    LargeValue x = Read(ta);
    LargeValue::Round(x, fraction);
    ASSERT_TRUE(Same(x, ma.Rounded(fraction))) << "rounding to " << fraction << operands;
  }
}

// Divisors whose top limbs are all nines, or whose quotient's digits end just inside them: the
// long division's estimates and its final correction at their extremes.
TEST(LargeValueQuotient, DivisorsOfNinesAgainstTheModel) {
  const std::string longDivisor =
      "9999999,99999999999999999999999999999990000000000000000000000000000000000000000000000000000000000000099999"
      "9999999999999999999999999999901";
  const std::string divisors[] = {"2,0000000000000000000000000000000000000000000075", longDivisor, "7",
                                  std::string(40, '9'), "9999999999999999,9999999999999999", "0," + std::string(24, '9'),
                                  "5301962599999999469803740000000000000000", "999999990000000000000000"};
  const std::string dividends[] = {"1", "2", "530196260000000000000000", std::string(33, '9') + ",5",
                                   "798831384821725071899610000000000000000"};
  for (const std::string& d : divisors) {
    for (const std::string& a : dividends) {
      for (const std::uint64_t fraction : {0u, 1u, 7u, 8u, 9u, 38u, 127u, 1000u}) {
        LargeValue out;
        LargeValue::Quotient(Read(a), Read(d), fraction, out);
        EXPECT_TRUE(Same(out, CNumberModel::Quotient(CNumberModel::Read(a), CNumberModel::Read(d), fraction)))
            << a << " / " << d << " to " << fraction;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Powers: the exact value rounded half away from zero, or refused by the operand limit.

struct CPowerCase {
  const char* base;
  const char* exponent;
  std::uint64_t fraction;
  std::uint64_t limit;
  const char* result;  // nullptr: refused
};

const std::string kTenToThe9898 = "1" + std::string(9898, '0');

class LargeValuePower : public ::testing::TestWithParam<CPowerCase> {};

TEST_P(LargeValuePower, GivesTheRoundedPowerOrRefuses) {
  const CPowerCase& c = GetParam();
  for (const bool negative : {false, true}) {
    const LargeValue x = Read(c.base, negative), e = Read(c.exponent, negative);
    LargeValue out;
    const bool fits = LargeValue::Power(x, e, c.fraction, c.limit, out);
    ASSERT_EQ(fits, c.result != nullptr) << c.base << "^" << c.exponent;
    if (fits) {
      EXPECT_TRUE(Canonical(out));
      EXPECT_FALSE(out.m_bNegative);
      EXPECT_EQ(Text(out), c.result) << c.base << "^" << c.exponent;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeValuePower,
    ::testing::Values(CPowerCase{"2", "10", 50, 9900, "1024"},
                      CPowerCase{"3", "5", 50, 9900, "243"},
                      CPowerCase{"10", "3", 50, 9900, "1000"},
                      CPowerCase{"1,5", "3", 50, 9900, "3,375"},
                      CPowerCase{"0,5", "3", 50, 9900, "0,125"},
                      CPowerCase{"0,5", "3", 2, 9900, "0,13"},
                      // The exponent's fraction is ignored, and so is its sign.
                      CPowerCase{"2", "3,9", 50, 9900, "8"},
                      CPowerCase{"9", "0,5", 50, 9900, "1"},
                      CPowerCase{"0", "0", 50, 9900, "1"},
                      CPowerCase{"0", "5", 50, 9900, "0"},
                      // Huge exponents of 0 and 1, and of bases below 1 that round to zero.
                      CPowerCase{"0", "10000000000", 50, 9900, "0"},
                      CPowerCase{"1", "10000000000", 50, 9900, "1"},
                      CPowerCase{"1,000", "99999999999999999999", 50, 9900, "1"},
                      CPowerCase{"0,5", "100000", 50, 9900, "0"},
                      CPowerCase{"0,99999999", "1000000000000", 50, 9900, "0"},
                      // Bases other than 0 and 1 overflow to huge exponents.
                      CPowerCase{"2", "10000000000", 50, 9900, nullptr},
                      CPowerCase{"2", "4294967296", 50, 9900, nullptr},
                      CPowerCase{"1,5", "56217", 50, 9900, nullptr},
                      CPowerCase{"1,00000001", "99999999999999", 50, 9900, nullptr},
                      // The operand limit of the last multiplication: 2^32884 has 9900 digits.
                      CPowerCase{"2", "32885", 50, 9900, nullptr},
                      CPowerCase{"10", "9899", 50, 9900, nullptr},
                      CPowerCase{"10", "9898", 50, 9900, kTenToThe9898.c_str()},
                      CPowerCase{"99999999", "2", 50, 16, "9999999800000001"},
                      CPowerCase{"99999999", "2", 50, 15, nullptr}));

TEST(LargeValuePower, TwoToTheLongestExactPower) {
  LargeValue out;
  ASSERT_TRUE(LargeValue::Power(Read("2"), Read("32884"), 50, 9900, out));
  mpz_class expected;
  mpz_ui_pow_ui(expected.get_mpz_t(), 2, 32884);
  EXPECT_EQ(Text(out), expected.get_str());
  EXPECT_EQ(Text(out).size(), 9900u);
}

// Random bases of edge shapes against the exact power: the rounding of powers of fractions is
// decided exactly, and the refusal follows the rule on the integer digits of x^(n-1) and x.
TEST(LargeValueRandom, PowersAgreeWithTheModel) {
  std::mt19937_64 rng(Seed() + 2);
  for (int round = 0; round < Iterations() / 3; ++round) {
    std::string base = Shaped(rng, 1 + rng() % 12);
    if (rng() % 2 == 0) base = rng() % 2 ? "0," + base : base.substr(0, 1) + "," + base.substr(1);
    if (rng() % 5 == 0) base = "1," + std::string(rng() % 10, '0') + "1";  // near one
    const CNumberModel m = CNumberModel::Read(base);
    const unsigned long n = static_cast<unsigned long>(rng() % 5 == 0 ? rng() % 3000 : rng() % 40);
    const std::uint64_t fraction = rng() % 60;
    // Any limit an operand of two digits passes (a fraction below one counts its integer "0").
    const std::uint64_t limit = 2 + rng() % 200;
    LargeValue out;
    const bool fits = LargeValue::Power(Read(base), Read(std::to_string(n)), fraction, limit, out);
    const std::string what = base + "^" + std::to_string(n) + " to " + std::to_string(fraction) + " digits, limit " +
                             std::to_string(limit) + SeedNote();
    const bool trivial = n == 0 || m.IsZero() || m.n == Pow10(m.scale);
    bool expectedFits = true;
    if (!trivial) {
      expectedFits = CNumberModel::Power(m, n - 1).IntegerDigits() + m.IntegerDigits() <= limit;
    }
    ASSERT_EQ(fits, expectedFits) << what;
    if (fits) {
      ASSERT_TRUE(Same(out, CNumberModel::Power(m, n).Rounded(fraction))) << what;
    }
  }
}

// The configured capacity: the operand limit lies below the digits per part, and powers refuse
// at exactly the limit the caller passes.
TEST(LargeValueCapacity, PowerRefusesAtTheOperandLimit) {
  const std::uint64_t limit = static_cast<std::uint64_t>(Capacity::kOperandLimit);
  ASSERT_LE(Capacity::kOperandLimit, Capacity::kDigits);
  // The last multiplication of 10^(limit - 2) has operands of limit - 2 and 2 digits; that of
  // 10^(limit - 1) one digit more.
  LargeValue out;
  ASSERT_TRUE(LargeValue::Power(Read("10"), Read(std::to_string(limit - 2)), 0, limit, out));
  EXPECT_EQ(Text(out), "1" + std::string(limit - 2, '0'));
  EXPECT_FALSE(LargeValue::Power(Read("10"), Read(std::to_string(limit - 1)), 0, limit, out));
  // A fraction's integer digit "0" counts one.
  ASSERT_TRUE(LargeValue::Power(Read("0,5"), Read("7"), 10, 2, out));
  EXPECT_EQ(Text(out), "0,0078125");
  EXPECT_FALSE(LargeValue::Power(Read("0,5"), Read("7"), 10, 1, out));
}

// Operands of the longest accepted length, all nines (every limb carries), as integers and as
// fractions, with results rounded to the full capacity.
TEST(LargeValueCapacity, LongestOperandsAgainstTheModel) {
  const std::size_t limit = static_cast<std::size_t>(Capacity::kOperandLimit);
  const std::uint64_t digits = static_cast<std::uint64_t>(Capacity::kDigits);
  const std::string nines(limit, '9'), half(limit / 2, '9');
  const std::string operands[] = {nines, "0," + std::string(limit - 1, '9'), half + "," + half,
                                  "1" + std::string(limit - 1, '0')};
  for (const std::string& ta : operands) {
    for (const std::string& tb : operands) {
      const CNumberModel ma = CNumberModel::Read(ta), mb = CNumberModel::Read(tb);
      const LargeValue a = Read(ta), b = Read(tb);
      LargeValue out;
      LargeValue::Add(a, b, out);
      EXPECT_TRUE(Same(out, CNumberModel::Sum(ma, mb))) << ta << " + " << tb;
      LargeValue::Multiply(a, b, out);
      EXPECT_TRUE(Same(out, CNumberModel::Product(ma, mb))) << ta << " * " << tb;
      LargeValue::Quotient(a, b, digits, out);
      EXPECT_TRUE(Same(out, CNumberModel::Quotient(ma, mb, digits))) << ta << " / " << tb;
    }
  }
}

TEST(LargeValueSeed, Printed) {
  std::printf("[ seed     ] ZIFFRANT_SEED=%llu, %d random cases per operation\n",
              static_cast<unsigned long long>(Seed()), Iterations());
  ::testing::Test::RecordProperty("seed", std::to_string(Seed()));
}

}  // namespace
