// The signed operation: the sign table, division, rounding, digit counts and progress.
#include <string>

#include "calc/CalcTexts.h"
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
  EXPECT_EQ(third.GetLength(), 2 + LARGEVALUE_CAPACITY);
  EXPECT_EQ(m_dlg->m_nResultFracLen, static_cast<UINT>(LARGEVALUE_CAPACITY));
  EXPECT_EQ(m_messages.Total(), 0);
}

TEST_F(CDialogTest, LongResultsHaveTheirTrueDigitCounts) {
  // A sum with one more integer digit than an operand may have.
  const std::string nines(LARGEVALUE_LIMIT, '9');
  EXPECT_EQ(Utf8(m_dlg->Operate(CString((nines + "+1").c_str()))).size(), LARGEVALUE_LIMIT + 1u);
  EXPECT_EQ(m_dlg->m_nResultIntLen, LARGEVALUE_LIMIT + 1u);
  EXPECT_EQ(m_dlg->m_nResultFracLen, 0u);
  EXPECT_EQ(Utf8(m_dlg->Operate(CString(("-" + nines + "-0").c_str()))), "-" + nines);
  EXPECT_EQ(m_dlg->m_nResultIntLen, static_cast<UINT>(LARGEVALUE_LIMIT));
  EXPECT_EQ(m_messages.Total(), 0);
}

}  // namespace
