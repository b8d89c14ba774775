// The 128-bit operations of the evaluation against GMP (exact integers, rounded half away from
// zero by a model of their own) and against the general operations of LargeValue, on random and
// edge-shaped operands; then whole calculations of short operands at the edges of the 128 bits,
// of the rounding and of the capacity, against a GMP model of the operation.
//
// ZIFFRANT_SEED and ZIFFRANT_ITERATIONS change the seed and the number of random cases.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calc/CalcTexts.h"
#include "calc/Evaluate.h"
#include "calc/ShortArithmetic.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/RandomExpressions.h"

namespace {

using ShortArithmetic::CDecimal;
using ShortArithmetic::CWide;

// GMP's constructors take no 128-bit type, so the value goes over in two 64-bit halves. This
// counts on an unsigned long of 64 bits; a narrower one would drop the upper bits of each half.
mpz_class ToMpz(CWide m) {
  mpz_class high(static_cast<unsigned long>(static_cast<std::uint64_t>(m >> 64)));
  mpz_class low(static_cast<unsigned long>(static_cast<std::uint64_t>(m)));
  return (high << 64) + low;
}

// Needs 0 <= v < 2^128. get_ui returns only the low bits of its number, so a larger v would lose
// its top without notice; callers clamp or compare with kTwo128 before they come here.
CWide FromMpz(const mpz_class& v) {
  const mpz_class high = v >> 64;
  const mpz_class low = v - (high << 64);
  return (static_cast<CWide>(high.get_ui()) << 64) | low.get_ui();
}

// The first value that no longer fits a CWide. The tests compare exact, unrounded results with it
// to predict whether a 128-bit operation must accept or refuse its operands.
const mpz_class kTwo128 = mpz_class(1) << 128;

mpz_class Pow10(std::uint64_t k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return p;
}

// The model: m * 10^-scale rounded half away from zero to `fraction` digits, canonical.
struct CModel {
  // Carries no sign: where a calculation has one, Expect and DecimalText take it as a separate
  // flag.
  mpz_class magnitude;
  std::uint64_t scale = 0;
};
// Needs m >= 0; on a magnitude, rounding up is rounding away from zero. 995 at scale 3 to 2
// digits: unit 10, quotient 99, remainder 5, so 100 at scale 2, which the zero stripping turns
// into 1 at scale 0. With scale <= fraction nothing is cut and only the zeros at the end go.
CModel Rounded(mpz_class m, std::uint64_t scale, std::uint64_t fraction) {
  if (scale > fraction) {
    const mpz_class unit = Pow10(scale - fraction);
    mpz_class q, r;
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), m.get_mpz_t(), unit.get_mpz_t());
    // Doubling the remainder keeps the comparison in integers; >= sends the exact half up.
    if (2 * r >= unit) ++q;
    m = q;
    scale = fraction;
  }
  // Only zeros behind the comma go: 1500 at scale 3 becomes 15 at scale 1, while 1500 at scale 0
  // stays as it is.
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
  if (m == 0) scale = 0;
  return {m, scale};
}

// Declared ahead because the power test on limbs uses both, while their definitions stand with the
// model of whole calculations further down.
std::uint64_t IntegerDigitsOf(const mpz_class& m, std::uint64_t scale);
CModel Canonical(const mpz_class& m, std::uint64_t scale);

// One notation for all the number types, so that results compare as strings. The comparison is of
// the representation, not just of the value: 10e-1 and 1e-0 differ, so a result that is right but
// not canonical fails too.
std::string Text(const mpz_class& m, std::uint64_t scale) { return m.get_str() + "e-" + std::to_string(scale); }
std::string Text(const CDecimal& v) { return Text(ToMpz(v.magnitude), v.scale); }
std::string Text(const CModel& v) { return Text(v.magnitude, v.scale); }
// Limbs are stored lowest first, so the loop starts at the last one and multiplies up by the limb
// base. The sign is left out; a value without limbs gives 0.
std::string Text(const LargeValue& v) {
  mpz_class m = 0;
  for (std::size_t i = v.m_limbs.size(); i-- > 0;) m = m * DigitKernels::kLimbBase + v.m_limbs[i];
  return Text(m, v.m_nScale);
}

LargeValue ToLarge(const CDecimal& v) {
  LargeValue out;
  ShortArithmetic::ToValue(v, out);
  return out;
}

// Magnitudes of every length up to 2^128 - 1, many of them next to a power of ten or of two.
class COperands {
public:
  explicit COperands(std::uint64_t seed) : m_rng(seed) {}
  // maxDigits steers the length but does not bound it. The powers of two ignore it, 10^k has k + 1
  // digits, and the random digits may get up to five zeros more: with maxDigits 3, 999 can become
  // 99900000. Callers that need a strict bound must check the result themselves.
  CWide Magnitude(unsigned maxDigits = 39) {
    const unsigned digits = Below(maxDigits + 1);
    mpz_class m;
    switch (Below(4)) {
      case 0:  // 10^k - 1, 10^k, 10^k + 1
        m = Pow10(digits) + static_cast<long>(Below(3)) - 1;
        break;
      case 1: {  // 2^k - 1, 2^k, 2^k + 1
        // The shift runs from 0 to 128, so both halves of a CWide and the step between them are
        // reached. 2^128 and 2^128 + 1 come out too large here and are cut back below.
        m = (mpz_class(1) << Below(129)) + static_cast<long>(Below(3)) - 1;
        break;
      }
      default:
        m = 0;
        // Leading digits may be zero, so the number can be shorter than `digits`; with no digits
        // it is 0.
        for (unsigned i = 0; i < digits; ++i) m = m * 10 + Below(10);
        if (Below(3) == 0) m *= Pow10(Below(6));  // zeros at the end
    }
    if (m < 0) m = 0;
    // 39 digits reach beyond 2^128, which is about 3,4 * 10^38. Clamping keeps FromMpz within its
    // range and makes the largest magnitude a frequent operand.
    if (m >= kTwo128) m = kTwo128 - 1;
    return FromMpz(m);
  }
  CDecimal Decimal(unsigned maxDigits = 39) {
    // Canonical, as the evaluation's operands are.
    const CModel c = Rounded(ToMpz(Magnitude(maxDigits)), Below(40), 1000);
    // The scale drawn is at most 39, far below the 1000 digits given to Rounded, so nothing is
    // rounded and only zeros at the end are stripped: 1500 at scale 3 comes out as 15 at scale 1.
    return {FromMpz(c.magnitude), c.scale};
  }
  // Gives 0 to n - 1; n must not be 0.
  unsigned Below(unsigned n) { return static_cast<unsigned>(m_rng() % n); }

private:
  // Every draw moves this state on. A draw added or removed anywhere shifts all later operands, so
  // a seed and case number from an earlier failure then no longer lead to the same case.
  std::mt19937_64 m_rng;
};

