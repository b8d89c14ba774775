// Calculations under settings that only a hand-written settings file can hold, and the cases
// the fuzz targets met on the way: each runs the whole "=" command on a headless main dialog
// and pins what the input box then shows (or the one message and the untouched state).
#include <string>

#include "calc/CalcTexts.h"
#include "number/LargeValue.h"
#include "number/NumberTexts.h"
#include "tests/number/ReferenceValue.h"
#include "platform/core/Clipboard.h"
#include "res/resource.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace Reliability {
namespace {

struct CalcCase {
  const char* name;
  unsigned rounding;
  unsigned visible;
  std::string input;
  std::string shown;    // what the input box shows afterwards
  const char* message;  // the one message (UTF-8), or nullptr
  friend void PrintTo(const CalcCase& c, std::ostream* os) { *os << c.name; }
};

class CalculationEdge : public ReliabilityTest, public ::testing::WithParamInterface<CalcCase> {};

TEST_P(CalculationEdge, ShowsTheResultOrRefusesCleanly) {
  const CalcCase& c = GetParam();
  auto dlg = StartMain();
  dlg->m_bSettingsLoaded = false;
  dlg->m_nRounding = c.rounding;
  dlg->m_nVisibleDigits = c.visible;
  dlg->m_strHistory = kHistoryBefore;
  dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString(c.input));
  dlg->OnCommand(IDC_CALCULATE);
  const auto shown = TakeMessages();
  EXPECT_EQ(dlg->GetDlgItemText(IDC_INPUT).Str(), c.shown);
  EXPECT_EQ(dlg->m_ctlProgress.GetPos(), 0);
  EXPECT_EQ(dlg->m_nOperations, 0u);
  if (c.message) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.ToUtf8(), c.message);
    EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
  } else {
    EXPECT_TRUE(shown.empty()) << shown.front().text.ToUtf8();
    EXPECT_EQ(dlg->m_strHistory.Str(), std::string(kHistoryBefore) + c.input + " =\r\n" + c.shown + "\r\n\r\n");
    EXPECT_EQ(GetClipboardText().Str(), c.shown);
  }
}

// 2/3 rounded to every fraction cell there is.
std::string TwoThirdsToCapacity() {
  return "0," + std::string(LARGEVALUE_CAPACITY - 1, '6') + "7";
}

INSTANTIATE_TEST_SUITE_P(
    HandWrittenSettings, CalculationEdge,
    ::testing::Values(
        CalcCase{"RoundingZeroRoundsToWholeNumbers", 0, 100, "1/3+2/3", "1", nullptr},
        CalcCase{"RoundingZeroHalfAwayFromZero", 0, 100, "5/2-7/2", "-1", nullptr},
        CalcCase{"VisibleZeroActsAsTwo", 5, 0, "1/7", "1,4 *10^(-1)", nullptr},
        CalcCase{"VisibleOneActsAsTwo", 0, 1, "12345*1", "123 *10^2", nullptr},
        CalcCase{"RoundingBeyondCapacityIsLimited", 0xFFFFFFFFu, 0xFFFFFFFFu, "2/3", TwoThirdsToCapacity(), nullptr},
        CalcCase{"VisibleNearTwoToThe32", 3, 0xFFFFFFFFu, "1/8", "0,125", nullptr},
        CalcCase{"VisibleTwoToThe31", 3, 0x80000000u, "10/8", "1,25", nullptr},
        // A zero that an operation gave a sign shows as «-0»; typed, «-0» is the number 0.
        CalcCase{"SignedZeroProduct", 50, 100, "-0*5", "-0", nullptr},
        CalcCase{"SignedZeroTyped", 50, 100, "-0", "0", nullptr},
        CalcCase{"RoundingZeroQuotient", 0, 100, "1/0,4", "3", nullptr},
        // Found by fuzz_large_value: an exponent of 2^32 or more whose ten lowest digits are 0
        // was taken as the exponent 0 (result 1) instead of by the base 0 / base 1 / overflow rule.
        CalcCase{"ZeroToAHugeRoundExponent", 50, 100, "0^10000000000", "0", nullptr},
        CalcCase{"OneToAHugeRoundExponent", 50, 100, "1^10000000000", "1", nullptr},
        CalcCase{"TwoToAHugeRoundExponent", 50, 100, "2^10000000000", "2^10000000000", NumberTexts::kOverflow},
        CalcCase{"TwoToAHugeExponent", 50, 100, "2^4294967296", "2^4294967296", NumberTexts::kOverflow},
        CalcCase{"OneToTheLargestCount", 50, 100, "1^4294967295", "1", nullptr},
        CalcCase{"DivisionByZeroWrittenWithFraction", 0, 100, "1/0,000", "1/0,000", CalcTexts::kDivisionByZero}),
    [](const auto& info) { return std::string(info.param.name); });

// The same finding on the number type itself: Power with the exponent 10^10 (ten zero cells
// below its one non-zero cell), and with 2^32 itself.
struct PowerCase {
  const char* name;
  const char* base;
  const char* exponent;
  const char* result;  // ToString of the result
  int overflows;
  friend void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }
};

