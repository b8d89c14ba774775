// Calculations under settings that only a hand-written settings file can hold, and the cases
// the fuzz targets met on the way: each runs the whole "=" command on a headless main dialog
// and pins what the input box then shows (or the one message and the untouched state).
#include <string>

#include "calc/CalcTexts.h"
#include "number/Capacity.h"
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
  return "0," + std::string(Capacity::kDigits - 1, '6') + "7";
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
        CalcCase{"TwoToAHugeRoundExponent", 50, 100, "2^10000000000", "2^10000000000", CalcTexts::kOverflow},
        CalcCase{"TwoToAHugeExponent", 50, 100, "2^4294967296", "2^4294967296", CalcTexts::kOverflow},
        CalcCase{"OneToTheLargestCount", 50, 100, "1^4294967295", "1", nullptr},
        CalcCase{"DivisionByZeroWrittenWithFraction", 0, 100, "1/0,000", "1/0,000", CalcTexts::kDivisionByZero}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Reliability