// The random tests each add an offset of their own to this seed, so they do not run on the same
// sequence of operands.
std::uint64_t Seed() { return EnvNumber("ZIFFRANT_SEED", 22); }
#ifndef ZIFFRANT_SHORT_ITERATIONS
// Can be set by the build; the environment variable goes before it at run time. The slower tests
// take a part of the number: with 200000 the products run 200000 cases, the powers 50000 and the
// factor chains 1000. Fewer than 200 iterations leave the factor chains without a case.
#define ZIFFRANT_SHORT_ITERATIONS 200000
#endif
std::uint64_t Iterations() { return EnvNumber("ZIFFRANT_ITERATIONS", ZIFFRANT_SHORT_ITERATIONS); }

// The text written from 128 bits is the general text of the same value: sign ("-0" too), comma,
// leading zeros of the fraction, zero whatever its scale; the digits before the comma as the
// general count.
TEST(ShortArithmetic, TextAsTheGeneralText) {
  // The ASSERTs return from this lambda only, not from the test, so after a mismatch the loops go
  // on with the next value.
  auto check = [](const CDecimal& v, bool negative, const std::string& what) {
    // A CDecimal has no sign, and its sign is an argument of AppendText; the general value holds
    // it in a field, which has to be set after the conversion.
    LargeValue general = ToLarge(v);
    general.m_bNegative = negative;
    std::string want = "x", got = "x";  // appended after what is there
    LargeValue::AppendText(general, want);
    const std::uint64_t integerDigits = ShortArithmetic::AppendText(v, negative, got);
    ASSERT_EQ(got, want) << what;
    ASSERT_EQ(integerDigits, LargeValue::IntegerDigits(general)) << what;
  };
  // 2^128 - 1, a number of 39 digits. At scale 39 all its digits stand behind the comma, at 40 and
  // 77 zeros go between the comma and the digits.
  const CWide kMax = ~CWide{0};
  const CWide k36 = FromMpz(Pow10(36));
  // The pairs sit where the writing of digits changes: 10^19 is the largest power of ten in 64
  // bits, 2^64 is the first value that needs the upper half, and 10^36 is the first with 37
  // digits. Others have fewer digits than their scale (1 at scale 1000) or zeros at the end (100
  // at scale 2), which the text must keep.
  const struct {
    CWide magnitude;
    std::uint64_t scale;
  } kCases[] = {
      {0, 0}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {5, 1}, {9, 0}, {10, 0}, {10, 1}, {99, 0}, {100, 2}, {101, 2},
      {123456789, 0}, {123456789, 4}, {123456789, 9}, {123456789, 12}, {1, 1000},
      {k36 - 1, 0}, {k36 - 1, 18}, {k36 - 1, 36}, {k36, 0}, {k36, 36}, {k36 + 1, 37},
      {FromMpz(Pow10(19)) - 1, 0}, {FromMpz(Pow10(19)), 0}, {FromMpz(Pow10(19)) + 1, 19},
      {FromMpz(Pow10(38)), 38}, {kMax, 0}, {kMax, 20}, {kMax, 39}, {kMax, 40}, {kMax, 77},
      {(CWide{1} << 64) - 1, 0}, {CWide{1} << 64, 5},
  };
  for (const auto& c : kCases)
    for (const bool negative : {false, true})
      check({c.magnitude, c.scale}, negative, Text(CDecimal{c.magnitude, c.scale}) + (negative ? " negative" : ""));
  const std::uint64_t seed = Seed();
  COperands gen(seed + 9);
  for (std::uint64_t i = 0, n = Iterations() / 10; i < n; ++i) {
    // Not only canonical values: the text keeps zeros at the end as the general one does.
    const CDecimal v{gen.Magnitude(), gen.Below(gen.Below(4) == 0 ? 80 : 41)};
    const bool negative = gen.Below(2) == 0;
    check(v, negative, "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": " + Text(v));
  }
}

// Works through the neighbours of each power instead of random values, since a wrong digit count
// or a wrong carry shows up exactly there.
TEST(ShortArithmetic, DigitsAndRoundingAtEveryPowerOfTenAndOfTwo) {
  std::vector<mpz_class> edges;
  // 10^38 is the largest power of ten below 2^128.
  for (unsigned k = 0; k <= 38; ++k)
    for (int d = -1; d <= 1; ++d) edges.push_back(Pow10(k) + d);
  for (unsigned k = 0; k <= 128; ++k)
    for (int d = -1; d <= 1; ++d) edges.push_back((mpz_class(1) << k) + d);
  for (const mpz_class& e : edges) {
    // Of the neighbours of 2^128 only 2^128 - 1 fits a CWide; the other two would be cut by
    // FromMpz.
    if (e < 0 || e >= kTwo128) continue;
    const CWide m = FromMpz(e);
    // Zero counts as no digits here, although its text has one.
    EXPECT_EQ(ShortArithmetic::Digits(m), e == 0 ? 0u : e.get_str().size()) << e.get_str();
    // Scale and fraction lie up to 60 apart, so the unit to divide by can exceed 128 bits itself.
    // 2^128 - 1 at scale 38 to 0 digits is 3,4..., giving 3; at scale 39 it is 0,34..., giving 0.
    for (std::uint64_t scale : {0, 1, 5, 19, 20, 38, 39, 40, 60})
      for (std::uint64_t fraction : {0, 1, 2, 18, 19, 37, 50}) {
        EXPECT_EQ(Text(ShortArithmetic::Round({m, scale}, fraction)), Text(Rounded(e, scale, fraction)))
            << e.get_str() << "e-" << scale << " to " << fraction;
        // The general rounding of LargeValue.
        LargeValue v = ToLarge({m, scale});
        // The edge goes in with whatever zeros it has: 10 at scale 1 rounded to 2 digits loses
        // nothing, yet the expected text is the canonical 1e-0.
        LargeValue::Canonicalize(v);
        LargeValue::Round(v, fraction);
        EXPECT_EQ(Text(v), Text(Rounded(e, scale, fraction)));
      }
  }
}

TEST(ShortArithmetic, ProductsAsGmpAndTheGeneralProduct) {
  const std::uint64_t seed = Seed();
  COperands gen(seed);
  for (std::uint64_t i = 0, n = Iterations(); i < n; ++i) {
    const CDecimal a = gen.Decimal(), b = gen.Decimal();
    // Two operands have at most 78 fraction digits together, so the long fractions often leave the
    // product exact, while 0 to 3 digits mostly force a rounding.
    const std::uint64_t fraction = gen.Below(3) == 0 ? gen.Below(80) : gen.Below(4);
    const mpz_class exact = ToMpz(a.magnitude) * ToMpz(b.magnitude);
    CDecimal got;
    const bool done = ShortArithmetic::Multiply(a, b, fraction, got);
    // The unrounded product decides. 2^64 * 2^64 is 2^128 and must be refused, and so must a
    // product that only the rounding would bring back into 128 bits.
    ASSERT_EQ(done, exact < kTwo128) << "seed " << seed << " case " << i << ": " << Text(a) << " * " << Text(b);
    if (!done) continue;
    const CModel want = Rounded(exact, a.scale + b.scale, fraction);
    ASSERT_EQ(Text(got), Text(want)) << "seed " << seed << " case " << i << ": " << Text(a) << " * " << Text(b)
                                     << " to " << fraction;
    // The general product takes no number of fraction digits, so the rounding is a step of its
    // own.
    LargeValue general;
    LargeValue::Multiply(ToLarge(a), ToLarge(b), general);
    LargeValue::Round(general, fraction);
    ASSERT_EQ(Text(got), Text(general));
    ASSERT_EQ(ShortArithmetic::IntegerDigits(got), LargeValue::IntegerDigits(general));
  }
}

TEST(ShortArithmetic, PowersAsGmpAndTheGeneralPower) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 1);
  for (std::uint64_t i = 0, n = Iterations() / 4; i < n; ++i) {
    // Half of the bases are kept short, because a long one leaves 128 bits after very few factors
    // and would mostly test the refusal.
    CDecimal x = gen.Decimal(gen.Below(2) == 0 ? 3 : 39);
    // A zero base is replaced by 1, so this test says nothing about powers of zero. A canonical
    // zero has scale 0, so the replacement is exactly 1.
    if (x.magnitude == 0) x.magnitude = 1;
    // At least 1, so that exponent - 1 below does not wrap around.
    const std::uint64_t exponent = 1 + (gen.Below(2) == 0 ? gen.Below(8) : gen.Below(130));
    const std::uint64_t fraction = gen.Below(2) == 0 ? gen.Below(60) : gen.Below(4);
    mpz_class exact, partial;
    mpz_pow_ui(exact.get_mpz_t(), ToMpz(x.magnitude).get_mpz_t(), exponent);
    // x^(n-1), the last value before the final factor. The capacity of a power is judged by its
    // integer digits, which is why Power has to report them along with the result.
    mpz_pow_ui(partial.get_mpz_t(), ToMpz(x.magnitude).get_mpz_t(), exponent - 1);
    CDecimal got;
    std::uint64_t partialDigits = 0;
    const bool done = ShortArithmetic::Power(x, exponent, fraction, got, partialDigits);
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": " + Text(x) + " ^ " +
                             std::to_string(exponent) + " to " + std::to_string(fraction);
    ASSERT_EQ(done, exact < kTwo128) << what;
    if (!done) continue;
    ASSERT_EQ(Text(got), Text(Rounded(exact, exponent * x.scale, fraction))) << what;
    // The partial power fits a CWide because the base is at least 1 and the full power has just
    // been found below 2^128. For exponent 1 it is 1, with one integer digit.
    const LargeValue partialValue = ToLarge({FromMpz(partial), (exponent - 1) * x.scale});
    ASSERT_EQ(partialDigits, LargeValue::IntegerDigits(partialValue)) << what;
    // The general power, with room in the capacity.
    LargeValue general, e;
    ShortArithmetic::ToValue({exponent, 0}, e);
    // An accepted power is below 2^128 and so has at most 39 digits; a capacity of 1000 keeps the
    // general operation from failing for a reason the short one does not know.
    ASSERT_TRUE(LargeValue::Power(ToLarge(x), e, fraction, 1000, general)) << what;
    ASSERT_EQ(Text(got), Text(general)) << what;
  }
  // Too long at once: an exponent of 2^32 or more.
  CDecimal out;
  std::uint64_t partialDigits = 0;
  // The exponent alone decides here: 1 to any power would fit. One less is accepted below, where
  // 0,1 keeps the magnitude 1 while its scale grows to 4294967295, and rounding to 2 digits leaves
  // 0.
  EXPECT_FALSE(ShortArithmetic::Power({1, 0}, std::uint64_t{1} << 32, 2, out, partialDigits));
  EXPECT_TRUE(ShortArithmetic::Power({1, 1}, (std::uint64_t{1} << 32) - 1, 2, out, partialDigits));
  EXPECT_EQ(Text(out), "0e-0");
}

