// The "=" command end to end: results, history, displays, clipboard, progress, and the way a
// failure ends the command.
#include <cstdint>
#include <string>
#include <vector>

#include "calc/CalcTexts.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/DialogFixture.h"

namespace {

struct CResultCase {
  UINT rounding;
  const char* input;
  const char* result;
};
std::ostream& operator<<(std::ostream& os, const CResultCase& c) { return os << c.input << " @" << c.rounding; }

class CResultTest : public CDialogTest, public ::testing::WithParamInterface<CResultCase> {};

TEST_P(CResultTest, Result) {
  const CResultCase& c = GetParam();
  m_dlg->m_nRounding = c.rounding;
  m_dlg->m_nVisibleDigits = 1000;
  Calculate(c.input);
  EXPECT_TRUE(m_bSucceeded);
  EXPECT_EQ(Box(), c.result);
  EXPECT_EQ(m_messages.Total(), 0);
  EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), 0);
}

// Exact products for the patterned rows below, computed digit by digit on the texts.
std::string ExactProduct(const std::string& a, const std::string& b) {
  std::vector<unsigned> cells(a.size() + b.size(), 0);
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;) cells[i + j + 1] += static_cast<unsigned>((a[i] - '0') * (b[j] - '0'));
  for (std::size_t k = cells.size(); k-- > 1;) {
    cells[k - 1] += cells[k] / 10;
    cells[k] %= 10;
  }
  std::string text;
  for (unsigned c : cells) text += static_cast<char>('0' + c);
  const std::size_t lead = text.find_first_not_of('0');
  return lead == std::string::npos ? "0" : text.substr(lead);
}

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Limb patterns (eight digits a limb) whose sums hit the limb base exactly or carry a long way,
// at lengths of one, two and three levels of splitting in the product. Each row subtracts the
// exact product, so any wrong digit leaves a non-zero difference.
std::vector<std::string> PatternedProducts() {
  std::vector<std::string> rows;
  for (int limbs : {41, 81, 82, 120, 160}) {
    const std::string halves = Repeat("50000000", limbs);
    const std::string square = ExactProduct(halves, halves);
    rows.push_back(halves + "*" + halves + "-" + square);
    rows.push_back(halves + "^2-" + square);
    rows.push_back(halves + "^3-" + ExactProduct(square, halves));
    const std::string nines = Repeat("99999999", limbs);
    const std::string ones = Repeat("00000001", limbs);
    rows.push_back(nines + "*" + ones + "-" + ExactProduct(nines, ones));
    rows.push_back(nines + "^3-" + ExactProduct(ExactProduct(nines, nines), nines));
    const std::string alternating = Repeat("5000000049999999", limbs / 2);
    rows.push_back(alternating + "^3-" + ExactProduct(ExactProduct(alternating, alternating), alternating));
    const std::string gaps = Repeat("9999999900000000", limbs / 2);
    rows.push_back(gaps + "*" + halves + "-" + ExactProduct(gaps, halves));
  }
  return rows;
}
const std::vector<std::string> kPatterned = PatternedProducts();

// A result below 1 exactly as long as the visible digits is shown as it is.
const std::string kThirdsInFull = "0," + std::string(998, '3');

