// The syntax rules: which text passes, which message a refusal shows and what it selects.
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "calc/CalcTexts.h"
#include "calc/SyntaxCheck.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/RandomExpressions.h"
#include "tests/calc/DialogFixture.h"

namespace {

struct CSyntaxCase {
  const char* input;    // the trimmed text under check
  const char* message;  // nullptr: the text passes
  int selStart;         // -1: the selection is left alone
  int selEnd;
  const char* checked;  // m_strInput afterwards
};

std::ostream& operator<<(std::ostream& os, const CSyntaxCase& c) { return os << c.input; }

class CSyntaxTest : public CDialogTest, public ::testing::WithParamInterface<CSyntaxCase> {};

TEST_P(CSyntaxTest, RuleMessageAndSelection) {
  const CSyntaxCase& c = GetParam();
  m_dlg->m_ctlInput.UserSetText(CString::FromUtf8(c.input));
  m_dlg->m_ctlInput.SetSel(0, 0);
  m_dlg->m_strInput = CString::FromUtf8(c.input);
  const BOOL ok = m_dlg->CheckSyntax();
  EXPECT_EQ(Utf8(m_dlg->m_strInput), c.checked);
  if (!c.message) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(m_messages.Total(), 0);
    return;
  }
  EXPECT_FALSE(ok);
  ASSERT_EQ(m_messages.Total(), 1);
  EXPECT_EQ(m_messages.Count(c.message), 1) << Utf8(m_messages.Entries()[0].text);
  int start = 0, end = 0;
  m_dlg->m_ctlInput.GetSel(start, end);
  if (c.selStart < 0) {
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
  } else {
    EXPECT_EQ(start, c.selStart);
    EXPECT_EQ(end, c.selEnd);
    EXPECT_TRUE(m_dlg->m_ctlInput.HasFocus());
    EXPECT_FALSE(m_dlg->m_ctlInput.LastSelScrolled());
  }
  // The calculation function tells the same: the message, the checked text, and the place in
  // the text passed in.
  const CCalcOutcome outcome = Calc(c.input);
  EXPECT_EQ(outcome.m_failure, CCalcFailure::kSyntax);
  EXPECT_EQ(outcome.m_strMessage, c.message);
  EXPECT_EQ(Utf8(outcome.m_strChecked), c.checked);
  EXPECT_EQ(outcome.m_bMarked, c.selStart >= 0);
  if (c.selStart >= 0) {
    EXPECT_EQ(outcome.m_nMarkStart, static_cast<std::uint64_t>(c.selStart));
    EXPECT_EQ(outcome.m_nMarkEnd, static_cast<std::uint64_t>(c.selEnd));
  }
}

using namespace CalcTexts;
const CSyntaxCase kCases[] = {
    {"2 + 3", nullptr, -1, -1, "2+3"},
    {"1 000", nullptr, -1, -1, "1000"},
    {"2*(-3)", nullptr, -1, -1, "2*(-3)"},
    {"-5", nullptr, -1, -1, "-5"},
    {"(-5)", nullptr, -1, -1, "(-5)"},
    {"5,", nullptr, -1, -1, "5,"},
    {",5", nullptr, -1, -1, ",5"},
    {"1,2,", nullptr, -1, -1, "1,2,"},
    {"5%", nullptr, -1, -1, "5%"},
    {"%", nullptr, -1, -1, "%"},
    {"-(5)", nullptr, -1, -1, "-(5)"},
    {"(-(2))", nullptr, -1, -1, "(-(2))"},
    {"1,2+3,4", nullptr, -1, -1, "1,2+3,4"},
    {"a+1", kInvalidChar, 0, 1, "a+1"},
    {"1.5", kInvalidChar, 1, 2, "1.5"},
    {"1\t+2", kInvalidChar, 1, 2, "1\t+2"},
    {"1\n+2", kInvalidChar, 1, 2, "1\n+2"},
    {"2 ++3", kTwoOperators, 1, 3, "2++3"},
    {"2*-3", kTwoOperators, 1, 3, "2*-3"},
    {"+5", kSyntax, 0, 1, "+5"},
    {"^2", kSyntax, 0, 1, "^2"},
    {"(2+3", kBracketCount, -1, -1, "(2+3"},
    {")2+3(", kBracketOrder, -1, -1, ")2+3("},
    {"2(3)", kOperatorBeforeBracket, 1, 2, "2(3)"},
    {"(+(2))", kWrongOperator, 0, 2, "(+(2))"},
    {"(2+)", kOperatorBeforeBracket, 2, 3, "(2+)"},
    {"(2)3", kOperatorAfterBracket, 2, 3, "(2)3"},
    {"(*2)", kAfterOpenBracket, 0, 1, "(*2)"},
    {"()", kAfterOpenBracket, 0, 1, "()"},
    {"2,+3", kDigitAfterComma, 1, 2, "2,+3"},
    {"2+%", kAfterOperator, 1, 2, "2+%"},
    {"2+", kOperatorAtEnd, 1, 2, "2+"},
    {"1,2,3", kTwoCommas, 3, 4, "1,2,3"},
    // The input box shows the typed blanks: the mark is on the same characters there.
    {"1 , 2 , 3", kTwoCommas, 6, 7, "1,2,3"},
    {"2 ( 3)", kOperatorBeforeBracket, 2, 3, "2(3)"},
    {"( 2 + )", kOperatorBeforeBracket, 4, 5, "(2+)"},
    {"1 ,2 ,,3", kDigitAfterComma, 5, 6, "1,2,,3"},
};
INSTANTIATE_TEST_SUITE_P(Rules, CSyntaxTest, ::testing::ValuesIn(kCases));