TEST(ShortArithmetic, PowersOnLimbsAsGmpAndTheGeneralPower) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 7);
  for (std::uint64_t i = 0, n = Iterations() / 20; i < n; ++i) {
    CDecimal x = gen.Decimal(gen.Below(2) == 0 ? 4 : 12);
    if (x.magnitude == 0) x.magnitude = 1 + gen.Below(9);
    const std::uint64_t exponent = 1 + (gen.Below(2) == 0 ? gen.Below(40) : gen.Below(300));
    LargeValue got;
    got.m_limbs.assign(gen.Below(4), 3);  // memory of an earlier value, reused
    std::uint64_t partialDigits = 0;
    // Digits times exponent is an upper bound of the length of the power, known without computing
    // it: 99^20 counts as 2 * 20 = 40 digits. The base must also stay below the bound for a factor
    // of one pass over the limbs.
    const bool applies = x.magnitude < ShortArithmetic::kFactorLimit &&
                         ShortArithmetic::Digits(x.magnitude) * exponent <= ShortArithmetic::kPowerDigits;
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": " + Text(x) + " ^ " +
                             std::to_string(exponent);
    // Takes no number of fraction digits: the result is the exact power, only in canonical form.
    ASSERT_EQ(ShortArithmetic::PowerOnLimbs(x, exponent, got, partialDigits), applies) << what;
    if (!applies) continue;
    mpz_class exact, partial;
    mpz_pow_ui(exact.get_mpz_t(), ToMpz(x.magnitude).get_mpz_t(), exponent);
    mpz_pow_ui(partial.get_mpz_t(), ToMpz(x.magnitude).get_mpz_t(), exponent - 1);
    ASSERT_EQ(Text(got), Text(Canonical(exact, exponent * x.scale))) << what;
    // Compared with the model's count, as the partial power may be far too long for a CDecimal.
    ASSERT_EQ(partialDigits, IntegerDigitsOf(partial, (exponent - 1) * x.scale)) << what;
    LargeValue general, e;
    ShortArithmetic::ToValue({exponent, 0}, e);
    // With exponent * scale fraction digits the general power has nothing to round, so it must
    // equal the exact one.
    ASSERT_TRUE(LargeValue::Power(ToLarge(x), e, exponent * x.scale, 100000, general)) << what;
    ASSERT_EQ(Text(got), Text(general)) << what;
  }
}

