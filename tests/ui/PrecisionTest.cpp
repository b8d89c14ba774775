// The precision dialog: the values it shows, its transfer with the platform's prompts, and the
// confirm rule (rounding below the visible digits, else it stays open without a word).
#include "calc/CalcLimits.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"
#include "ui/Accuracy.h"

namespace {

struct PrecisionCase {
  const char* name;
  const char* visible;
  const char* rounding;
  bool accepted;
  std::vector<std::string> prompts;  // shown while pressing OK
  int focus;                         // the field with the focus after a refused transfer (0: any)
  friend void PrintTo(const PrecisionCase& c, std::ostream* os) { *os << c.name; }
};

class Precision : public UiTest, public ::testing::WithParamInterface<PrecisionCase> {};

TEST_P(Precision, OkIsAcceptedOrTheDialogStaysOpen) {
  const PrecisionCase& c = GetParam();
  auto dlg = StartMain();
  dlg->m_nVisibleDigits = 60;
  dlg->m_nRounding = 30;
  bool stayedOpen = false;
  ExpectDialog(IDD_ACCURACY, [&](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_VISIBLE_DIGITS), "60");
    EXPECT_EQ(d.GetDlgItemText(IDC_ROUNDING), "30");
    Type(d, IDC_VISIBLE_DIGITS, c.visible);
    Type(d, IDC_ROUNDING, c.rounding);
    d.OnCommand(IDOK);
    ExpectMessages(c.prompts);
    if (c.focus) {
      EXPECT_EQ(d.GetFocusControl(), d.GetDlgItem(c.focus));
    }
    stayedOpen = !d.IsEnded();
    if (stayedOpen) d.OnCommand(IDCANCEL);
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(stayedOpen, !c.accepted);
  if (c.accepted) {
    EXPECT_EQ(std::to_string(dlg->m_nVisibleDigits), c.visible);
    EXPECT_EQ(std::to_string(dlg->m_nRounding), c.rounding);
  } else {
    EXPECT_EQ(dlg->m_nVisibleDigits, 60u);
    EXPECT_EQ(dlg->m_nRounding, 30u);
  }
}

const char* const kPositive = "Please enter a positive integer.";
const char* const kVisibleRange = "Please enter an integer between 12 and 1000.";
const char* const kRoundingRange = "Please enter an integer between 1 and 1000.";

INSTANTIATE_TEST_SUITE_P(
    Table, Precision,
    ::testing::Values(
        PrecisionCase{"Smallest", "12", "11", true, {}, 0},
        PrecisionCase{"Largest", "1000", "999", true, {}, 0},
        PrecisionCase{"RoundingOne", "12", "1", true, {}, 0},
        PrecisionCase{"EqualStaysOpenSilently", "12", "12", false, {}, 0},
        PrecisionCase{"LargerStaysOpenSilently", "100", "500", false, {}, 0},
        // One prompt per press of OK, whether or not the values the refused transfer left
        // behind would pass the comparison (1001 > 30, 0 < 500: they would; 11 < 30: not).
        PrecisionCase{"VisibleTooSmall", "11", "5", false, {kVisibleRange}, IDC_VISIBLE_DIGITS},
        PrecisionCase{"VisibleTooLarge", "1001", "5", false, {kVisibleRange}, IDC_VISIBLE_DIGITS},
        PrecisionCase{"VisibleNotANumber", "abc", "5", false, {kPositive}, IDC_VISIBLE_DIGITS},
        PrecisionCase{"VisibleEmpty", "", "5", false, {kPositive}, IDC_VISIBLE_DIGITS},
        PrecisionCase{"BothRefusedFirstPrompts", "x", "0", false, {kPositive}, IDC_VISIBLE_DIGITS},
        PrecisionCase{"RoundingZero", "500", "0", false, {kRoundingRange}, IDC_ROUNDING},
        PrecisionCase{"RoundingTooLarge", "12", "1001", false, {kRoundingRange}, IDC_ROUNDING},
        PrecisionCase{"RoundingNegative", "500", "-1", false, {kPositive}, IDC_ROUNDING}),
    [](const auto& info) { return std::string(info.param.name); });

// Above the default capacity the precision ranges reach the operand limit; lowering the capacity
// brings the settings back within its ranges, the rounding below the visible digits.
TEST_F(UiTest, PrecisionRangesFollowTheCapacity) {
  auto dlg = StartMain();
  dlg->m_nCapacity = CalcLimits::kCapacityMax;
  const std::string limit = std::to_string(CalcLimits::OperandLimit(CalcLimits::kCapacityMax));
  ExpectDialog(IDD_ACCURACY, [&](CDialog& d) {
    Type(d, IDC_VISIBLE_DIGITS, std::to_string(CalcLimits::OperandLimit(CalcLimits::kCapacityMax) + 1).c_str());
    Type(d, IDC_ROUNDING, "5");
    d.OnCommand(IDOK);
    ExpectMessages({"Please enter an integer between 12 and " + limit + "."});
    Type(d, IDC_VISIBLE_DIGITS, limit.c_str());
    Type(d, IDC_ROUNDING, "500000");
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(std::to_string(dlg->m_nVisibleDigits), limit);
  EXPECT_EQ(dlg->m_nRounding, 500000u);

  ExpectDialog(IDD_CAPACITY, [&](CDialog& d) {
    Type(d, IDC_CAPACITY, "9999");
    d.OnCommand(IDOK);
    ExpectMessages({"Please enter an integer between " + std::to_string(CalcLimits::kCapacityMin) + " and " +
                    std::to_string(CalcLimits::kCapacityMax) + "."});
    Type(d, IDC_CAPACITY, std::to_string(CalcLimits::kCapacityDefault).c_str());
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_CAPACITY);
  EXPECT_EQ(dlg->m_nCapacity, CalcLimits::kCapacityDefault);
  EXPECT_EQ(dlg->m_nVisibleDigits, CalcLimits::kVisibleDigitsMax);
  EXPECT_EQ(dlg->m_nRounding, CalcLimits::kVisibleDigitsMax - 1);
}

// A refusal corrected in the same dialog: each press of OK shows at most its one prompt, and
// the corrected values are taken.
TEST_F(UiTest, PrecisionRefusalsThenACorrectionShowOnePromptPerPress) {
  auto dlg = StartMain();
  ExpectDialog(IDD_ACCURACY, [this](CDialog& d) {
    Type(d, IDC_VISIBLE_DIGITS, "2000");
    Type(d, IDC_ROUNDING, "10");
    d.OnCommand(IDOK);
    ExpectMessages({kVisibleRange});
    Type(d, IDC_VISIBLE_DIGITS, "40");
    Type(d, IDC_ROUNDING, "");
    d.OnCommand(IDOK);
    ExpectMessages({kPositive});
    Type(d, IDC_ROUNDING, "39");
    d.OnCommand(IDOK);
    ExpectMessages({});
    EXPECT_TRUE(d.IsEnded());
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(dlg->m_nVisibleDigits, 40u);
  EXPECT_EQ(dlg->m_nRounding, 39u);
}

TEST_F(UiTest, PrecisionCancelKeepsTheValues) {
  auto dlg = StartMain();
  ExpectDialog(IDD_ACCURACY, [](CDialog& d) {
    Type(d, IDC_VISIBLE_DIGITS, "20");
    Type(d, IDC_ROUNDING, "10");
    d.OnCommand(IDCANCEL);
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(dlg->m_nVisibleDigits, 100u);
  EXPECT_EQ(dlg->m_nRounding, 50u);
}

TEST_F(UiTest, PrecisionDialogConstructorValues) {
  CAccuracy dlg;
  EXPECT_EQ(dlg.m_nVisibleDigits, 100u);
  EXPECT_EQ(dlg.m_nRounding, 0u);
  EXPECT_EQ(dlg.GetTemplateId(), static_cast<UINT>(IDD_ACCURACY));
}

TEST_F(UiTest, PrecisionChangeDoesNotWriteTheFileByItself) {
  auto dlg = StartMain();
  ExpectDialog(IDD_ACCURACY, [](CDialog& d) {
    Type(d, IDC_VISIBLE_DIGITS, "20");
    Type(d, IDC_ROUNDING, "10");
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(dlg->m_nVisibleDigits, 20u);
  EXPECT_FALSE(std::filesystem::exists(Dir() / "config.ini"));
}

}  // namespace
