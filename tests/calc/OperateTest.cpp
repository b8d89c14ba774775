// The signed operation: the sign table, division, rounding, digit counts and progress.
#include <string>
#include <vector>

#include "calc/CalcTexts.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/DialogFixture.h"

namespace {

struct COperateCase {
  UINT rounding;
  const char* text;
  const char* result;
  UINT intLen;
  UINT fracLen;
};
std::ostream& operator<<(std::ostream& os, const COperateCase& c) { return os << c.text << " @" << c.rounding; }

class COperateTest : public ::testing::TestWithParam<COperateCase> {};

// One operation "[+][-]A op B" as an expression of its own; a "+" in front is no sign.
std::string Expression(const char* text) { return text[0] == '+' ? text + 1 : text; }
std::string Value(const char* text, std::uint32_t rounding = 50) { return Calc(Expression(text), rounding).m_strValue; }

TEST_P(COperateTest, ResultAndDigitCounts) {
  const COperateCase& c = GetParam();
  const CCalcOutcome outcome = Calc(Expression(c.text), c.rounding);
  EXPECT_EQ(outcome.m_strValue, c.result);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.m_nOperations, 1u);
  EXPECT_EQ(outcome.m_nIntDigits, c.intLen);
  EXPECT_EQ(outcome.m_nFracDigits, c.fracLen);
}

const std::string kThirds(50, '3');
const COperateCase kCases[] = {
    // The sign table.
    {50, "2+3", "5", 1, 0},
    {50, "-2+3", "1", 1, 0},
    {50, "-3+2", "-1", 1, 0},
    {50, "2-3", "-1", 1, 0},
    {50, "-2-3", "-5", 1, 0},
    {50, "-2*3", "-6", 1, 0},
    {50, "+5*2", "10", 2, 0},
    {50, "+-5*2", "-10", 2, 0},
    {50, "-2^2", "-4", 1, 0},
    {50, "-2^3", "-8", 1, 0},
    {50, "2^0,5", "1", 1, 0},
    {50, "-5*0", "-0", 1, 0},
    {50, "-0-0", "-0", 1, 0},
    // Equal magnitudes cancel to a zero without a sign, on the short and the long path.
    {50, "5-5", "0", 1, 0},
    {50, "-5+5", "0", 1, 0},
    {50, "1234567890123456789012345678901234567890-1234567890123456789012345678901234567890", "0", 1, 0},
    {50, "-1234567890123456789012345678901234567890+1234567890123456789012345678901234567890", "0", 1, 0},
    {50, "%5+3", "8", 1, 0},
    {50, "1+1,2,", "2,2", 1, 1},  // a second comma, possible only at the end, is dropped
    // Division: exact quotient, rounded like every result.
    {50, "1/4", "0,25", 1, 2},
    {50, "-1/4", "-0,25", 1, 2},
    {50, "3/4", "0,75", 1, 2},
    {50, "100/2,5", "40", 2, 0},
    {50, "0,5/0,25", "2", 1, 0},
    {50, "-7/2", "-3,5", 1, 1},
    {5, "2/3", "0,66667", 1, 5},
    {3, "1/7", "0,143", 1, 3},
    {3, "22/7", "3,143", 1, 3},
    {3, "123456789/7", "17636684,143", 8, 3},
    {2, "1000000/3", "333333,33", 6, 2},
    {2, "-1000000/3", "-333333,33", 6, 2},
    {1, "0,05/1", "0,1", 1, 1},
    {0, "7/2", "4", 1, 0},
    {0, "-7/2", "-4", 1, 0},
    // Rounding half away from zero.
    {2, "1,005+0", "1,01", 1, 2},
    {2, "1,004+0", "1", 1, 0},
    {2, "0,999+0", "1", 1, 0},
    {2, "-1,005+0", "-1,01", 1, 2},
    {1, "1,25-1", "0,3", 1, 1},
    {1, "-1,25-1", "-2,3", 1, 1},
    {1, "2,5*2,5", "6,3", 1, 1},
    {1, "-2,5*2,5", "-6,3", 1, 1},
    {1, "-9,96*1", "-10", 2, 0},
    {0, "2,5+0", "3", 1, 0},
    {0, "-2,4+0", "-2", 1, 0},
    {0, "0,5*1", "1", 1, 0},
    {50, "-12,5+0", "-12,5", 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, COperateTest, ::testing::ValuesIn(kCases));

TEST(COperationTest, DivisionWithTheDefaultRoundingIsExact) {
  EXPECT_EQ(Value("1/3"), "0," + kThirds);
  EXPECT_EQ(Value("2/3"), "0," + std::string(49, '6') + "7");
  EXPECT_EQ(Value("10/3"), "3," + kThirds);
  EXPECT_EQ(Value("1000000/3"), "333333," + kThirds);
}

TEST(COperationTest, DivisionByZeroFails) {
  for (const char* text : {"7/0", "7/0,00", "-1/00,000"}) {
    const CCalcOutcome outcome = Calc(text);
    EXPECT_EQ(outcome.m_failure, CCalcFailure::kDivisionByZero) << text;
    EXPECT_EQ(outcome.m_strMessage, CalcTexts::kDivisionByZero);
    EXPECT_EQ(outcome.m_strValue, "");
    EXPECT_EQ(outcome.m_strFull, "");
  }
}

// The display's digit counts stay where they were, and the bar goes back to 0.
TEST_F(CDialogTest, DivisionByZeroLeavesTheDisplays) {
  Calculate("1234567/0,25");
  for (const char* text : {"7/0", "7/0,00", "-1/00,000"}) EXPECT_FALSE(Calculate(text));
  EXPECT_EQ(m_messages.Count(CalcTexts::kDivisionByZero), 3);
  EXPECT_EQ(m_dlg->m_nResultIntLen, 7u);
  EXPECT_EQ(m_dlg->m_nResultFracLen, 0u);
  EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), 0);
}