const CResultCase kResults[] = {
    {50, "  2+3  ", "5"},
    {50, "2+3*4", "14"},
    {50, "(1+2)*3", "9"},
    {50, "2*(0-3)", "-6"},
    {50, "2-(0-3)", "5"},
    {50, "2+(0-3)", "-1"},
    {50, "2^(0-3)", "0,125"},
    {50, "2*(-3)", "-6"},
    {50, "2*(0-3)*(0-4)", "24"},
    {50, "(-(0-3))", "3"},
    {50, "1/0,5", "2"},
    {50, "2^32884-2^32884", "0"},
    // Brackets keep their meaning.
    {50, "(0-2)^2", "4"},
    {50, "(0-2)^3", "-8"},
    {50, "2*(0-3)^2", "18"},
    {50, "(0-2)^(0-1)", "-0,5"},
    {50, "(1+1)^(0-2)", "0,25"},
    {1, "(1,5^(0-2))", "0,5"},
    {1, "1,5^(0-2)", "0,5"},
    {50, "(2*(0-3)+1)", "-5"},
    {50, "1+(2*(0-3)+1)", "-4"},
    {50, "2^(3*(0-4))", "0,000244140625"},
    {50, "2^(0-3)^2", "512"},
    {50, "-2^2", "-4"},
    {50, "(-2)^2", "4"},
    {50, "-(0-2)^2", "-4"},
    {50, "(0-2)^2*(0-1)", "-4"},
    {50, "3*(0-2)^2*(0-1)", "-12"},
    {50, "8/(0-2)^3", "-1"},
    {50, "2^(0-1)*(0-1)", "-0,5"},
    {50, "(0-2)^3^2", "-512"},
    {50, "(-3*(0-1)*(0-2))", "-6"},
    // Division is exact however large the dividend.
    {2, "1000000/3", "333333,33"},
    {3, "123456789/7", "17636684,143"},
    {50, "1000000/3", "333333,33333333333333333333333333333333333333333333333333"},
    // Texts without an operation are shown as canonical numbers.
    {50, "((7))", "7"},
    {50, "(-7)", "-7"},
    {50, "-(5)", "-5"},
    {50, "-(0-3)", "3"},
    {50, "007", "7"},
    {50, "5%", "5"},
    {50, "%", "0"},
    // "%" stands for nothing wherever a number holds it: first, between digits, before and
    // after the comma, last; in sums (the short and the wide paths), products and powers.
    {50, "5%5+1", "56"},
    {50, "%5+1", "6"},
    {50, "5%+1", "6"},
    {50, "1+5%5", "56"},
    {50, "1-5%5%", "-54"},
    {50, "-5%5", "-55"},
    {50, "1%2%3*2", "246"},
    {50, "2*1%2%3", "246"},
    {50, "5%5/5", "11"},
    {50, "5%5*5%5", "3025"},
    {50, "1,5%5+1", "2,55"},
    {50, "1%2,5+1", "13,5"},
    {50, "%,5+1", "1,5"},
    {50, "(5%5)+1", "56"},
    {50, "5%5+1000000", "1000055"},
    {50, "1000000+5%5", "1000055"},
    {50, "1,5%5+1000000", "1000001,55"},
    {50, "1%2,5+1000000", "1000012,5"},
    {50, "12345678%9+1", "123456790"},
    {50, "1+12345678%9", "123456790"},
    {50, "123456789%+1", "123456790"},
    {50, "12345678%,5+1", "12345679,5"},
    {50, "12345678,5%5+1", "12345679,55"},
    {50, "2*12345678%9", "246913578"},
    {50, "99999999999999999999%9+1", "1000000000000000000000"},
    {50, "1+99999999999999999999%9", "1000000000000000000000"},
    {50, "5%5^2", "3025"},
    {50, "2%^3", "8"},
    {50, "2^1%0", "1024"},
    {50, "2^1%0%-1", "1023"},
    {50, ",5", "0,5"},
    {50, "1,2,", "1,2"},
    {50, "0,0000000000000", "0"},
    {50, "-(-(5))", "5"},
    {50, "-0", "0"},
    {2, "1,23456", "1,23456"},
    // Settings outside the dialog's ranges.
    {0, "7/2", "4"},
    {0, "1,4+1,4", "3"},
    {0, "(0-2,5)^2", "9"},
    // Powers of 0 and 1 with exponents of any size.
    {50, "1^99999999999999999999999", "1"},
    {50, "0^99999999999999999999", "0"},
    {50, "(0-1)^99999999999999999999999", "-1"},
    {50, "(0-1)^4294967296", "1"},
    // Exponents about 2^32, 2^33, 2^63 and 2^64 with bases whose powers stay small: every bit
    // of the exponent counts.
    {50, "1,00000000001^4294967295", "1,04388535785778438758983033279255693104569726150081"},
    {50, "1,00000000001^4294967297", "1,043885357878662094747090409080139316140307383155"},
    {50, "(0-1,00000000001)^4294967297", "-1,043885357878662094747090409080139316140307383155"},
    {50, "1,00000000001^8589934592", "1,08969664037166850587937332975151479288959076632089"},
    {50, "1,00000000001^8589934593", "1,08969664038256547228309001481030852618710591424979"},
    {50, "1,0000000000000000001^9223372036854775807", "2,51516197155188307974718308343524122176238217804754"},
    {50, "1,0000000000000000001^9223372036854775808", "2,51516197155188307999869928059042952973710048639106"},
    {50, "1,0000000000000000001^9223372036854775809", "2,5151619715518830802502154777456178377369704144501"},
    {50, "(0-1,0000000000000000001)^9223372036854775809", "-2,5151619715518830802502154777456178377369704144501"},
    {50, "0,9999999999999999999^9223372036854775809", "0,39758870852479882647462118384838485747146261871917"},
    {50, "1,0000000000000000001^18446744073709551617", "6,32603974314075551243933722831513982061307349441242"},
    // An exponent whose n - 1 borrows across two zero limbs.
    {50, "1,0000000000000000001^10000000000000000", "1,00100050016670834166800570396804997614599613571259"},
    {50, "0,9999999999999999999^10000000000000000", "0,99900049983337499166800540714266430595276917083931"},
    {50, "(0-1)^4294967297", "-1"},
    {50, "(0-1)^9223372036854775809", "-1"},
    // Exact half-way quotients, rounded away from zero, on every division path: a divisor of
    // one limb; a dividend shorter than a divisor of one or more limbs of 10^9; the limb long
    // division with divisors of 9, 18 and 50 digits; a remainder whose double carries out of
    // the divisor's top limb.
    {2, "1/8", "0,13"},
    {2, "-1/8", "-0,13"},
    {0, "123456789012345678901/2", "61728394506172839451"},
    {0, "-123456789012345678901/2", "-61728394506172839451"},
    {1, "5000000,1/100000002", "0,1"},
    {1, "-5000000,1/100000002", "-0,1"},
    {1, "500000000000000,1/10000000000000002", "0,1"},
    {1, "-500000000000000,1/10000000000000002", "-0,1"},
    {1, "50000000000000000000000,1/1000000000000000000000002", "0,1"},
    {1, "50000000000000000000000000000000000000000000000000000000000000000000000,1/1000000000000000000000000000000000000000000000000000000000000000000000002", "0,1"},
    {1, "-50000000000000000000000000000000000000000000000000000000000000000000000,1/1000000000000000000000000000000000000000000000000000000000000000000000002", "-0,1"},
    {8, "1/200000000", "0,00000001"},
    {8, "-1/200000000", "-0,00000001"},
    {8, "3/200000000", "0,00000002"},
    {8, "1/200000001", "0"},
    {8, "123456789123456789/200000000", "617283945,61728395"},
    {8, "-123456789123456789/200000000", "-617283945,61728395"},
    {17, "1/200000000000000000", "0,00000000000000001"},
    {17, "-1/200000000000000000", "-0,00000000000000001"},
    {17, "1/200000000000000001", "0"},
    {49, "1/20000000000000000000000000000000000000000000000000", "0,0000000000000000000000000000000000000000000000001"},
    {49, "-1/20000000000000000000000000000000000000000000000000", "-0,0000000000000000000000000000000000000000000000001"},
    {49, "3/20000000000000000000000000000000000000000000000000", "0,0000000000000000000000000000000000000000000000002"},
    {1, "1851851835185185183518518518351851851835185185183,5/12345678901234567890123456789012345678901234567890", "0,2"},
    {1, "-1851851835185185183518518518351851851835185185183,5/12345678901234567890123456789012345678901234567890", "-0,2"},
    {1, "9999999999999998/9999999999999999", "1"},
    {1, "-9999999999999998/9999999999999999", "-1"},
    {998, "1/3", kThirdsInFull.c_str()},
    // Ties after a power (rounded in the registers), both signs.
    {2, "-0,5^3", "-0,13"},
    {2, "1,5^3", "3,38"},
    {1, "0,5^2", "0,3"},
    // Differences of operands over 18 digits: borrows across limbs, equal magnitudes.
    {50, "1000000000000000000000-1", "999999999999999999999"},
    {50, "100000000000000000000000000-100000001", "99999999999999999899999999"},
    {50, "-1+1000000000000000000000", "999999999999999999999"},
    {50, "12345678901234567890-12345678901234567890", "0"},
    {50, "-12345678901234567890+12345678901234567890", "0"},
    {50, "5-5", "0"},
    {50, "-5+5", "0"},
    // Past 128 bits: a borrow into limbs that are equal.
    {50, "10000000000000000000000000000000500000000-500000001", "9999999999999999999999999999999999999999"},
    {50, "-500000001+10000000000000000000000000000000500000000", "9999999999999999999999999999999999999999"},
    // Powers are the exact value rounded: fraction digits never overflow.
    {50, "1,0001^10000", "2,71814592682522486403766467491314653611382264922072"},
    {50, "1,0000000001^4000000000", "1,49182469761143382387431501101691754917925500566369"},
    {50, "0,9999^4000000000", "0"},
    {50, "0,5^10000", "0"},
    {50, "3^(0-200)", "0"},
    {50, "0,5^9899", "0"},
    {50, "0,5^3", "0,125"},
    {2, "0,5^3", "0,13"},
    {2, "(0-0,5)^3", "-0,13"},
    {1, "0,25^1", "0,3"},
    {3, "1,5^(0-2)", "0,445"},  // the reciprocal 0,667 squared
    {50, "0,99999999999999999999^99999999999999999999999", "0"},
    {50, "1,00000000000000000001^99", "1,0000000000000000009900000000000000004851"},
};
INSTANTIATE_TEST_SUITE_P(Examples, CResultTest, ::testing::ValuesIn(kResults));