TEST_F(CDialogTest, TwoOperatorsWritesTheCheckedTextBack) {
  Calculate("2 ++ 3");
  EXPECT_EQ(Box(), "2++3");
  int start = 0, end = 0;
  m_dlg->m_ctlInput.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
}

TEST_F(CDialogTest, OtherRulesLeaveTheTypedText) {
  Calculate(" 2 (3) ");
  EXPECT_EQ(Box(), " 2 (3) ");
  EXPECT_EQ(Utf8(m_dlg->m_strInput), "2(3)");
  EXPECT_EQ(Utf8(m_dlg->m_strHistory), "");
}

// The mark lands on the faulty character of the text the input box shows, whatever white space
// the typed text holds in front, inside or behind.
TEST_F(CDialogTest, MarkIsOnTheTypedCharacter) {
  struct CMarkCase {
    const char* typed;
    const char* marked;
  };
  const CMarkCase cases[] = {
      {"   7+b", "b"},         {"\r\n  2 (3) \n", "("},  {" 1 , 2 , 3 ", ","},
      {"  2*( 3+ )  ", "+"},   {" (2) 3", ")"},          {"  1+2+ ", "+"},
      {"\t5 + (*2)", "("},     {"  +5", "+"},
  };
  for (const CMarkCase& c : cases) {
    m_messages.Reset();
    Calculate(c.typed);
    ASSERT_EQ(m_messages.Total(), 1) << c.typed;
    EXPECT_EQ(Utf8(m_dlg->m_ctlInput.GetSelText()), c.marked) << "«" << c.typed << "»";
    EXPECT_EQ(Box(), c.typed);
  }
}

// The one-pass test and the rules one by one agree on which texts pass.
TEST_F(CDialogTest, OnePassTestAgreesWithTheRules) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 3));
  static const char kAlphabet[] = "0123456789,,+-*/^((()))% %-";
  // Runs of brackets, the one pass's shortcut, and what may stand between them.
  static const char* const kTokens[] = {"(", "((", "(((", "(((((", ")", "))", ")))", ")))))", "2", "1,5", "+", "-", "*", " "};
  // Closes that run below zero inside a run and opens that bring the count back.
  const std::vector<std::string> fixed = {"(2)))+(((3)", "((2)))) + (((3))", "((((2)))))-((1)", "(((2)))"};
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    if (static_cast<std::size_t>(i) < fixed.size()) {
      text = fixed[static_cast<std::size_t>(i)];
    } else if (i % 4 == 3) {
      const int tokens = 1 + static_cast<int>(rng() % 10);
      for (int k = 0; k < tokens; ++k) text += kTokens[rng() % std::size(kTokens)];
    } else {
      const int length = 1 + static_cast<int>(rng() % 12);
      for (int k = 0; k < length; ++k) text += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    }
    std::string checked;
    const bool fast = SyntaxCheck::PassesInOnePass(text);
    const SyntaxCheck::CVerdict rules = SyntaxCheck::CheckRuleByRule(text, checked);
    ASSERT_EQ(fast, rules.passed) << "«" << text << "»";
    if (!fast) continue;
    std::string onePass;
    ASSERT_EQ(SyntaxCheck::Check(text, onePass).binaryOperators, rules.binaryOperators) << "«" << text << "»";
    // An empty `onePass` for a text without blanks: the checked text is the text itself.
    ASSERT_EQ(onePass.empty() && text.find(' ') == std::string::npos ? text : onePass, checked);
  }
}

}  // namespace
