// The literal model's rewriting of the text after a bracket's value went in: the text semantics
// that the evaluation on values reproduces (signs of factors, negative exponents, doubled signs).
#include "tests/calc/DialogFixture.h"
#include "tests/calc/ReferenceModel.h"

namespace {

struct CRewriteCase {
  const char* before;
  const char* after;
  UINT added;  // to the pass counter
};
std::ostream& operator<<(std::ostream& os, const CRewriteCase& c) { return os << c.before; }

class CRewriteTest : public ::testing::TestWithParam<CRewriteCase> {};

TEST_P(CRewriteTest, WholeText) {
  const CRewriteCase& c = GetParam();
  CString text(c.before);
  UINT passes = 10;
  reference::Rewrite(text, passes);
  EXPECT_EQ(text.ToUtf8(), c.after);
  EXPECT_EQ(passes, 10 + c.added);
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

}  // namespace