std::vector<CResultCase> PatternedRows() {
  std::vector<CResultCase> rows;
  for (const std::string& input : kPatterned) rows.push_back({50, input.c_str(), "0"});
  return rows;
}
INSTANTIATE_TEST_SUITE_P(PatternedLimbs, CResultTest, ::testing::ValuesIn(PatternedRows()));

TEST_F(CDialogTest, SuccessfulCommand) {
  Calculate("  2 + 3  ");
  EXPECT_EQ(Box(), "5");
  EXPECT_EQ(Text(IDC_SHORT_RESULT), "5");
  EXPECT_EQ(Text(IDC_INT_DIGITS), "1");
  EXPECT_EQ(Text(IDC_FRAC_DIGITS), "0");
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), "2+3 =\r\n5\r\n\r\n");
  EXPECT_EQ(Utf8(GetClipboardText()), "5");
  int start = -1, end = -1;
  m_dlg->m_ctlInput.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(m_dlg->m_ctlInput.HasFocus());
  Calculate("1/4");
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), "2+3 =\r\n5\r\n\r\n1/4 =\r\n0,25\r\n\r\n");
  EXPECT_EQ(Text(IDC_FRAC_DIGITS), "2");
}

TEST_F(CDialogTest, ShortFormComesFromTheUnformattedResult) {
  Calculate("2^400");
  EXPECT_EQ(Text(IDC_SHORT_RESULT), "2582249878086 e+108");
  EXPECT_EQ(Utf8(GetClipboardText()), Box());
}

