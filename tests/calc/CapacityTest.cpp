// The calculation at the edges of the digit capacity: at the default capacity (the build's
// Capacity::kDigits and Capacity::kOperandLimit; the tiny-capacity build reaches them with short
// numbers) and at the largest capacity setting, every limit taken from CalcLimits.
#include <string>

#include "calc/CalcLimits.h"
#include "calc/CalcTexts.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/calc/DialogFixture.h"

namespace {

class CCapacityTest : public CDialogTest, public ::testing::WithParamInterface<std::uint32_t> {
protected:
  void SetUp() override {
    CDialogTest::SetUp();
    m_dlg->m_nVisibleDigits = 4000000000u;  // the full form shows the whole result
    m_dlg->m_nCapacity = GetParam();
  }
  const std::uint32_t kDigits = GetParam();
  const int kLimit = static_cast<int>(CalcLimits::OperandLimit(GetParam()));
  void ExpectOverflow(const std::string& input) {
    m_messages.Reset();
    const std::string history = Utf8(m_dlg->m_strHistory);
    Calculate(input.c_str());
    EXPECT_FALSE(m_bSucceeded) << input;
    EXPECT_EQ(m_messages.Total(), 1) << input;
    EXPECT_EQ(m_messages.Count(CalcTexts::kOverflow), 1) << input;
    EXPECT_EQ(Box(), input);
    EXPECT_EQ(Utf8(m_dlg->m_strHistory), history);
  }
  void ExpectResult(const std::string& input, const std::string& result) {
    m_messages.Reset();
    Calculate(input.c_str());
    EXPECT_TRUE(m_bSucceeded) << input;
    EXPECT_EQ(m_messages.Total(), 0) << input;
    EXPECT_EQ(Box(), result);
  }
};

TEST_P(CCapacityTest, TypedNumbers) {
  const std::string longest(kLimit, '4');
  ExpectResult(longest, longest);
  ExpectResult("(" + longest + ")", longest);
  ExpectOverflow(longest + "4");
  ExpectOverflow("-(" + longest + "4)");
  ExpectOverflow("1+" + longest + "4");
}

TEST_P(CCapacityTest, SumsReachOneDigitMore) {
  const std::string nines(kLimit, '9');
  ExpectResult(nines + "+1", "1" + std::string(kLimit, '0'));
  EXPECT_EQ(Text(IDC_INT_DIGITS), std::to_string(kLimit + 1));
  ExpectResult("0-" + nines + "-1", "-1" + std::string(kLimit, '0'));
  EXPECT_EQ(Text(IDC_INT_DIGITS), std::to_string(kLimit + 1));
  // A result of LIMIT + 1 digits cannot be an operand of the next operation.
  ExpectOverflow("(" + nines + "+1)+1");
}

TEST_P(CCapacityTest, ProductsAndPowers) {
  // A product may take operands of LIMIT digits in all.
  const std::string five = "5" + std::string(kLimit - 3, '0');
  ExpectResult(five + "*20", "1" + std::string(kLimit - 1, '0'));
  ExpectOverflow(five + "0*20");
  ExpectOverflow("9^" + std::to_string(2 * kLimit));
  ExpectOverflow("2*(3+9^" + std::to_string(2 * kLimit) + ")");
}

TEST_P(CCapacityTest, QuotientBeyondTheIntegerCapacity) {
  const std::string big = "1" + std::string(kLimit - 1, '0');
  ExpectResult(big + "/1", big);
  ExpectOverflow(big + "/0,01");
}

TEST_P(CCapacityTest, RoundingAtTheFractionCapacity) {
  m_dlg->m_nRounding = 4000000000u;
  ExpectResult("1/8", "0,125");
  Calculate("1/3");
  EXPECT_TRUE(m_bSucceeded);
  EXPECT_EQ(Box(), "0," + std::string(kDigits, '3'));
  EXPECT_EQ(Text(IDC_FRAC_DIGITS), std::to_string(kDigits));
  // Such a result is longer than an operand may be.
  ExpectOverflow("1/3+1");
}

// The default capacity, and the largest setting: the same edges a hundred times further out.
INSTANTIATE_TEST_SUITE_P(Capacity, CCapacityTest,
                         ::testing::Values(CalcLimits::kCapacityDefault, CalcLimits::kCapacityMax),
                         [](const auto& info) { return "Digits" + std::to_string(info.param); });

}  // namespace
