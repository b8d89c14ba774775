// The evaluation order: which operations are computed, in which order, for a text without
// brackets and for whole commands with brackets; and the calculation against the literal text
// model on random expressions.
#include <functional>
#include <vector>

#include "tests/calc/DialogFixture.h"

namespace {

struct COrderCase {
  const char* text;
  std::vector<const char*> operations;
  const char* result;
};
std::ostream& operator<<(std::ostream& os, const COrderCase& c) { return os << c.text; }

// The operation texts; a "+" in front of an operation is no sign and is dropped.
std::vector<std::string> Strings(const std::vector<CString>& log) {
  std::vector<std::string> out;
  for (const CString& s : log) out.push_back(!s.IsEmpty() && s[0] == '+' ? Utf8(s.Mid(1)) : Utf8(s));
  return out;
}
std::vector<std::string> Strings(const std::vector<const char*>& list) {
  std::vector<CString> texts;
  for (const char* s : list) texts.emplace_back(s);
  return Strings(texts);
}

class CEvaluateTest : public CDialogTest, public ::testing::WithParamInterface<COrderCase> {};

TEST_P(CEvaluateTest, OperationsInOrder) {
  const COrderCase& c = GetParam();
  std::vector<CString> log;
  m_dlg->m_pOperateLog = &log;
  EXPECT_EQ(Utf8(m_dlg->Evaluate(CString(c.text))), c.result);
  EXPECT_EQ(Strings(log), Strings(c.operations));
}

const COrderCase kCases[] = {
    {"1+2*3-4/2", {"2*3", "4/2", "1+6", "7-2"}, "5"},
    {"2*3^2", {"3^2", "2*9"}, "18"},
    {"2^3^2", {"3^2", "2^9"}, "512"},
    {"2^2^3^0", {"3^0", "2^1", "2^2"}, "4"},
    {"8/4/2", {"8/4", "2/2"}, "1"},
    {"10/4*2", {"10/4", "2,5*2"}, "5"},
    {"8-3-2", {"8-3", "5-2"}, "3"},
    {"1-2*3", {"2*3", "1-6"}, "-5"},
    {"-2^2", {"-2^2"}, "-4"},
    {"-2*3", {"-2*3"}, "-6"},
    {"-3+4", {"-3+4"}, "1"},
    {"-3-4", {"-3-4"}, "-7"},
    {"-2*3*4+1", {"-2*3", "-6*4", "-24+1"}, "-23"},
    {"+2*3*4", {"+2*3", "6*4"}, "24"},
    {"+2+3^2", {"3^2", "2+9"}, "11"},
    {"%5+3", {"%5+3"}, "8"},
    {"5%+3", {"5%+3"}, "8"},
};
INSTANTIATE_TEST_SUITE_P(Order, CEvaluateTest, ::testing::ValuesIn(kCases));

// Whole commands: bracket passes from the right, the rewriting, then the whole pass.
class CCommandOrderTest : public CDialogTest, public ::testing::WithParamInterface<COrderCase> {};

TEST_P(CCommandOrderTest, OperationsInOrder) {
  const COrderCase& c = GetParam();
  std::vector<CString> log;
  m_dlg->m_pOperateLog = &log;
  Calculate(c.text);
  EXPECT_EQ(Box(), c.result);
  EXPECT_EQ(Strings(log), Strings(c.operations));
}

const COrderCase kCommands[] = {
    {"2*(1+3)", {"1+3", "2*4"}, "8"},
    {"(1+2)*(3+4)", {"3+4", "1+2", "3*7"}, "21"},
    {"2-(0-3)", {"0-3", "2+3"}, "5"},
    {"2^(0-3)", {"0-3", "1/2", "0,5^3"}, "0,125"},
    {"5*2^(0-3)+1", {"0-3", "1/2", "0,5^3", "5*0,125", "0,625+1"}, "1,625"},
    {"2*(0-3)*(0-4)", {"0-4", "0-3", "+2*3", "6*4"}, "24"},
    {"(-(0-3))", {"0-3"}, "3"},
    {"(0-2)^2", {"0-2", "2^2"}, "4"},
    {"(0-2)^(0-1)", {"0-1", "0-2", "-1/2", "-0,5^1"}, "-0,5"},
    {"(1+1)^(0-2)", {"0-2", "1+1", "1/2", "0,5^2"}, "0,25"},
    {"(2*(0-3)+1)", {"0-3", "-2*3", "-6+1"}, "-5"},
    {"2^(3*(0-4))", {"0-4", "-3*4", "1/2", "0,5^12"}, "0,000244140625"},
    {"2^(0-3)^2", {"0-3", "3^2", "2^9"}, "512"},
    {"2^(0-3)^3", {"0-3", "-3^3", "1/2", "0,5^27"}, "0,000000007450580596923828125"},
    // A negative base: the power's sign follows the exponent's parity.
    {"(0-2)^3", {"0-2", "-2^3"}, "-8"},
    {"-(0-2)^2", {"0-2", "-2^2"}, "-4"},
    {"1-(0-2)^3", {"0-2", "-2^3", "1+8"}, "9"},
    {"3*(0-2)^3+1", {"0-2", "-2^3", "-3*8", "-24+1"}, "-23"},
    {"1+3*(0-2)^3", {"0-2", "-2^3", "3*8", "1-24"}, "-23"},
    {"2^(0-1)^3", {"0-1", "-1^3", "1/2", "0,5^1"}, "0,5"},
    // A value that reads "-0" carries no sign; one typed with more zeros does.
    {"2*(-0)", {"2*0"}, "0"},
    {"2*(-00)", {"-2*00"}, "-0"},
    {"1-(0*(0-1))", {"0-1", "-0*1", "1-0"}, "1"},
};
INSTANTIATE_TEST_SUITE_P(Commands, CCommandOrderTest, ::testing::ValuesIn(kCommands));

}  // namespace