TEST_F(CDialogTest, BlankInputOnlyFocuses) {
  Calculate(" \r\n\t ");
  EXPECT_TRUE(m_dlg->m_ctlInput.HasFocus());
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), "");
  EXPECT_EQ(m_messages.Total(), 0);
  EXPECT_FALSE(m_bSucceeded);
}

TEST_F(CDialogTest, LineBreakInsideIsRefused) {
  Calculate("\r\n1+\r\n2\r\n");
  EXPECT_EQ(m_messages.Count(CalcTexts::kInvalidChar), 1);
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), "");
}

TEST_F(CDialogTest, NoOperationKeepsTheDisplays) {
  Calculate("1,5*3");
  Calculate("((7))");
  EXPECT_EQ(Box(), "7");
  EXPECT_EQ(Text(IDC_INT_DIGITS), "1");
  EXPECT_EQ(Text(IDC_FRAC_DIGITS), "1");
}

TEST_F(CDialogTest, ProgressStepFromTheOperatorCount) {
  struct CProbe : CControlPeer {
    std::vector<int> positions;
    CProgressCtrl* bar = nullptr;
    void OnModelPosition() override { positions.push_back(bar->GetPos()); }
  } probe;
  probe.bar = &m_dlg->m_ctlProgress;
  m_dlg->m_ctlProgress.SetPeer(&probe);
  Calculate("1+2+3+4");
  m_dlg->m_ctlProgress.SetPeer(nullptr);
  EXPECT_EQ(probe.positions, (std::vector<int>{33, 66, 99, 0}));
  std::string many = "1";
  for (int i = 0; i < 101; ++i) many += "+1";
  Calculate(many.c_str());
  EXPECT_EQ(Box(), "102");
}