// The observer sees the bar's positions and may stop the calculation between operations.
TEST(COperationTest, ObserverSeesProgressAndStops) {
  struct CObserver : CCalcObserver {
    std::vector<int> positions;
    std::size_t stopAfter = 0;  // 0: never
    void OnProgress(int position) override { positions.push_back(position); }
    bool IsCancelled() const override { return stopAfter != 0 && positions.size() >= stopAfter; }
  } observer;
  const CCalcOutcome whole = Calculate("1+1+1+1", CCalcSettings(), &observer);
  EXPECT_EQ(whole.m_strValue, "4");
  EXPECT_EQ(observer.positions, (std::vector<int>{33, 66, 99}));
  observer.positions.clear();
  // Beyond 100 operators each position is reported once, however many operations reach it.
  std::string chain = "1";
  for (int i = 0; i < 250; ++i) chain += "+1";
  EXPECT_EQ(Calculate(chain, CCalcSettings(), &observer).m_strValue, "251");
  std::vector<int> percents;
  for (int p = 1; p <= 100; ++p) percents.push_back(p);
  EXPECT_EQ(observer.positions, percents);
  observer.positions.clear();
  observer.stopAfter = 2;
  const CCalcOutcome stopped = Calculate("2/3*3^40+1", CCalcSettings(), &observer);
  EXPECT_EQ(stopped.m_failure, CCalcFailure::kCancelled);
  EXPECT_EQ(stopped.m_strMessage, "");
  EXPECT_EQ(stopped.m_strValue, "");
  EXPECT_EQ(observer.positions, (std::vector<int>{25, 50}));
}

TEST(COperationTest, RoundingBeyondTheFractionCapacityIsLimitedToIt) {
  EXPECT_EQ(Value("1/8", 4000000000u), "0,125");
  EXPECT_EQ(Value("1,5*1,5", 4000000000u), "2,25");
  const CCalcOutcome third = Calc("1/3", 4000000000u);
  EXPECT_EQ(third.m_strValue.size(), 2u + Capacity::kDigits);
  EXPECT_EQ(third.m_nFracDigits, static_cast<std::uint64_t>(Capacity::kDigits));
}