#include "tests/calc/RandomExpressions.h"
#include "tests/calc/ReferenceModel.h"

#ifndef ZIFFRANT_REFERENCE_ITERATIONS
#define ZIFFRANT_REFERENCE_ITERATIONS 20000
#endif
#ifndef ZIFFRANT_REPEATED_GROUP_CASES
#define ZIFFRANT_REPEATED_GROUP_CASES 150
#endif

namespace {

// Runs one expression through the dialog and through the literal model; returns an empty text
// when both agree, otherwise what differs.
std::string CompareWithModel(CCalculation& dlg, CCalculation& model, const std::string& expression, unsigned rounding) {
  std::vector<CString> logDialog, logModel;
  dlg.m_nRounding = model.m_nRounding = rounding;
  dlg.m_strHistory.Empty();
  dlg.m_pOperateLog = &logDialog;
  dlg.m_ctlInput.UserSetText(CString(expression.c_str()));
  dlg.OnCalculate();
  dlg.m_pOperateLog = nullptr;
  const CString got = dlg.m_bCalcSucceeded ? dlg.m_strInput : CString("failed");
  model.m_pOperateLog = &logModel;
  model.m_strInput = CString(expression.c_str());
  if (!model.CheckSyntax()) return "generated text refused: " + expression;
  UINT count = 0;
  for (int k = 1; k < model.m_strInput.GetLength(); ++k)
    if (reference::IsOperator(model.m_strInput[k]) && model.m_strInput[k - 1] != '(') ++count;
  if (count == 0) return std::string();
  const CString expected = reference::Calculate(model, model.m_strInput);
  model.m_pOperateLog = nullptr;
  const CString want = model.m_bCalcFailed ? CString("failed") : expected;
  if (Strings(logDialog) == Strings(logModel) && got == want) return std::string();
  std::string a, b;
  for (const CString& t : logDialog) a += " «" + Utf8(t) + "»";
  for (const CString& t : logModel) b += " «" + Utf8(t) + "»";
  return "«" + expression + "» rounding " + std::to_string(rounding) + "\n  dialog:" + a + " -> " + Utf8(got) +
         "\n  model: " + b + " -> " + Utf8(want);
}

// The calculation against the literal model: the same Operate texts, in the same order,
// and the same result, on random expressions.
TEST(CReferenceTest, SameOperationsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 7);
  const std::uint64_t iterations = EnvNumber("ZIFFRANT_ITERATIONS", ZIFFRANT_REFERENCE_ITERATIONS);
  CGenerator generator(seed);
  auto dlg = MakeDialog(50, 4000000000u);
  auto model = MakeDialog(50, 4000000000u);
  CMessageRecorder messages;
  static const unsigned kRoundings[] = {0, 1, 3, 50};
  int failures = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 5; ++i) {
    const std::string difference = CompareWithModel(*dlg, *model, generator.Expression(), kRoundings[i % 4]);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), expression " << i << ": " << difference;
  }
}