// The bar is set only when its position changes: with more operations than steps (the share of
// a long chain, or reciprocals beyond the counted operators) it is not set again.
TEST_F(CDialogTest, ProgressIsSetOnlyWhenItMoves) {
  struct CProbe : CControlPeer {
    std::vector<int> positions;
    CProgressCtrl* bar = nullptr;
    void OnModelPosition() override { positions.push_back(bar->GetPos()); }
  } probe;
  probe.bar = &m_dlg->m_ctlProgress;
  m_dlg->m_ctlProgress.SetPeer(&probe);
  // Beyond 100 operators, where the step is 0, the bar moves by the share of the operations
  // done: once per percent.
  std::string many = "1";
  for (int i = 0; i < 100000; ++i) many += "+1";
  Calculate(many.c_str());
  std::vector<int> percents;
  for (int p = 1; p <= 100; ++p) percents.push_back(p);
  percents.push_back(0);
  EXPECT_EQ(probe.positions, percents);
  probe.positions.clear();
  // Eight operators, eleven operations: the last ones would go beyond 100.
  Calculate("2^(0-1)+2^(0-1)+2^(0-1)");
  EXPECT_EQ(Box(), "1,5");
  EXPECT_EQ(probe.positions, (std::vector<int>{12, 24, 36, 48, 60, 72, 84, 96, 100, 0}));
  m_dlg->m_ctlProgress.SetPeer(nullptr);
}

// A division by zero or a capacity overflow ends the command as a refused check does.
struct CFailureCase {
  const char* input;
  const char* message;
};
std::ostream& operator<<(std::ostream& os, const CFailureCase& c) { return os << c.input; }

class CFailureTest : public CDialogTest, public ::testing::WithParamInterface<CFailureCase> {};

