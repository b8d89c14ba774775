// The signed operation: the sign table, division, rounding, digit counts and progress.
#include <string>

#include "calc/CalcTexts.h"
#include "number/Capacity.h"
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

class COperateTest : public CDialogTest, public ::testing::WithParamInterface<COperateCase> {};

TEST_P(COperateTest, ResultAndDigitCounts) {
  const COperateCase& c = GetParam();
  m_dlg->m_nRounding = c.rounding;
  EXPECT_EQ(Utf8(m_dlg->Operate(CString(c.text))), c.result);
  EXPECT_FALSE(m_dlg->m_bCalcFailed);
  EXPECT_EQ(m_dlg->m_nResultIntLen, c.intLen);
  EXPECT_EQ(m_dlg->m_nResultFracLen, c.fracLen);
  EXPECT_EQ(m_messages.Total(), 0);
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
    {50, "%5+3", "8", 1, 0},
    {50, "1,2,3+1", "2,23", 1, 2},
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

TEST_F(CDialogTest, DivisionWithTheDefaultRoundingIsExact) {
  EXPECT_EQ(Utf8(m_dlg->Operate("1/3")), "0," + kThirds);
  EXPECT_EQ(Utf8(m_dlg->Operate("2/3")), "0," + std::string(49, '6') + "7");
  EXPECT_EQ(Utf8(m_dlg->Operate("10/3")), "3," + kThirds);
  EXPECT_EQ(Utf8(m_dlg->Operate("1000000/3")), "333333," + kThirds);
}

TEST_F(CDialogTest, DivisionByZeroStopsWithoutCountingOrProgress) {
  m_dlg->m_nResultIntLen = 7;
  m_dlg->m_nResultFracLen = 8;
  m_dlg->m_nProgress = 33;
  m_dlg->m_nProgressStep = 33;
  for (const char* text : {"7/0", "7/0,00", "-1/00,000"}) {
    m_dlg->m_bCalcFailed = false;
    EXPECT_EQ(Utf8(m_dlg->Operate(CString(text))), "0");
    EXPECT_TRUE(m_dlg->m_bCalcFailed);
  }
  EXPECT_EQ(m_messages.Count(CalcTexts::kDivisionByZero), 3);
  EXPECT_EQ(m_dlg->m_nResultIntLen, 7u);
  EXPECT_EQ(m_dlg->m_nResultFracLen, 8u);
  EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), 0);
  EXPECT_EQ(m_dlg->m_nProgress, 33);
}

TEST_F(CDialogTest, ProgressMovesOneStepPerOperation) {
  m_dlg->m_nProgress = 33;
  m_dlg->m_nProgressStep = 33;
  for (int expected : {33, 66, 99}) {
    m_dlg->Operate("1+1");
    EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), expected);
  }
  EXPECT_EQ(m_dlg->m_nProgress, 132);
}

TEST_F(CDialogTest, RoundingBeyondTheFractionCapacityIsLimitedToIt) {
  m_dlg->m_nRounding = 4000000000u;
  EXPECT_EQ(Utf8(m_dlg->Operate("1/8")), "0,125");
  EXPECT_EQ(Utf8(m_dlg->Operate("1,5*1,5")), "2,25");
  const CString third = m_dlg->Operate("1/3");
  EXPECT_EQ(third.GetLength(), 2 + Capacity::kDigits);
  EXPECT_EQ(m_dlg->m_nResultFracLen, static_cast<UINT>(Capacity::kDigits));
  EXPECT_EQ(m_messages.Total(), 0);
}

TEST_F(CDialogTest, LongResultsHaveTheirTrueDigitCounts) {
  // A sum with one more integer digit than an operand may have.
  const std::string nines(Capacity::kOperandLimit, '9');
  EXPECT_EQ(Utf8(m_dlg->Operate(CString((nines + "+1").c_str()))).size(), Capacity::kOperandLimit + 1u);
  EXPECT_EQ(m_dlg->m_nResultIntLen, Capacity::kOperandLimit + 1u);
  EXPECT_EQ(m_dlg->m_nResultFracLen, 0u);
  EXPECT_EQ(Utf8(m_dlg->Operate(CString(("-" + nines + "-0").c_str()))), "-" + nines);
  EXPECT_EQ(m_dlg->m_nResultIntLen, static_cast<UINT>(Capacity::kOperandLimit));
  EXPECT_EQ(m_messages.Total(), 0);
}

}  // namespace

#include <gmpxx.h>

#include <random>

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
  auto dlg = MakeDialog(50, 100000);
  CMessageRecorder messages;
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
    dlg->m_strHistory.Empty();
    dlg->m_ctlInput.UserSetText(CString(expression.c_str()));
    dlg->OnCalculate();
    ASSERT_TRUE(dlg->m_bCalcSucceeded) << expression;
    const std::string shown = Utf8(dlg->m_strInput);
    ASSERT_EQ(rational(shown), exact) << expression << " gave " << shown;
    // "-0" only from a negative first operand; otherwise a zero has no sign.
    if (exact == 0 && shown == "-0") {
      ASSERT_EQ(expression[0], '-') << expression;
    }
  }
}

}  // namespace