TEST(ShortArithmetic, QuotientsAsGmpAndTheGeneralQuotient) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 2);
  for (std::uint64_t i = 0, n = Iterations(); i < n; ++i) {
    const CDecimal a = gen.Decimal();
    // About half of the divisors are drawn short, since only those below 2^32 are taken by the
    // operation under test.
    CDecimal b = gen.Decimal(gen.Below(2) == 0 ? 10 : 39);
    const std::uint64_t fraction = gen.Below(3) == 0 ? gen.Below(200) : gen.Below(40);
    LargeValue got;
    got.m_limbs.assign(gen.Below(4), 7);  // memory of an earlier value, reused
    // The last condition keeps the power of ten for the numerator from being negative: 1,25 / 0,5
    // to 0 digits would need 10^(1 + 0 - 2) and is refused. The subtraction below relies on it, as
    // the scales are unsigned.
    const bool applies = b.magnitude != 0 && (b.magnitude >> 32) == 0 && a.scale <= b.scale + fraction;
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": " + Text(a) + " / " +
                             Text(b) + " to " + std::to_string(fraction);
    ASSERT_EQ(ShortArithmetic::Quotient(a, b, fraction, got), applies) << what;
    if (!applies) continue;
    mpz_class q, r;
    // The quotient is computed as an integer in units of the last fraction digit. 2 / 3 to 2
    // digits: 200 / 3 is 66 with remainder 2, and 2 * 2 >= 3 makes it 67, so 0,67. The doubled
    // remainder also serves odd divisors, which have no whole half.
    const mpz_class num = ToMpz(a.magnitude) * Pow10(b.scale + fraction - a.scale), den = ToMpz(b.magnitude);
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    if (2 * r >= den) ++q;
    // Already rounded: the call only strips zeros at the end.
    ASSERT_EQ(Text(got), Text(Rounded(q, fraction, fraction))) << what;
    LargeValue general;
    LargeValue::Quotient(ToLarge(a), ToLarge(b), fraction, general);
    ASSERT_EQ(Text(got), Text(general)) << what;
  }
}