TEST(COperationTest, LongResultsHaveTheirTrueDigitCounts) {
  // A sum with one more integer digit than an operand may have.
  const std::string nines(Capacity::kOperandLimit, '9');
  const CCalcOutcome sum = Calc(nines + "+1");
  EXPECT_EQ(sum.m_strValue.size(), Capacity::kOperandLimit + 1u);
  EXPECT_EQ(sum.m_nIntDigits, Capacity::kOperandLimit + 1u);
  EXPECT_EQ(sum.m_nFracDigits, 0u);
  const CCalcOutcome difference = Calc("-" + nines + "-0");
  EXPECT_EQ(difference.m_strValue, "-" + nines);
  EXPECT_EQ(difference.m_nIntDigits, static_cast<std::uint64_t>(Capacity::kOperandLimit));
}

}  // namespace

#include <gmpxx.h>

#include <random>

#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/calc/RandomExpressions.h"

namespace {

// The exact quotient against GMP: random magnitudes of up to a few thousand digits, random
// fraction lengths and roundings.
TEST(CQuotientKernelTest, RoundedHalfAwayFromZeroLikeGmp) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 5));
  auto digits = [&rng](int n, bool leadingZeros) {
    std::string d;
    for (int i = 0; i < n; ++i) d.push_back(static_cast<char>('0' + rng() % 10));
    if (!leadingZeros && !d.empty() && d[0] == '0') d[0] = '1';
    return d;
  };
  for (int i = 0; i < 3000; ++i) {
    const int big = i % 100 == 0 ? 4000 : 60;
    std::string a = digits(1 + static_cast<int>(rng() % big), rng() % 4 == 0);
    std::string b = digits(1 + static_cast<int>(rng() % big), rng() % 4 == 0);
    if (i % 7 == 0) {
      // Nines at the top of the divisor (and of the dividend): the estimate of each quotient
      // limb is then most often one too large.
      for (size_t k = 0; k < b.size() && k < 30; ++k) b[k] = '9';
      for (size_t k = 0; k < a.size() && k < static_cast<size_t>(20 * (i % 3)); ++k) a[k] = '9';
    }
    if (b.find_first_not_of('0') == std::string::npos) b.back() = '7';
    const std::uint32_t fa = static_cast<std::uint32_t>(rng() % (a.size() + 1));
    const std::uint32_t fb = static_cast<std::uint32_t>(rng() % (b.size() + 1));
    const std::uint32_t rounding = static_cast<std::uint32_t>(rng() % 60);
    LargeValue x, y, q;
    LargeValue::FromDigits(a.data(), a.size(), fa, x);
    LargeValue::FromDigits(b.data(), b.size(), fb, y);
    LargeValue::Quotient(x, y, rounding, q);
    ASSERT_LE(q.m_nScale, rounding);
    std::string text;
    LargeValue::AppendText(q, text);
    // The quotient's digits on the scale of the rounding, as a whole number.
    const size_t comma = text.find(',');
    std::string whole = text;
    if (comma != std::string::npos) whole.erase(comma, 1);
    whole.append(rounding - q.m_nScale, '0');
    // round(A / 10^fa / (B / 10^fb) * 10^r) = floor((2 A 10^(fb + r) + B 10^fa) / (2 B 10^fa))
    mpz_class A(a, 10), B(b, 10), p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, fb + rounding);
    mpz_class num = A * p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, fa);
    mpz_class den = B * p;
    mpz_class expected = (2 * num + den) / (2 * den);
    ASSERT_EQ(mpz_class(whole, 10), expected) << a << " / " << b << " fa " << fa << " fb " << fb << " r " << rounding;
    // The canonical text: no zero in front of the integer digits, none at the end of a fraction.
    ASSERT_TRUE(text == "0" || text[0] != '0' || comma == 1) << text;
    ASSERT_TRUE(comma == std::string::npos || text.back() != '0') << text;
  }
}