TEST_P(CFailureTest, CommandEndsWithoutResult) {
  const CFailureCase& c = GetParam();
  Calculate("1,5+1");  // displays and history from an earlier command
  SetClipboardText(CString("before"));
  const std::string history = Utf8(m_dlg->m_strHistory);
  m_messages.Reset();
  Calculate(c.input);
  EXPECT_FALSE(m_bSucceeded);
  EXPECT_EQ(m_messages.Total(), 1);
  EXPECT_EQ(m_messages.Count(c.message), 1);
  EXPECT_EQ(Box(), c.input);
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), history);
  EXPECT_EQ(Utf8(GetClipboardText()), "before");
  EXPECT_EQ(Text(IDC_SHORT_RESULT), "2,5");
  EXPECT_EQ(Text(IDC_INT_DIGITS), "1");
  EXPECT_EQ(Text(IDC_FRAC_DIGITS), "1");
  EXPECT_EQ(m_dlg->m_nResultIntLen, 1u);
  EXPECT_EQ(m_dlg->m_nResultFracLen, 1u);
  EXPECT_EQ(m_dlg->m_ctlProgress.GetPos(), 0);
  // The next command works as usual.
  Calculate("2*3");
  EXPECT_EQ(Box(), "6");
}

const CFailureCase kFailures[] = {
    {"1/0+2", CalcTexts::kDivisionByZero},
    {"7/0", CalcTexts::kDivisionByZero},
    {"7/0,00", CalcTexts::kDivisionByZero},
    {"0^(0-1)", CalcTexts::kDivisionByZero},
    {"3+(1-1)^(0-2)", CalcTexts::kDivisionByZero},
    {"2*(5/(2-2))", CalcTexts::kDivisionByZero},
    {"2^32885", CalcTexts::kOverflow},
    {"2^70000", CalcTexts::kOverflow},
    {"1+2^32885*3", CalcTexts::kOverflow},
    {"2^4294967296", CalcTexts::kOverflow},
    {"2^4294967297", CalcTexts::kOverflow},
    {"2^8589934593", CalcTexts::kOverflow},
    {"(0-2)^9223372036854775809", CalcTexts::kOverflow},
    {"1,00000000001^18446744073709551617", CalcTexts::kOverflow},
    {"3^99999999999999999999", CalcTexts::kOverflow},
    {"2^32884*1", CalcTexts::kOverflow},
    {"10^9899", CalcTexts::kOverflow},
    {"10^9898/0,01", CalcTexts::kOverflow},
    {"1,5^56217", CalcTexts::kOverflow},
};
INSTANTIATE_TEST_SUITE_P(Failures, CFailureTest, ::testing::ValuesIn(kFailures));

// Long texts of every shape give their result: brackets nested to any depth, long chains of
// signed factors, long sums.
TEST_F(CDialogTest, LongTextsGiveTheirResult) {
  const std::string nested = std::string(150000, '(') + "1+1" + std::string(150000, ')');
  Calculate(nested.c_str());
  EXPECT_EQ(Box(), "2");
  std::string factors = "1";
  for (int i = 0; i < 200000; ++i) factors += i % 2 ? "*(-1)" : "*(0-1)";
  Calculate(factors.c_str());
  EXPECT_EQ(Box(), "1");
  std::string sum = "0";
  while (sum.size() < 1200000) sum += "+1,5-0,5";
  Calculate(sum.c_str());
  EXPECT_EQ(Box(), std::to_string((sum.size() - 1) / 8));
  EXPECT_EQ(m_messages.Total(), 0);
}

// Powers come before products and quotients, and these before sums, also in which failure is
// reported: a sum that outgrows the capacity loses to a division by zero after it.
TEST(CFailureOrderTest, PowersThenProductsThenSums) {
  const std::string nines(Capacity::kOperandLimit, '9');
  const struct {
    std::string text;
    CCalcFailure failure;
  } cases[] = {
      {nines + "+1+1+1/0", CCalcFailure::kDivisionByZero},
      {nines + "+1+1+2*3", CCalcFailure::kOverflow},
      {nines + "+1+1-0^(0-1)", CCalcFailure::kDivisionByZero},
      {"1/0+2^" + nines, CCalcFailure::kOverflow},
      {"2*(" + nines + "+1+1)+1/0", CCalcFailure::kOverflow},
  };
  for (const auto& c : cases) EXPECT_EQ(Calc(c.text).m_failure, c.failure) << c.text.substr(c.text.size() - 12);
}