TEST(ShortArithmetic, OneLimbPassAndLimbsAsGmp) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 3);
  for (std::uint64_t i = 0, n = Iterations() / 4; i < n; ++i) {
    const CDecimal a = gen.Decimal();
    LargeValue v = ToLarge({a.magnitude, 0});
    ASSERT_EQ(Text(v), Text(ToMpz(a.magnitude), 0));
    // A few hundred digits, then factors up to the bound.
    for (unsigned k = gen.Below(40); k-- > 0;) ShortArithmetic::MultiplyInPlace(v.m_limbs, 99999999);
    mpz_class want = 0;
    // Read back from the limbs after the preparing products, so the comparison with GMP concerns
    // the one product that follows.
    for (std::size_t j = v.m_limbs.size(); j-- > 0;) want = want * DigitKernels::kLimbBase + v.m_limbs[j];
    // The remainder is at most kFactorLimit - 2, so the factor runs from 1 to kFactorLimit - 1 and
    // is never 0. One case in four takes the largest factor, where the carries are greatest.
    std::uint64_t f = 1 + static_cast<std::uint64_t>(gen.Magnitude(11) % (ShortArithmetic::kFactorLimit - 1));
    if (gen.Below(4) == 0) f = ShortArithmetic::kFactorLimit - 1;
    ShortArithmetic::MultiplyInPlace(v.m_limbs, f);
    want *= static_cast<unsigned long>(f);
    ASSERT_EQ(Text(v), Text(want, 0)) << "seed " << seed << " case " << i << " factor " << f;
    // The highest limb must not be zero, and zero itself has no limbs at all; the digit counts
    // depend on this form.
    ASSERT_TRUE(v.m_limbs.empty() || v.m_limbs.back() != 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Whole calculations.

const std::uint64_t kLimit = CalcLimits::OperandLimit(CalcLimits::kCapacityDefault);

// Pads with zeros to one digit more than the scale, so that a digit always stands before the
// comma: 5 at scale 3 becomes "0005" and then "0,005". The sign is written for zero as well,
// giving "-0".
std::string DecimalText(const mpz_class& m, std::uint64_t scale, bool negative) {
  std::string digits = m.get_str();
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string out = negative ? "-" : "";
  out += digits.substr(0, digits.size() - scale);
  if (scale > 0) out += "," + digits.substr(digits.size() - scale);
  return out;
}

// Never less than 1, because the zero before the comma counts: 12345 at scale 2 has 3 integer
// digits, 5 at scale 2 has 1, and so has 0.
std::uint64_t IntegerDigitsOf(const mpz_class& m, std::uint64_t scale) {
  const std::uint64_t digits = m == 0 ? 0 : m.get_str().size();
  return digits > scale ? digits - scale : 1;
}

struct CExpected {
  std::string value;  // empty: the failure
  // Null means success. Some tests compare this pointer itself with the CalcTexts constants, so it
  // must point to one of them and not to a copy of the text.
  const char* failure = nullptr;
};

// "[-]a op b" by the model: the exact result rounded, its sign the sign in front, the capacity
// of the operation (the operands' integer digits for a product, the result's for a quotient, x^(n-1)
// and x for a power).
CExpected Expect(bool negative, const CModel& a, char op, const CModel& b, std::uint64_t rounding,
                 std::uint64_t limit = kLimit) {
  const std::uint64_t ia = IntegerDigitsOf(a.magnitude, a.scale);
  // An operand's text longer than the limit is refused first.
  auto textLength = [](const CModel& v) { return IntegerDigitsOf(v.magnitude, v.scale) + (v.scale > 0 ? v.scale + 1 : 0); };
  // Comes before the operation is looked at, so an operand that is too long gives the overflow
  // even if the divisor is zero. The comma counts as a character: 12,5 has length 4.
  if (textLength(a) > limit || textLength(b) > limit) return {"", CalcTexts::kOverflow};
  CModel r;
  switch (op) {
    case '*':
      // The sum of the operands' digits is judged, not the product. 36 nines times 10 has 37
      // digits, yet 36 + 2 = 38 exceeds a limit of 37.
      if (ia + IntegerDigitsOf(b.magnitude, b.scale) > limit) return {"", CalcTexts::kOverflow};
      r = Rounded(a.magnitude * b.magnitude, a.scale + b.scale, rounding);
      break;
    case '/': {
      if (b.magnitude == 0) return {"", CalcTexts::kDivisionByZero};
      // Both scales are moved across as factors, so no power of ten is negative. 1,5 / 0,5 to 0
      // digits is 15 * 10 over 5 * 10, which is 3.
      const mpz_class num = a.magnitude * Pow10(b.scale + rounding), den = b.magnitude * Pow10(a.scale);
      mpz_class q, rem;
      mpz_fdiv_qr(q.get_mpz_t(), rem.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
      if (2 * rem >= den) ++q;
      r = Rounded(q, rounding, rounding);
      // Judged after the rounding, so a carry into a new integer digit counts.
      if (IntegerDigitsOf(r.magnitude, r.scale) > limit) return {"", CalcTexts::kOverflow};
      break;
    }
    default: {
      // The exponent's fraction is cut off, not rounded: 3,5 is held as 35 at scale 1 and gives 3.
      const mpz_class whole = b.magnitude / Pow10(b.scale);
      const unsigned long n = whole.get_ui();
      // The exponent is tested before the base, so 0^0 is 1. Powers of 1 and 0 end here and skip
      // the capacity check.
      if (n == 0 || (a.magnitude == 1 && a.scale == 0)) {
        r = {1, 0};
      } else if (a.magnitude == 0) {
        r = {0, 0};
      } else {
        mpz_class partial, exact;
        mpz_pow_ui(partial.get_mpz_t(), a.magnitude.get_mpz_t(), n - 1);
        // 10^36 at limit 37: 10^35 has 36 digits and the base 2, together 38, so it overflows
        // although the result has only 37 digits. At limit 38 it passes.
        if (IntegerDigitsOf(partial, (n - 1) * a.scale) + ia > limit) return {"", CalcTexts::kOverflow};
        exact = partial * a.magnitude;
        r = Rounded(exact, n * a.scale, rounding);
      }
    }
  }
  // The sign never enters the computation: "-2^2" is -(2^2) = -4, and a zero result keeps it as
  // "-0".
  return {DecimalText(r.magnitude, r.scale, negative), nullptr};
}

// Rounding to the number's own scale cuts no digit, so only the zeros at the end of the fraction
// go.
CModel Canonical(const mpz_class& m, std::uint64_t scale) { return Rounded(m, scale, scale); }

// Numbers of up to 36 digits with up to `fraction` fraction digits, many at the edges.
std::string NumberText(COperands& gen, std::uint64_t maxFraction, CModel& value) {
  // Never more than 36 digits, the length up to which operands count as short.
  const unsigned digits = 1 + gen.Below(gen.Below(3) == 0 ? 36 : 12);
  std::string text;
  const unsigned shape = gen.Below(4);
  for (unsigned i = 0; i < digits; ++i)
    text += shape == 0 ? '9' : shape == 1 && i > 0 ? '0' : static_cast<char>('0' + gen.Below(10));
  // May equal the number of digits; the comma then comes first, as in ",25".
  const std::uint64_t fraction = std::min<std::uint64_t>(gen.Below(static_cast<unsigned>(maxFraction) + 1), digits);
  // The base has to be given: without it GMP reads a leading 0 as the mark of an octal number.
  const mpz_class m(text, 10);
  // The value is canonical while the text keeps its zeros: "0050" goes with 50. Whoever checks a
  // length limit must use the text.
  value = Canonical(m, fraction);
  if (fraction > 0) text.insert(text.size() - fraction, ",");
  return text;
}

TEST(ShortCalculation, SingleOperationsAsTheGmpModel) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 4);
  static const char kOps[] = "*/^";
  for (std::uint64_t i = 0, n = Iterations() / 20; i < n; ++i) {
    // The rounding as the calculation takes it: at most the capacity.
    const unsigned rounding = std::min<unsigned>(gen.Below(3) == 0 ? gen.Below(60) : gen.Below(5), CalcLimits::kCapacityDefault);
    const char op = kOps[gen.Below(3)];
    CModel a, b;
    std::string left = NumberText(gen, std::min(rounding, 36u), a);
    std::string right = NumberText(gen, std::min(rounding, 36u), b);
    if (op == '^') {
      // Exponents up to a few hundred; every fraction digit of it is ignored.
      const unsigned e = gen.Below(3) == 0 ? gen.Below(300) : gen.Below(12);
      // The fraction must have no effect on the result: 12 and 12,5 are the same exponent.
      right = std::to_string(e) + (gen.Below(4) == 0 ? ",5" : "");
      // A text longer than that of e alone shows that ",5" was added; the value is then e * 10 + 5
      // at scale 1, so 12,5 is held as 125.
      b = Canonical(mpz_class(e) * (right.size() > std::to_string(e).size() ? 10 : 1) +
                        (right.size() > std::to_string(e).size() ? 5 : 0),
                    right.size() > std::to_string(e).size() ? 1 : 0);
      // Without fraction digits in the rounding, the exponent goes back to a whole number, in the
      // text and in the model alike.
      if (rounding == 0 && b.scale > 0) {
        right = std::to_string(e);
        b = Canonical(mpz_class(e), 0);
      }
    } else if (op == '/' && gen.Below(8) == 0) {
      // A random divisor is rarely zero, so the division by zero is brought in on purpose.
      right = "0";
      b = {0, 0};
    }
    const bool negative = gen.Below(2) == 0;
    // A bracket that reads "-0" carries no sign; a typed "-" in front of the text does.
    const std::string text = (negative ? "-" : "") + left + op + right;
    const CExpected want = Expect(negative, a, op, b, rounding);
    const CCalcOutcome got = Calc(text, rounding);
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": «" + text +
                             "» rounding " + std::to_string(rounding);
    if (want.failure != nullptr) {
      ASSERT_FALSE(got.Succeeded()) << what << " gave " << got.m_strValue;
      ASSERT_EQ(got.m_strMessage, want.failure) << what;
    } else {
      ASSERT_TRUE(got.Succeeded()) << what << ": " << got.m_strMessage;
      ASSERT_EQ(got.m_strValue, want.value) << what;
      ASSERT_EQ(got.m_nOperations, 1u) << what;
      // The digit counts of the result, as its text shows them.
      const std::string digits = want.value.substr(want.value[0] == '-' ? 1 : 0);
      const std::size_t comma = digits.find(',');
      ASSERT_EQ(got.m_nIntDigits, comma == std::string::npos ? digits.size() : comma) << what;
      ASSERT_EQ(got.m_nFracDigits, comma == std::string::npos ? 0 : digits.size() - comma - 1) << what;
    }
  }
}

// Final results of short calculations, written from their 128 bits: signs, "-0", zero, values
// with and without a fraction, rounded away, at 36 digits and at 2^128; with the digit counts
// their text shows.
TEST(ShortCalculation, FinalResultsAtSignsZerosAndEdges) {
  // -0,125 + 0,12 is -0,005, an exact half that goes away from zero to -0,01; 0,995 carries
  // through all its digits to 1; 0,5^10 is 0,0009765625 and vanishes at 2 digits.
  // 18446744073709551616 is 2^64, so its square is 2^128, the first result that no longer fits.
  const struct {
    std::uint32_t rounding;
    const char* text;
    const char* value;
  } kCases[] = {
      {2, "-5*0", "-0"},
      {2, "0*5", "0"},
      {2, "2-2", "0"},
      {2, "-(1-3)*2", "4"},
      {2, "0,004*1", "0"},
      {2, "-0,004*1", "-0"},
      {2, "0,005*1", "0,01"},
      {2, "-0,005*1", "-0,01"},
      {2, "0,995*1", "1"},
      {2, "-0,125+0,12", "-0,01"},
      {2, "0,5^10", "0"},
      {2, "1,5^2", "2,25"},
      {50, "0,5^10", "0,0009765625"},
      {50, "12345*67891", "838114395"},
      {50, "-12345*67891", "-838114395"},
      {50, "999999999999999999*1000000000000000000", "999999999999999999000000000000000000"},
      {50, "999999999999999999999999999999999999+1", "1000000000000000000000000000000000000"},
      {50, "-999999999999999999999999999999999999-0", "-999999999999999999999999999999999999"},
      {50, "0,0001*0,0001", "0,00000001"},
      {50, "1,25*2", "2,5"},
      {50, "-2^2", "-4"},
      {50, "(-2)^3", "-8"},
      {50, "1-1,5", "-0,5"},
      {50, "0,1+0,2", "0,3"},
      {50, "100*0,01", "1"},
      {50, "-0,5*0,00001", "-0,000005"},
      {50, "0,000000000000000001*0,000000000000000001", "0,000000000000000000000000000000000001"},
      {50, "18446744073709551616*18446744073709551616", "340282366920938463463374607431768211456"},
      {50, "-0-0", "-0"},
      {50, "-(5-5)", "-0"},
      // A 37-digit product on 128 bits then changed in place by a short term or factor.
      {50, "99999999999999999999*99999999999999999+1", "9999999999999999899900000000000000002"},
      {50, "99999999999999999999*99999999999999999*3", "29999999999999999699700000000000000003"},
      {50, "-99999999999999999999*99999999999999999-1", "-9999999999999999899900000000000000002"},
  };
  for (const auto& c : kCases) {
    const CCalcOutcome got = Calc(c.text, c.rounding);
    const std::string what = std::string("«") + c.text + "» rounding " + std::to_string(c.rounding);
    ASSERT_TRUE(got.Succeeded()) << what << ": " << got.m_strMessage;
    EXPECT_EQ(got.m_strValue, c.value) << what;
    const std::string value = c.value;
    const std::string digits = value.substr(value[0] == '-' ? 1 : 0);
    const std::size_t comma = digits.find(',');
    EXPECT_EQ(got.m_nIntDigits, comma == std::string::npos ? digits.size() : comma) << what;
    EXPECT_EQ(got.m_nFracDigits, comma == std::string::npos ? 0 : digits.size() - comma - 1) << what;
  }
}

// The evaluation at limits just above the short operands' 36 digits, where the capacity of a
// product, a quotient or a power of short operands is reached on 128 bits, and below them, where
// an operand's text may pass the limit.
TEST(ShortCalculation, SingleOperationsAtSmallLimitsAsTheGmpModel) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 6);
  static const char kOps[] = "*/^";
  // Taken in turn, so each limit gets a tenth of the cases whatever the seed.
  static const std::uint64_t kLimits[] = {37, 38, 39, 40, 41, 45, 60, 12, 20, 36};
  for (std::uint64_t i = 0, n = Iterations() / 20; i < n; ++i) {
    const std::uint64_t limit = kLimits[i % std::size(kLimits)];
    const unsigned rounding = gen.Below(8);
    const char op = kOps[gen.Below(3)];
    CModel a, b;
    const std::string left = NumberText(gen, std::min(rounding, 3u), a);
    std::string right;
    if (op == '^') {
      right = std::to_string(1 + gen.Below(gen.Below(2) == 0 ? 4 : 130));
      b = Canonical(mpz_class(right, 10), 0);
    } else {
      right = NumberText(gen, std::min(rounding, 3u), b);
    }
    const std::string text = left + op + right;
    // The typed text counts, leading zeros and all (the model's values are canonical).
    const CExpected want = left.size() > limit || right.size() > limit ? CExpected{"", CalcTexts::kOverflow}
                                                                        : Expect(false, a, op, b, rounding, limit);
    CEvaluationMemory memory;
    // Run directly on the evaluation, because the limit is an argument here; the tests that go
    // through Calc work at the default one. Failures therefore come as a CFailure and not as a
    // message text.
    CEvaluation evaluation(text, rounding, limit, memory);
    std::string got;
    const CFailure failure = evaluation.Run(got);
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(i) + ": «" + text +
                             "» rounding " + std::to_string(rounding) + " limit " + std::to_string(limit);
    if (want.failure == CalcTexts::kOverflow) {
      ASSERT_EQ(failure, CFailure::kOverflow) << what << " gave " << got;
    } else if (want.failure == CalcTexts::kDivisionByZero) {
      ASSERT_EQ(failure, CFailure::kDivisionByZero) << what;
    } else {
      ASSERT_EQ(failure, CFailure::kNone) << what;
      ASSERT_EQ(got, want.value) << what;
    }
  }
}