// Number texts in and out: digits with a comma at every place across the limb boundaries, read
// word-wise, give what the same text read with a skipped "%" in it gives, and print as the
// canonical text made by hand (no zero in front of the integer digits, none after a fraction).
TEST(CNumberTextTest, ReadAndPrintedAtEveryLimbBoundary) {
  std::mt19937_64 rng(2024);
  for (std::size_t whole = 0; whole <= 40; ++whole) {
    for (std::size_t fraction = 0; fraction <= 40; ++fraction) {
      for (int form = 0; form < 3; ++form) {  // no comma, a comma, a comma at the end
        if (form != 1 && fraction > 0) continue;
        std::string w, f;
        for (std::size_t k = 0; k < whole; ++k) w.push_back(static_cast<char>('0' + rng() % 10));
        for (std::size_t k = 0; k < fraction; ++k) f.push_back(static_cast<char>('0' + rng() % 10));
        if (whole > 2 && rng() % 3 == 0) w[0] = w[1] = '0';
        if (fraction > 2 && rng() % 3 == 0) f[fraction - 1] = '0';
        const std::string text = w + (form == 0 ? "" : ",") + f;
        if (text.empty() || text == ",") continue;
        LargeValue fast, slow;
        LargeValue::CNumberText info, slowInfo;
        LargeValue::FromNumberText(text.data(), text.size(), fast, info);
        const std::string marked = text + "%";
        LargeValue::FromNumberText(marked.data(), marked.size(), slow, slowInfo);
        ASSERT_EQ(fast.m_limbs, slow.m_limbs) << text;
        ASSERT_EQ(fast.m_nScale, slow.m_nScale) << text;
        ASSERT_EQ(info.digits, whole + fraction) << text;
        ASSERT_EQ(info.fraction, fraction) << text;
        ASSERT_EQ(info.comma, form != 0) << text;
        std::string integer = w.substr(std::min(w.find_first_not_of('0'), w.size()));
        std::string decimals = f.substr(0, f.find_last_not_of('0') + 1);
        if (integer.empty()) integer = "0";
        std::string printed;
        LargeValue::AppendText(fast, printed);
        ASSERT_EQ(printed, decimals.empty() ? integer : integer + "," + decimals) << text;
      }
    }
  }
}

// Powers against GMP: the exact value of base^n rounded half away from zero, and the capacity
// decided by the integer digits of base^(n-1) and of the base.
TEST(CPowerTest, ExactValueRoundedLikeGmp) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 9));
  auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto integerDigits = [](const mpz_class& numerator, unsigned long scale) {
    mpz_class p, q;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, scale);
    q = numerator / p;
    return q.get_str().size();  // "0" counts as one digit
  };
  for (int i = 0; i < 4000; ++i) {
    std::string digits;
    const unsigned intCount = pick(4), fracCount = pick(5);
    for (unsigned k = 0; k < intCount + fracCount; ++k) digits.push_back(static_cast<char>('0' + pick(10)));
    if (digits.empty()) digits = "0";
    const unsigned fraction = std::min<unsigned>(fracCount, static_cast<unsigned>(digits.size()));
    const unsigned long n = i % 50 == 0 ? 1000 + pick(11000) : pick(300);
    const unsigned rounding = pick(61);
    LargeValue x, e, out;
    LargeValue::FromDigits(digits.data(), digits.size(), fraction, x);
    // The exponent sometimes with a fraction, which does not count.
    std::string exponent = std::to_string(n) + (i % 3 == 0 ? "7" : "");
    LargeValue::FromDigits(exponent.data(), exponent.size(), i % 3 == 0 ? 1 : 0, e);
    const bool fits = LargeValue::Power(x, e, rounding, Capacity::kOperandLimit, out);
    // Exact: X^n / 10^(f n).
    const mpz_class X(digits, 10);
    mpz_class power, previous;
    mpz_pow_ui(power.get_mpz_t(), X.get_mpz_t(), n);
    // 0, 1 and the power 0 need no multiplication.
    const bool trivial = X == 0 || n == 0 || X == mpz_class(std::string("1") + std::string(fraction, '0'), 10);
    bool overflow = false;
    if (!trivial) {
      mpz_pow_ui(previous.get_mpz_t(), X.get_mpz_t(), n - 1);
      overflow = integerDigits(previous, fraction * (n - 1)) + integerDigits(X, fraction) > Capacity::kOperandLimit;
    }
    const std::string where = digits + " f" + std::to_string(fraction) + " ^" + std::to_string(n) + " r" + std::to_string(rounding);
    ASSERT_EQ(fits, !overflow) << where;
    if (!fits) continue;
    const unsigned long scale = fraction * n;
    mpz_class expected = power;
    if (scale > rounding) {
      mpz_class p;
      mpz_ui_pow_ui(p.get_mpz_t(), 10, scale - rounding);
      expected = (2 * power + p) / (2 * p);
    } else {
      mpz_class p;
      mpz_ui_pow_ui(p.get_mpz_t(), 10, rounding - scale);
      expected = power * p;
    }
    if (n == 0) {
      mpz_ui_pow_ui(expected.get_mpz_t(), 10, rounding);
    }
    std::string text;
    LargeValue::AppendText(out, text);
    const size_t comma = text.find(',');
    std::string whole = text;
    if (comma != std::string::npos) whole.erase(comma, 1);
    whole.append(rounding - out.m_nScale, '0');
    ASSERT_EQ(mpz_class(whole, 10), expected) << where << " gave " << text;
  }
}