// Lengths and positions past 2^31: a fault there is found and marked where it is (a 32-bit
// length would go negative and skip the check).
TEST(CLongTextTest, FaultBeyondTwoGigabytesIsMarkedWhereItIs) {
#ifdef ZIFFRANT_NO_HUGE_TEXTS
  GTEST_SKIP() << "a 2 GB text: the normal build checks it";
#endif
  constexpr std::uint64_t kBlanks = (std::uint64_t{1} << 31) + 5;
  std::string text = "1";
  text.append(kBlanks, ' ');
  text += "+2(3)";
  const CCalcOutcome outcome = Calc(text);
  EXPECT_EQ(outcome.m_failure, CCalcFailure::kSyntax);
  EXPECT_EQ(outcome.m_strMessage, CalcTexts::kOperatorBeforeBracket);
  EXPECT_EQ(outcome.m_strChecked, "1+2(3)");
  EXPECT_EQ(outcome.m_nCheckedMarkStart, 3u);
  EXPECT_EQ(outcome.m_nMarkStart, kBlanks + 3);
  EXPECT_EQ(outcome.m_nMarkEnd, kBlanks + 4);
  // The same text without the fault gives its result.
  text.replace(text.size() - 3, 3, "*3");
  EXPECT_EQ(Calc(text).m_strValue, "7");
}

TEST_F(CDialogTest, OverlongNumbersOverflow) {
  const std::string limit(Capacity::kOperandLimit, '7');
  Calculate(limit.c_str());
  EXPECT_TRUE(m_bSucceeded);
  EXPECT_EQ(m_messages.Total(), 0);
  const std::string over = limit + "7";
  for (const std::string& input : {over, "(" + over + ")", over + "+1", "1+" + over}) {
    m_messages.Reset();
    Calculate(input.c_str());
    EXPECT_FALSE(m_bSucceeded) << input.size();
    EXPECT_EQ(m_messages.Count(CalcTexts::kOverflow), 1);
    EXPECT_EQ(Box(), input);
  }
}

// Results whose integer part fits: a product counts integer digits only, so long fractions
// never overflow it.
TEST_F(CDialogTest, IntegerDigitsDecideTheCapacity) {
  m_dlg->m_nVisibleDigits = 100000;
  for (const char* input : {"2^32884", "10^9898/0,1", "10^9898*0,5", "1,5^56216"}) {
    Calculate(input);
    EXPECT_TRUE(m_bSucceeded) << input;
  }
  EXPECT_EQ(Text(IDC_INT_DIGITS), "9900");
  // 4950 sevens after the comma times a 4950-digit whole number.
  const std::string sevens = "0," + std::string(4950, '7');
  const std::string whole = "1" + std::string(4949, '0');
  m_dlg->m_nRounding = 3;
  Calculate((sevens + "*" + whole).c_str());
  EXPECT_TRUE(m_bSucceeded);
  EXPECT_EQ(Box(), std::string(4949, '7') + ",7");
  EXPECT_EQ(m_messages.Total(), 0);
}

TEST_F(CDialogTest, ResultsThatFitAreNeverRefused) {
  m_dlg->m_nVisibleDigits = 100000;
  Calculate("2^32884");
  EXPECT_TRUE(m_bSucceeded);
  EXPECT_EQ(Box().size(), 9900u);
  EXPECT_EQ(Text(IDC_INT_DIGITS), "9900");
  const std::string nines(9900, '9');
  Calculate((nines + "+1").c_str());
  EXPECT_EQ(Box(), "1" + std::string(9900, '0'));
  EXPECT_EQ(Text(IDC_INT_DIGITS), "9901");
  Calculate(("0-" + nines).c_str());
  EXPECT_EQ(Text(IDC_INT_DIGITS), "9900");
  EXPECT_EQ(m_messages.Total(), 0);
}

}  // namespace
