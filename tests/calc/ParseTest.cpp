// The parse and the runs of plain-number terms it holds as one slot.
//
// The parse is held against a plain reader that lists each group's operands one by one: the
// slots, with every run read back as its numbers, must be that list, every run must consist of
// terms of their own, and no two neighbouring terms of their own may stand in separate slots.
//
// The evaluation of runs is held against two oracles: the literal model (result, failure,
// operations, digit counts) on texts of some hundred operands, and on long texts the same text
// with every number in brackets, which no run takes (the slot per number of the general road):
// the outcome, its message, the operations and the progress reports must be the same.
//
// ZIFFRANT_SEED and ZIFFRANT_ITERATIONS change the seed and the number of texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calc/CalcLimits.h"
#include "calc/Calculate.h"
#include "calc/Parse.h"
#include "calc/SyntaxCheck.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/RandomExpressions.h"
#include "tests/calc/ReferenceModel.h"

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '%'; }

// An operand as the plain reader sees it: the operator in front of it (0 at a group's start),
// and a number (its text) or a group (its number, counted by "(" from 1).
struct COperandSeen {
  char op;
  bool group;
  std::uint64_t at, end;  // a number's text [at, end); a group: at is its number
  bool operator==(const COperandSeen&) const = default;
};

// Each group's operands in a checked text, by a reader of its own.
std::vector<std::vector<COperandSeen>> ReadGroups(const std::string& text) {
  std::vector<std::vector<COperandSeen>> groups(1);
  std::vector<std::uint64_t> open{0};
  char op = 0;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(') {
      const std::uint64_t g = groups.size();
      groups[open.back()].push_back({op, true, g, 0});
      groups.emplace_back();
      open.push_back(g);
      op = 0;
      ++i;
      if (i < text.size() && text[i] == '-') ++i;
    } else if (c == ')') {
      open.pop_back();
      ++i;
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
      op = c;
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && IsNumberChar(text[end])) ++end;
      groups[open.back()].push_back({op, false, i, end});
      op = 0;
      i = end;
    }
  }
  return groups;
}

// A number that is a term of its own: no "*", "/" or "^" in front of it or after it.
bool IsOwnTerm(const std::string& text, const COperandSeen& o) {
  if (o.group || o.op == '*' || o.op == '/' || o.op == '^') return false;
  return o.end == text.size() || (text[o.end] != '*' && text[o.end] != '/' && text[o.end] != '^');
}

// What the parse holds against the plain reader's list; empty when they agree.
std::string CheckParse(const std::string& text) {
  Parse::CProgram program;
  Parse::ParseExpression(text, program);
  const auto seen = ReadGroups(text);
  if (program.groups.size() != seen.size()) return "group count";
  for (std::uint64_t g = 0; g < seen.size(); ++g) {
    const Parse::CSlot* s = program.SlotsOf(g);
    const std::vector<COperandSeen>& want = seen[g];
    std::size_t k = 0;
    bool lastOwnTerm = false;  // the slot before is a number or run that is a term of its own
    for (std::uint64_t j = 0; j < program.groups[g].count; ++j) {
      const std::string where = "group " + std::to_string(g) + " slot " + std::to_string(j) + ": ";
      if (k == want.size()) return where + "more slots than operands";
      if (s[j].Op() != want[k].op) return where + "operator";
      if (s[j].Kind() == Parse::CKind::kGroup) {
        if (!want[k].group || s[j].Ref() != want[k].at) return where + "group operand";
        ++k;
        lastOwnTerm = false;
        continue;
      }
      if (s[j].Kind() == Parse::CKind::kNumber) {
        if (want[k].group || s[j].Ref() != want[k].at) return where + "number operand";
        const bool own = IsOwnTerm(text, want[k]);
        if (own && lastOwnTerm) return where + "a term of its own next to another, not in one run";
        lastOwnTerm = own;
        ++k;
        continue;
      }
      if (s[j].Kind() != Parse::CKind::kRun) return where + "kind";
      if (lastOwnTerm) return where + "a run next to a term of its own";
      const Parse::CRun run = program.runs[s[j].Ref()];
      if (want[k].group || run.first != want[k].at) return where + "run start";
      std::size_t numbers = 0;
      for (; k < want.size() && !want[k].group && want[k].at < run.end; ++k, ++numbers) {
        if (!IsOwnTerm(text, want[k])) return where + "a run number that is not a term of its own";
        if (numbers > 0 && want[k].at != want[k - 1].end + 1) return where + "a gap in a run";
        if (want[k].end > run.end) return where + "run end inside a number";
      }
      if (numbers < 2) return where + "a run of fewer than two numbers";
      if (want[k - 1].end != run.end) return where + "run end";
      lastOwnTerm = true;
    }
    if (k != want.size()) return "group " + std::to_string(g) + ": fewer slots than operands";
  }
  return std::string();
}

// Random checked texts rich in runs: long sums of short numbers broken by products, quotients,
// powers, brackets and signs, with long numbers, fraction digits beyond the rounding, "%" in
// numbers, numbers at the operand limit (their sums overflow), divisions by zero.
class CRunText {
public:
  explicit CRunText(std::uint64_t seed) : m_rng(seed) {}

