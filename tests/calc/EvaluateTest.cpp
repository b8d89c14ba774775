// The evaluation order: which operations are computed for a text without brackets and for
// texts with brackets (their count and the result); and the calculation against the literal
// text model on random expressions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "calc/SyntaxCheck.h"
#include "tests/calc/CalcRun.h"

namespace {

struct COrderCase {
  const char* text;
  std::vector<const char*> operations;
  const char* result;
};
std::ostream& operator<<(std::ostream& os, const COrderCase& c) { return os << c.text; }

// The operations, listed in their order, are counted; the result is the canonical value.
void ExpectOperations(const COrderCase& c) {
  const CCalcOutcome outcome = Calc(c.text[0] == '+' ? c.text + 1 : c.text);
  EXPECT_EQ(outcome.m_strValue, c.result);
  EXPECT_EQ(outcome.m_nOperations, c.operations.size());
}

class CEvaluateTest : public ::testing::TestWithParam<COrderCase> {};

TEST_P(CEvaluateTest, OperationsInOrder) { ExpectOperations(GetParam()); }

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

// Texts with brackets: bracket passes from the right, the rewriting, then the whole pass.
class CCommandOrderTest : public ::testing::TestWithParam<COrderCase> {};

TEST_P(CCommandOrderTest, OperationsInOrder) { ExpectOperations(GetParam()); }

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

// Runs one expression through the calculation and through the literal model; returns an empty
// text when both agree (result, failure, operations, digit counts), otherwise what differs.
std::string CompareWithModel(const std::string& expression, unsigned rounding,
                             std::uint32_t capacity = CalcLimits::kCapacityDefault) {
  const CCalcOutcome outcome = Calc(expression, rounding, CCalcSettings::kAllDigits, capacity);
  std::string checked;
  const SyntaxCheck::CVerdict verdict = SyntaxCheck::Check(expression, checked);
  if (!verdict.passed) return "generated text refused: " + expression;
  if (verdict.binaryOperators == 0) return std::string();
  reference::COperator model;
  model.m_nRounding = rounding;
  model.m_nCapacity = capacity;
  std::vector<std::string> operations;
  model.m_pLog = &operations;
  const CString expected = reference::Calculate(model, CString(checked.empty() ? expression : checked));
  auto describe = [](bool failed, CCalcFailure failure, const std::string& value, std::uint64_t count,
                     std::uint64_t intDigits, std::uint64_t fracDigits) {
    return (failed ? "failed " + std::to_string(static_cast<int>(failure)) : value) + " after " +
           std::to_string(count) + " operations, digits " + std::to_string(intDigits) + "," +
           std::to_string(fracDigits);
  };
  const std::string got = describe(!outcome.Succeeded(), outcome.m_failure, outcome.m_strValue, outcome.m_nOperations,
                                   outcome.m_nIntDigits, outcome.m_nFracDigits);
  // A failed calculation reports no operations and no digits.
  const std::string want =
      model.m_bCalcFailed ? describe(true, model.m_failure, "", 0, 0, 0)
                          : describe(false, CCalcFailure::kNone, expected.Str(), model.m_nOperations, model.m_nIntDigits,
                                     model.m_nFracDigits);
  if (got == want) return std::string();
  std::string list;
  for (const std::string& t : operations) list += " «" + t + "»";
  return "«" + expression + "» rounding " + std::to_string(rounding) + "\n  calculation: " + got +
         "\n  model:       " + want + "\n  model's operations:" + list;
}

// The calculation against the literal model on random expressions, at the default capacity and
// at the largest (a quarter of the expressions there).
class CReferenceCapacityTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CReferenceCapacityTest, SameOperationsAsTheLiteralModel) {
  const std::uint32_t capacity = GetParam();
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 7);
  const std::uint64_t all = EnvNumber("ZIFFRANT_ITERATIONS", ZIFFRANT_REFERENCE_ITERATIONS);
  const std::uint64_t iterations = capacity == CalcLimits::kCapacityDefault ? all : (all + 3) / 4;
  CGenerator generator(seed, false);
  static const unsigned kRoundings[] = {0, 1, 3, 50};
  int failures = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 5; ++i) {
    const std::string difference = CompareWithModel(generator.Expression(), kRoundings[i % 4], capacity);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), capacity " << capacity << ", expression " << i << ": "
                  << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Capacities, CReferenceCapacityTest,
                         ::testing::Values(CalcLimits::kCapacityDefault, CalcLimits::kCapacityMax));