// A number text as the model's value.
CModel ModelOf(const std::string& text) {
  // "1844674407370955161,5" becomes 18446744073709551615 at scale 1, which is 2^64 - 1 as a
  // magnitude.
  std::string digits = text;
  const std::size_t comma = digits.find(',');
  const std::uint64_t scale = comma == std::string::npos ? 0 : digits.size() - comma - 1;
  if (comma != std::string::npos) digits.erase(comma, 1);
  return Canonical(mpz_class(digits, 10), scale);
}

// Operations whose operands, result or partial power stand at the edge of the 128 bits and of
// the limit: each at every limit from 37 to 41, the expected outcome from the model.
TEST(ShortCalculation, EdgesOfTheLimitAsTheGmpModel) {
  // Mostly neighbours on two sides of an edge: (2^64 - 1)^2 fits 128 bits and (2^64)^2 does not;
  // 3^80 is about 1,5 * 10^38 and fits, 3^81 is about 4,4 * 10^38 and does not; 4294967295 is the
  // last divisor below 2^32.
  static const char* const kTexts[] = {
      "18446744073709551615^2", "18446744073709551616^2", "10000000000000000000^2", "9999999999999999999^2",
      "1000000000000^3",        "999999999999^3",         "2^127",                  "2^128",
      "2^126",                  "3^80",                   "3^81",                   "10^38",
      "10^37",                  "10^36",                  "0,5^60",                 "0,1^40",
      "1844674407370955161,5^2",
      "99999999999999999999*999999999999999999", "18446744073709551615*18446744073709551615",
      "100000000000000000000*1000000000000000000", "999999999999999999999999999999999999*1",
      "999999999999999999999999999999999999*10", "999999999999999999999999999999999999*0,1",
      "999999999999999999999999999999999999/0,001", "999999999999999999999999999999999999/0,01",
      "999999999999999999999999999999999999/0,1", "123456789012345678901234567890123456/3",
      "1/4294967295", "1/4294967296", "4294967295/4294967295", "5/0", "0^0", "0^5", "1^999",
      "0,5*0,5", "0,05*0,1", "9,5*0,1", "0,15*0,1",
      // Beyond 128 bits, on limbs.
      "99^20", "99^19", "1000000^7", "10000000^6", "1,05^30", "0,99^50", "99999999999^23", "2^850", "2^851",
      "1,1^240",
  };
  for (const char* t : kTexts) {
    const std::string text = t;
    // Each text holds a single operator and no sign, so the first one found separates the
    // operands.
    const std::size_t at = text.find_first_of("*/^", 1);
    const CModel a = ModelOf(text.substr(0, at)), b = ModelOf(text.substr(at + 1));
    for (std::uint64_t limit = 37; limit <= 41; ++limit)
      for (unsigned rounding : {0u, 1u, 3u, 50u}) {
        const CExpected want = Expect(false, a, text[at], b, rounding, limit);
        CEvaluationMemory memory;
        CEvaluation evaluation(text, rounding, limit, memory);
        std::string got;
        const CFailure failure = evaluation.Run(got);
        const std::string what = "«" + text + "» rounding " + std::to_string(rounding) + " limit " + std::to_string(limit);
        if (want.failure == CalcTexts::kOverflow) {
          EXPECT_EQ(failure, CFailure::kOverflow) << what << " gave " << got;
        } else if (want.failure == CalcTexts::kDivisionByZero) {
          EXPECT_EQ(failure, CFailure::kDivisionByZero) << what;
        } else {
          EXPECT_EQ(failure, CFailure::kNone) << what;
          EXPECT_EQ(got, want.value) << what;
        }
      }
  }
}