// Chains of sums and differences of numbers of up to 40 digits against GMP: the running sum
// on 128 bits and on limbs must agree with the exact value (no rounding: the fractions are
// shorter than the rounding).
TEST(CSumChainTest, ExactLikeGmp) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 21));
  auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  const std::uint32_t rounding = 50;
  auto rational = [](const std::string& text) {
    std::string digits = text;
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    const size_t comma = digits.find(',');
    size_t fraction = 0;
    if (comma != std::string::npos) {
      fraction = digits.size() - comma - 1;
      digits.erase(comma, 1);
    }
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, fraction);
    mpq_class q(mpz_class(digits, 10), scale);
    q.canonicalize();
    return negative ? mpq_class(-q) : q;
  };
  for (int i = 0; i < 2000; ++i) {
    std::string expression = pick(3) == 0 ? "-" : "";
    mpq_class exact = 0;
    const unsigned terms = 1 + pick(30);
    // Short terms, terms near the 36 digits a 128-bit running sum holds, and longer ones.
    static const unsigned kMaxDigits[] = {18, 36, 40};
    const unsigned maxDigits = kMaxDigits[pick(3)];
    for (unsigned t = 0; t < terms; ++t) {
      std::string number;
      const unsigned digits = maxDigits == 36 ? 30 + pick(7) : 1 + pick(maxDigits);
      for (unsigned k = 0; k < digits; ++k) number.push_back(static_cast<char>('0' + pick(10)));
      const unsigned fraction = pick(7) < 3 ? 0 : std::min(digits, pick(7));
      if (fraction > 0) number.insert(number.size() - fraction, ",");
      const bool minus = t == 0 ? expression == "-" : pick(2) == 0;
      if (t > 0) expression += minus ? "-" : "+";
      expression += number;
      exact += minus ? mpq_class(-rational(number)) : rational(number);
    }
    if (terms == 1) expression += "+0";
    const CCalcOutcome outcome = Calc(expression, rounding);
    ASSERT_TRUE(outcome.Succeeded()) << expression;
    const std::string shown = outcome.m_strValue;
    ASSERT_EQ(rational(shown), exact) << expression << " gave " << shown;
    // "-0" only from a negative first operand; otherwise a zero has no sign.
    if (exact == 0 && shown == "-0") {
      ASSERT_EQ(expression[0], '-') << expression;
    }
  }
}

}  // namespace