  std::string Text(int terms, int depth = 0) {
    std::string s = Pick(6) == 0 ? "-" : "";
    for (int t = 0; t < terms; ++t) {
      if (t > 0) s += Pick(3) == 0 ? '-' : '+';
      s += Term(depth);
    }
    return s;
  }

private:
  int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
    return s;
  }
  std::string Number() {
    switch (Pick(40)) {
      case 0: return Digits(19 + Pick(30));                                  // beyond 18 or 36 digits
      case 1: return std::string(CalcLimits::OperandLimit(CalcLimits::kCapacityDefault), '9');  // at the limit
      case 2: return std::string(CalcLimits::OperandLimit(CalcLimits::kCapacityDefault) + 1, '1');  // beyond it
      case 3: return Digits(1 + Pick(3)) + "," + Digits(4 + Pick(60));        // beyond the rounding
      case 4: return Digits(1 + Pick(2)) + "%" + Digits(Pick(2));            // a mark inside
      case 5: return "," + Digits(1 + Pick(3));
      case 6: return Digits(1 + Pick(3)) + "%," + Digits(1) + "%";
      case 7: return Digits(2) + "," + Digits(3) + "0";
      case 8: return "0";
      default: return Pick(4) == 0 ? Digits(1 + Pick(18)) + (Pick(2) ? "," + Digits(1 + Pick(3)) : "") : Digits(1 + Pick(2));
    }
  }
  std::string Term(int depth) {
    switch (Pick(25)) {
      case 0: return Number() + "*" + Number();
      case 1: return Number() + "/" + (Pick(4) == 0 ? "0" : Number());
      case 2: return Digits(1) + "^" + std::to_string(Pick(4));
      case 3: return depth < 3 ? "(" + Text(1 + Pick(8), depth + 1) + ")" : Number();
      case 4: return depth < 3 ? "(" + Text(1 + Pick(3), depth + 1) + ")*" + Number() : Number();
      default: return Number();
    }
  }

  std::mt19937_64 m_rng;
};

// The same text with every number in its own brackets: no run takes it.
std::string EveryNumberInBrackets(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsNumberChar(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsNumberChar(text[end])) ++end;
    out += "(" + text.substr(i, end - i) + ")";
    i = end;
  }
  return out;
}

class CProgressLog : public CCalcObserver {
public:
  void OnProgress(int position) override { m_positions.push_back(position); }
  bool IsCancelled() const override { return false; }
  std::vector<int> m_positions;
};

// Everything the outcome shows, and the progress reports.
std::string Describe(const std::string& text, std::uint32_t rounding) {
  CCalcSettings settings;
  settings.m_nRounding = rounding;
  settings.m_nVisibleDigits = CCalcSettings::kAllDigits;
  CProgressLog progress;
  const CCalcOutcome o = Calculate(text, settings, &progress);
  std::string d = std::to_string(static_cast<int>(o.m_failure)) + " «" + std::string(o.m_strMessage) + "» " +
                  o.m_strValue + " | " + o.m_strFull + " | " + o.m_strShort + " after " +
                  std::to_string(o.m_nOperations) + " operations, digits " + std::to_string(o.m_nIntDigits) + "," +
                  std::to_string(o.m_nFracDigits) + ", progress";
  for (int p : progress.m_positions) d += " " + std::to_string(p);
  return d;
}

std::string Shown(const std::string& text) {
  return text.size() > 200 ? text.substr(0, 100) + "…" + text.substr(text.size() - 100) : text;
}

TEST(CParseTest, SlotsAreTheOperandsWithMaximalRunsOfTermsOfTheirOwn) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261219);
  const std::uint64_t iterations = EnvNumber("ZIFFRANT_ITERATIONS", 3000);
  CGenerator general(seed);
  CRunText runs(seed);
  // Runs of brackets, opened at once, with signs after the last.
  for (const std::string text : {"(((1+2)))", "((-(1))+2)*3", "-((-2))^2", "((((((3))))))+(((4)))", "2*((5-1)+1)",
                                 "((1)+(2+3)*((4)))^(((-1)))"}) {
    EXPECT_EQ(CheckParse(text), "") << text;
  }
  int failures = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 5; ++i) {
    const std::string typed = i % 2 == 0 ? general.Expression() : runs.Text(1 + static_cast<int>(i % 40));
    std::string checked;
    const SyntaxCheck::CVerdict verdict = SyntaxCheck::Check(typed, checked);
    if (!verdict.passed) continue;
    const std::string text = checked.empty() ? typed : checked;
    const std::string fault = CheckParse(text);
    if (fault.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), text " << i << " «" << Shown(text) << "»: " << fault;
  }
}