// Products of a value near the limit and short factors: the factors taken in one pass give
// what one product at a time gives, and an overflow on the way is the one reported, before a
// division by zero that follows.
TEST(ShortCalculation, FactorChainsAtTheCapacityAsOneProductAtATime) {
  const std::uint64_t seed = Seed();
  COperands gen(seed + 5);
  for (std::uint64_t i = 0, n = Iterations() / 200; i < n; ++i) {
    const unsigned rounding = gen.Below(6);
    // Either within 40 digits of the limit, from kLimit - 39 to kLimit, or short with 1 to 60
    // digits.
    std::string text(1 + (gen.Below(2) == 0 ? kLimit - 1 - gen.Below(40) : gen.Below(60)), '0');
    for (char& c : text) c = static_cast<char>('0' + gen.Below(10));
    // A first digit other than 0 makes the length of the text the number of integer digits.
    text[0] = static_cast<char>('1' + gen.Below(9));
    std::uint64_t scale = 0;
    if (gen.Below(3) == 0 && rounding > 0 && text.size() > 1) {
      // A fraction within the rounding, written by the first operation: "x/1"; the typed text
      // with its comma within the limit.
      if (text.size() >= kLimit) text.erase(0, 1);
      // At most one less than the number of digits, so that a digit remains before the comma.
      scale = 1 + gen.Below(std::min<unsigned>(rounding, static_cast<unsigned>(text.size()) - 1));
    }
    const mpz_class value(text, 10);
    if (scale > 0) text.insert(text.size() - scale, ",");
    const bool negative = gen.Below(2) == 0;
    std::string expression = (negative ? "-" : "") + text + "/1";
    CModel running = Canonical(value, scale);
    CExpected want{"", nullptr};
    // "x/1" needs the quotient's integer digits within the limit.
    if (IntegerDigitsOf(running.magnitude, running.scale) > kLimit) want.failure = CalcTexts::kOverflow;
    // The leading "/1" is the first operation.
    std::uint64_t operations = 1;
    for (unsigned k = 1 + gen.Below(12); k-- > 0;) {
      CModel f;
      std::string factor;
      const unsigned shape = gen.Below(6);
      if (shape == 0) {
        factor = "0";
        f = {0, 0};
      } else if (shape == 1) {
        factor = "99999999999";
        f = {mpz_class(factor, 10), 0};
      } else {
        factor = NumberText(gen, shape == 2 ? 2 : 0, f);
      }
      const char op = gen.Below(10) == 0 ? '/' : '*';
      // Goes into the expression even after the model has failed, so that a later "/0" stands
      // behind an overflow and must not replace it as the reported failure.
      expression += op + factor;
      if (want.failure != nullptr) continue;
      const CExpected step = Expect(negative, running, op, f, rounding);
      if (step.failure != nullptr) {
        want.failure = step.failure;
        continue;
      }
      ++operations;
      // The next operand is the result as the calculation holds it.
      std::string digits = step.value.substr(negative ? 1 : 0);
      const std::size_t comma = digits.find(',');
      const std::uint64_t s = comma == std::string::npos ? 0 : digits.size() - comma - 1;
      if (comma != std::string::npos) digits.erase(comma, 1);
      // Each step starts from the rounded result of the one before, so one exact product of all
      // factors would be wrong. With rounding 0, 1 * 0,5 * 0,5 gives 1 and again 1, where the
      // exact 0,25 would give 0.
      running = Canonical(mpz_class(digits, 10), s);
    }
    if (want.failure == nullptr) want.value = DecimalText(running.magnitude, running.scale, negative);
    const CCalcOutcome got = Calc(expression, rounding);
    const std::string what =
        "seed " + std::to_string(seed) + " case " + std::to_string(i) + " rounding " + std::to_string(rounding);
    if (want.failure != nullptr) {
      ASSERT_FALSE(got.Succeeded()) << what;
      ASSERT_EQ(got.m_strMessage, want.failure) << what;
    } else {
      ASSERT_TRUE(got.Succeeded()) << what << ": " << got.m_strMessage;
      ASSERT_EQ(got.m_strValue, want.value) << what;
      // Factors taken together in one pass still count as one operation each.
      ASSERT_EQ(got.m_nOperations, operations) << what;
    }
  }
}

}  // namespace
