// The rewriting of the text after a bracket's value went in, one splice at a time.
#include "tests/calc/DialogFixture.h"

namespace {

struct CRewriteCase {
  const char* before;
  const char* after;
  UINT added;  // to the pass counter
};
std::ostream& operator<<(std::ostream& os, const CRewriteCase& c) { return os << c.before; }

class CRewriteTest : public CDialogTest, public ::testing::WithParamInterface<CRewriteCase> {};

TEST_P(CRewriteTest, WholeText) {
  const CRewriteCase& c = GetParam();
  m_dlg->m_strInput = CString(c.before);
  m_dlg->m_nOperations = 10;
  m_dlg->m_nSplicePos = -1;
  m_dlg->RewriteAfterSplice();
  EXPECT_EQ(Utf8(m_dlg->m_strInput), c.after);
  EXPECT_EQ(m_dlg->m_nOperations, 10 + c.added);
}

const CRewriteCase kCases[] = {
    {"2--3", "2+3", 0},
    {"2+-3", "2-3", 0},
    {"(--3)", "(3)", 0},
    {"--3", "3", 0},  // a plus that the folding leaves at the start goes as well
    {"+5*2", "5*2", 0},
    {"2^-3", "(1/(2))^3", 3},
    {"5*2^-3", "5*(1/(2))^3", 3},
    {"7-10^-2", "7-(1/(10))^2", 3},
    // The base is the number or the bracket directly before "^".
    {"((2^-3))", "(((1/(2))^3))", 3},
    {"(1+1)^-2", "(1/((1+1)))^2", 3},
    {"(1,5^-2)", "((1/(1,5))^2)", 3},
    {"~2^-3", "(1/(-2))^3", 3},
    {"2*+3", "2*3", 0},
    {"1+2*-3", "1-2*3", 1},
    {"1-2*-3", "1+2*3", 1},
    {"2*-3", "-2*3", 1},
    {"8/-2", "-8/2", 1},
    {"2-(3*-4)", "2-(-3*4)", 1},
    {"(1+2)*-3", "-(1+2)*3", 1},
    {"-2*(0-3)*4", "-2*(0-3)*4", 0},
    // The sign of a factor stays inside the bracket that holds the product.
    {"(2*-3+1)", "(-2*3+1)", 1},
    {"1+(2*-3+1)", "1+(-2*3+1)", 1},
    {"2^(3*-4)", "2^(-3*4)", 1},
    {"(-3*-1)", "(+3*1)", 1},
};
INSTANTIATE_TEST_SUITE_P(Steps, CRewriteTest, ::testing::ValuesIn(kCases));

// The same texts rewritten with the place of the splice known give the same result.
TEST_P(CRewriteTest, AtTheSplice) {
  const CRewriteCase& c = GetParam();
  const std::string before = c.before;
  // The splice put in the value that starts at the last sign behind an operator or "(".
  int splice = -1;
  for (size_t i = 1; i < before.size(); ++i)
    if ((before[i] == '-' || before[i] == '+' || before[i] == '~') &&
        std::string("+-*/^(").find(before[i - 1]) != std::string::npos)
      splice = static_cast<int>(i);
  if (splice < 0) GTEST_SKIP() << "no splice in this text";
  m_dlg->m_strInput = CString(c.before);
  m_dlg->m_nOperations = 10;
  m_dlg->m_nSplicePos = splice;
  m_dlg->RewriteAfterSplice();
  EXPECT_EQ(Utf8(m_dlg->m_strInput), c.after);
}

}  // namespace