// Runs at their edges, each beside the same text with its numbers in brackets: a run broken by
// each operator, by brackets and signs, a long number inside it, a sum that overflows at the
// limit inside it, a fraction beyond the rounding, a division by zero after it.
TEST(CParseTest, RunEdgesAsTheTextWithoutRuns) {
  const std::string limitNines(CalcLimits::OperandLimit(CalcLimits::kCapacityDefault), '9');
  const std::string beyond(CalcLimits::OperandLimit(CalcLimits::kCapacityDefault) + 1, '1');
  const std::string cases[] = {
      "1+2+3",
      "1+2*3+4+5",
      "1+2+3*4",
      "2*3+4+5",
      "1+2/3+4+5",
      "1+2+3/0+4+5",
      "1+2^3+4+5",
      "1+2+3^2",
      "-1+2+3",
      "-(1+2+3)+4+5",
      "(1+2)+3+4-(5-6-7)",
      "1+2+(3+4)+5+6",
      "(-1+2)^2+3+4",
      "2^(1+1+1)+1+1",
      "1+2+123456789012345678901234567890123456789+4+5",
      "1+2+9999999999999999999+4",
      "1+1+18446744073709551617+1",
      "1+1+1844674407370955,1617+1",
      "1+999999999999999999+1",
      "1+2+" + beyond + "+4",
      beyond + "+1+2",
      "1+2+" + limitNines + "+1+1",
      limitNines + "+1+2",
      limitNines + "-1+1+1",
      "0,5+0,25-1,125+0,0625",
      "1+0,123456789+2+3",
      "1%2+3%+4",
      ",5+5+,25",
      "999999999999999999+999999999999999999+999999999999999999",
      "99999999999999999999999999999999999+1+1-1-1",
  };
  for (const std::string& text : cases) {
    std::string checked;
    ASSERT_TRUE(SyntaxCheck::Check(text, checked).passed) << text;
    for (const std::uint32_t rounding : {0u, 2u, 50u}) {
      EXPECT_EQ(Describe(text, rounding), Describe(EveryNumberInBrackets(text), rounding))
          << "«" << Shown(text) << "» with rounding " << rounding;
    }
  }
}

// Random texts with runs against the literal model.
TEST(CParseTest, RandomRunsAsTheLiteralModel) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261219);
  const std::uint64_t iterations = EnvNumber("ZIFFRANT_ITERATIONS", 300);
  CRunText generator(seed);
  static const unsigned kRoundings[] = {0, 1, 3, 50};
  int failures = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 5; ++i) {
    const std::string typed = generator.Text(2 + static_cast<int>(i % 120));
    const unsigned rounding = kRoundings[i % 4];
    std::string checked;
    const SyntaxCheck::CVerdict verdict = SyntaxCheck::Check(typed, checked);
    ASSERT_TRUE(verdict.passed) << typed;
    const CCalcOutcome outcome = Calc(typed, rounding, CCalcSettings::kAllDigits);
    reference::COperator model;
    model.m_nRounding = rounding;
    const CString expected = reference::Calculate(model, CString(checked.empty() ? typed : checked));
    const std::string got = outcome.Succeeded() ? outcome.m_strValue + " after " + std::to_string(outcome.m_nOperations) +
                                                      ", digits " + std::to_string(outcome.m_nIntDigits) + "," +
                                                      std::to_string(outcome.m_nFracDigits)
                                                : "failed " + std::to_string(static_cast<int>(outcome.m_failure));
    const std::string want = model.m_bCalcFailed
                                 ? "failed " + std::to_string(static_cast<int>(model.m_failure))
                                 : expected.Str() + " after " + std::to_string(model.m_nOperations) + ", digits " +
                                       std::to_string(model.m_nIntDigits) + "," + std::to_string(model.m_nFracDigits);
    if (got == want) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), text " << i << " «" << Shown(typed) << "» rounding "
                  << rounding << "\n  calculation: " << got << "\n  model:       " << want;
  }
}

// Long random texts with runs of thousands of terms against the same texts without runs.
TEST(CParseTest, LongRandomRunsAsTheTextWithoutRuns) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261219);
  const std::uint64_t iterations = EnvNumber("ZIFFRANT_ITERATIONS", 20);
  CRunText generator(seed + 1);
  int failures = 0;
  for (std::uint64_t i = 0; i < iterations && failures < 5; ++i) {
    const std::string text = generator.Text(1000 + static_cast<int>(i) * 250);
    const std::uint32_t rounding = i % 2 == 0 ? 2 : 50;
    const std::string got = Describe(text, rounding), want = Describe(EveryNumberInBrackets(text), rounding);
    if (got == want) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), text " << i << " «" << Shown(text) << "» rounding "
                  << rounding << "\n  with runs:    " << got.substr(0, 500) << "\n  without runs: " << want.substr(0, 500);
  }
}

// A run far longer than the progress steps: the operations and the progress as without runs,
// and the sum exact.
TEST(CParseTest, LongSumOfOnes) {
  std::string text = "1";
  for (int i = 1; i < 200000; ++i) text += i % 1000 == 999 ? "-1" : "+1";
  EXPECT_EQ(Describe(text, 50), Describe(EveryNumberInBrackets(text), 50));
  EXPECT_EQ(Calc(text).m_strValue, std::to_string(200000 - 2 * 200));
}

}  // namespace