class HugeExponent : public ReliabilityTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(HugeExponent, FollowsTheBaseRuleWithoutCounting) {
  const PowerCase& c = GetParam();
  LargeValue base;
  base.Parse(CString(c.base));
  LargeValue exponent;
  exponent.Parse(CString(c.exponent));
  const unsigned before = LargeValue::OverflowCount();
  const LargeValue result = base.Power(exponent);
  EXPECT_EQ(result.ToString().Str(), c.result);
  EXPECT_EQ(LargeValue::OverflowCount() - before, static_cast<unsigned>(c.overflows));
  const auto shown = TakeMessages();
  ASSERT_EQ(shown.size(), static_cast<size_t>(c.overflows));
  for (const auto& m : shown) EXPECT_EQ(m.text.ToUtf8(), NumberTexts::kOverflow);
}

INSTANTIATE_TEST_SUITE_P(
    FoundByFuzzing, HugeExponent,
    ::testing::Values(PowerCase{"ZeroToTenToTheTen", "0", "10000000000", "0", 0},
                      PowerCase{"OneToTenToTheTen", "1", "10000000000", "1", 0},
                      PowerCase{"TwoToTenToTheTen", "2", "10000000000", "1", 1},
                      PowerCase{"ZeroToTwoToThe32", "0", "4294967296", "0", 0},
                      PowerCase{"TwoToTwoToThe32", "2", "4294967296", "1", 1},
                      PowerCase{"ZeroToALongRoundExponent", "0", "1000000000000000000000000000000", "0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by fuzz_large_value: Divide whose divisor's top limbs are all nines (or whose digit
// budget ends just inside a long divisor) overflowed the signed 64-bit remainder top in the
// quotient kernel (undefined behaviour, reported by the sanitizer build), with an ordinary
// precision as well as with a negative one (a caller may give any). The value must be the
// reference model's, with no report.
struct DivideCase {
  const char* name;
  const char* dividend;
  const char* divisor;
  int precision;
  friend void PrintTo(const DivideCase& c, std::ostream* os) { *os << c.name; }
};

class DivideRemainderTop : public ReliabilityTest, public ::testing::WithParamInterface<DivideCase> {};

TEST_P(DivideRemainderTop, AgreesWithTheReferenceModel) {
  const DivideCase& c = GetParam();
  LargeValue a;
  a.Parse(CString(c.dividend));
  LargeValue d;
  d.Parse(CString(c.divisor));
  d.m_nPrecision = c.precision;
  CReferenceValue ra(a);
  CReferenceValue rd(d);
  const LargeValue q = a.Divide(d);
  const CReferenceValue rq = ra.Divide(rd);
  EXPECT_EQ(q.ToString().Str(), rq.ToString().Str());
  EXPECT_EQ(q.m_nIntLen, rq.m_nIntLen);
  EXPECT_EQ(q.m_nFracLen, rq.m_nFracLen);
  const auto shown = TakeMessages();
  EXPECT_LE(shown.size(), 1u);
}

constexpr const char* kLongDivisor =
    "9999999,99999999999999999999999999999990000000000000000000000000000000000000000000000000000000000000099999"
    "9999999999999999999999999999901";

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, DivideRemainderTop,
                         ::testing::Values(DivideCase{"OrdinaryPrecision", "1", "2,0000000000000000000000000000000000000000000075", 38},
                                           DivideCase{"BudgetEndsInsideTheDivisor", "2", kLongDivisor, -127},
                                           DivideCase{"OneDigitLater", "2", kLongDivisor, -126},
                                           DivideCase{"BudgetBeforeTheDivisor", "2", kLongDivisor, -1000},
                                           DivideCase{"ShortDivisor", "2", "7", -127}),
                         [](const auto& info) { return std::string(info.param.name); });

// Found by fuzz_large_value in the tiny-capacity build: DivPow10 by more places than there are
// cells, on a value whose lengths run past the arrays (a caller may set any), formed a pointer
// far past the integer cells (undefined behaviour; clang's bounds check reports it, GCC's does
// not). The state afterwards must be the reference model's.
TEST_F(ReliabilityTest, DivPow10BeyondTheCellsOnLengthsPastTheArrays) {
  constexpr unsigned kCells = LARGEVALUE_CAPACITY;
  for (const unsigned shift : {kCells + 43, kCells}) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    LargeValue v;
    v.m_nIntLen = kCells + 206;
    v.m_nFracLen = kCells + 204;
    v.m_bNegative = 1;
    v.m_nPrecision = -3264;
    for (unsigned k = 0; k < kCells; ++k) {
      v.m_IntDigits[k] = static_cast<unsigned char>((k * 7 + 3) % 10);
      v.m_FracDigits[k] = static_cast<unsigned char>((k * 3 + 1) % 10);
    }
    CReferenceValue r(v);
    v.DivPow10(shift);
    r.DivPow10(shift);
    EXPECT_EQ(v.m_nIntLen, r.m_nIntLen);
    EXPECT_EQ(v.m_nFracLen, r.m_nFracLen);
    EXPECT_EQ(v.ToString().Str(), r.ToString().Str());
  }
  ExpectNoMessage();
}

}  // namespace
}  // namespace Reliability