// Long products of signed factors, where the sign changes run along one term many times.
TEST(CReferenceTest, SignedFactorChainsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 11);
  std::mt19937_64 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kFactors[] = {"(0-1)", "(0-2)", "3",         "(-1)",        "(0-1)^2", "(2*(0-1))",
                                         "(1+1)", "(0-3)^3", "(-(0-1))", "(1-(0-1)*(0-1))", "2^(0-1)", "(0-2)^(0-1)"};
  auto dlg = MakeDialog(3, 4000000000u);
  auto model = MakeDialog(3, 4000000000u);
  CMessageRecorder messages;
  int failures = 0;
  for (int i = 0; i < 1500 && failures < 5; ++i) {
    std::string term = pick(3) == 0 ? "-" : "";
    const int factors = 2 + pick(40);
    for (int f = 0; f < factors; ++f) {
      if (f) term += pick(4) == 0 ? "/" : "*";
      term += kFactors[pick(12)];
    }
    std::string expression;
    switch (pick(4)) {
      case 0: expression = term; break;
      case 1: expression = "(" + term + ")"; break;
      case 2: expression = "1-(" + term + ")*2"; break;
      default: expression = "2^(" + term + ")+(" + term + ")"; break;
    }
    const std::string difference = CompareWithModel(*dlg, *model, expression, 3);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), chain " << i << ": " << difference;
  }
}

// Deep brackets around long values, where the finished text right of a splice is set aside and
// brought back for the enclosing brackets.
TEST(CReferenceTest, DeepBracketsAroundLongValuesAsTheLiteralModel) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 13));
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kLeaves[] = {"1/3", "2/7", "(0-1/3)", "123456789012345678901234567890", "7", "(-5)", "0,5"};
  static const char* const kOps[] = {"+", "-", "*", "/"};
  std::function<std::string(int)> nested = [&](int depth) -> std::string {
    if (depth == 0 || pick(4) == 0) return kLeaves[pick(7)];
    std::string s = "(" + std::string(pick(5) == 0 ? "-" : "") + nested(depth - 1) + kOps[pick(4)] + nested(depth - 1) + ")";
    if (pick(6) == 0) s += pick(2) ? "^2" : "^(0-1)";
    return s;
  };
  auto dlg = MakeDialog(50, 4000000000u);
  auto model = MakeDialog(50, 4000000000u);
  CMessageRecorder messages;
  int failures = 0;
  for (int i = 0; i < 400 && failures < 5; ++i) {
    const std::string expression = nested(3 + pick(8)) + "+" + nested(2);
    const std::string difference = CompareWithModel(*dlg, *model, expression, pick(2) ? 50 : 7);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "deep " << i << ": " << difference.substr(0, 3000);
  }
}

// Products and nests of one bracketed group repeated, with signed products at several bracket
// levels inside: the sign changes of many factors share remembered term starts per level.
TEST(CReferenceTest, RepeatedSignedGroupsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 17);
  std::mt19937_64 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kLeaves[] = {"(0-1)", "(0-2)", "1", "2", "(-1)", "3", "(0-1)^2", "2^(0-1)", "(0-2)^(0-1)", "0,5"};
  std::function<std::string(int)> sum;
  auto product = [&](int depth) {
    std::string s;
    const int factors = 1 + pick(4);
    for (int f = 0; f < factors; ++f) {
      if (f) s += pick(4) == 0 ? "/" : "*";
      s += depth > 0 && pick(3) == 0 ? "(" + sum(depth - 1) + ")" : kLeaves[pick(10)];
    }
    return s;
  };
  sum = [&](int depth) {
    std::string s = pick(4) == 0 ? "-" : "";
    s += product(depth);
    const int more = pick(3);
    for (int t = 0; t < more; ++t) s += (pick(2) ? "+" : "-") + product(depth);
    return s;
  };
  auto dlg = MakeDialog(3, 4000000000u);
  auto model = MakeDialog(3, 4000000000u);
  CMessageRecorder messages;
  int failures = 0;
  const std::uint64_t cases = EnvNumber("ZIFFRANT_ITERATIONS", ZIFFRANT_REPEATED_GROUP_CASES);
  for (std::uint64_t i = 0; i < cases && failures < 5; ++i) {
    const std::string group = "(" + sum(2) + ")";
    const int copies = 2 + pick(30);
    std::string expression;
    switch (pick(4)) {
      case 0:  // group*group*...*1
        for (int c = 0; c < copies; ++c) expression += group + (pick(5) == 0 ? "/" : "*");
        expression += "1";
        break;
      case 1:  // ((...(1*group)*group)...)
        expression = std::string(static_cast<size_t>(copies), '(') + "1";
        for (int c = 0; c < copies; ++c) expression += "*" + group + ")";
        break;
      case 2:  // (group*(group*(...)))
        for (int c = 0; c < copies; ++c) expression += "(" + group + "*";
        expression += "1" + std::string(static_cast<size_t>(copies), ')');
        break;
      default:  // sums of products of the group
        for (int c = 0; c < copies; ++c) expression += (c ? (pick(2) ? "-" : "+") : "") + group + "*" + group;
        break;
    }
    const std::string difference = CompareWithModel(*dlg, *model, expression, pick(2) ? 3 : 50);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), case " << i << ": " << difference.substr(0, 3000);
  }
}

}  // namespace