// Long products of signed factors, where the sign changes run along one term many times.
TEST(CReferenceTest, SignedFactorChainsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 11);
  std::mt19937_64 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kFactors[] = {"(0-1)", "(0-2)", "3",         "(-1)",        "(0-1)^2", "(2*(0-1))",
                                         "(1+1)", "(0-3)^3", "(-(0-1))", "(1-(0-1)*(0-1))", "2^(0-1)", "(0-2)^(0-1)"};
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
    const std::string difference = CompareWithModel(expression, 3);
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
  int failures = 0;
  for (int i = 0; i < 400 && failures < 5; ++i) {
    const std::string expression = nested(3 + pick(8)) + "+" + nested(2);
    const std::string difference = CompareWithModel(expression, pick(2) ? 50 : 7);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "deep " << i << ": " << difference.substr(0, 3000);
  }
}

// Brackets around a single operand, nested and signed at any level, in every place a bracket
// value's sign goes somewhere else: a base, an exponent, a factor, a term, a whole.
TEST(CReferenceTest, SignedSingleOperandNestsAsTheLiteralModel) {
  std::mt19937_64 rng(EnvNumber("ZIFFRANT_SEED", 19));
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kLeaves[] = {"2", "0", "0,5", "(1+2)", "1/3", "(0-3)", "(-0)"};
  static const char* const kPlaces[] = {"X", "2*X", "X*3", "X^2", "2^X", "3-X", "X+1", "X^X", "(X)^(X)", "1/X"};
  auto nest = [&]() {
    std::string s = kLeaves[pick(7)];
    for (int level = pick(6); level-- > 0;) s = "(" + std::string(pick(2) == 0 ? "-" : "") + s + ")";
    return s;
  };
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 5; ++i) {
    std::string expression = kPlaces[pick(10)];
    for (std::size_t at; (at = expression.find('X')) != std::string::npos;) expression.replace(at, 1, nest());
    const std::string difference = CompareWithModel(expression, pick(2) ? 50 : 3);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "nest " << i << ": " << difference;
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
    const std::string difference = CompareWithModel(expression, pick(2) ? 3 : 50);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), case " << i << ": " << difference.substr(0, 3000);
  }
}

// A long running value changed by many short operands, which the evaluation does in place:
// sums and differences across carries and borrows (runs of nines and zeros, a top limb that
// borrows away), products by one-limb factors, short operands at every scale.
TEST(CReferenceTest, LongValuesChangedByShortOperandsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 19);
  std::mt19937_64 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* const kTerms[] = {"1",    "0",   "9",    "99999999", "100000000", "0,5", "0,05", "2,5",
                                       "12345678,87654321", "0,000000001", "555555555555555555555555555555555555",
                                       "(-3)", "(0-0,25)", "7*3"};
  static const char* const kFactors[] = {"2", "5", "10", "99", "12345678", "99999999", "3", "7", "100000000", "0,5"};
  int failures = 0;
  for (int i = 0; i < 600 && failures < 5; ++i) {
    const int length = 33 + pick(120);
    std::string first = std::to_string(1 + pick(9));
    const char run = "9051"[pick(4)];
    const int repeated = pick(length);
    for (int d = 1; d < length; ++d) first += d <= repeated ? run : static_cast<char>('0' + pick(10));
    if (pick(2) == 0) first.insert(static_cast<std::size_t>(1 + pick(length - 1)), ",");
    std::string expression = (pick(3) == 0 ? "-" : "") + first;
    const int operations = 1 + pick(30);
    for (int k = 0; k < operations; ++k) {
      if (pick(3) == 0) {
        expression += std::string("*") + kFactors[pick(10)];
      } else {
        expression += (pick(2) ? "+" : "-") + std::string(kTerms[pick(14)]);
      }
    }
    const std::string difference = CompareWithModel(expression, pick(2) ? 3 : 50);
    if (difference.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), chain " << i << ": " << difference.substr(0, 3000);
  }
}

}  // namespace
