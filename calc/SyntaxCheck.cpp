// The syntax check (see SyntaxCheck.h). A valid text passes in one pass over the characters as
// they stand, blanks skipped in place. Any fault sends the text through the rules one at a time,
// a table of rules in the order their messages are ranked.
#include "calc/SyntaxCheck.h"

#include <cstdint>
#include <optional>
#include <string>

#include "calc/CalcTexts.h"
#include "calc/Operators.h"
#include "number/TextScan.h"

using Operators::IsDigit;
using Operators::IsNonSign;
using Operators::IsOperator;

namespace {

// Every rule at once over the characters without the blanks, as a table of the pairs of
// consecutive kinds of characters that may stand together, and the counts of brackets and
// commas. The kinds:
enum CKind : std::uint8_t {
  kD,  // a digit
  kC,  // a comma
  kS,  // "-"
  kN,  // "+", "*", "/", "^"
  kO,  // "("
  kX,  // ")"
  kM,  // "%"
  kEdge,     // before the first character (a row) or after the last (a column)
  kInvalid,  // a character no expression may hold (a column)
  kSpace,    // a blank: skipped
};
constexpr CKind KindOf(char c) {
  if (IsDigit(c)) return kD;
  if (c == ',') return kC;
  if (c == '-') return kS;
  if (IsNonSign(c)) return kN;
  if (c == '(') return kO;
  if (c == ')') return kX;
  if (c == '%') return kM;
  if (c == ' ') return kSpace;
  return kInvalid;
}
constexpr bool IsOperatorKind(unsigned k) { return k == kS || k == kN; }
// Whether `b` may follow `a` (a is kEdge at the start, b kEdge at the end).
constexpr bool MayFollow(unsigned a, unsigned b) {
  if (b == kInvalid) return false;
  // What a character allows after it.
  if (a == kO && (b == kN || b == kX)) return false;                                // "(" not before "+*/^)"
  if (a == kX && !(IsOperatorKind(b) || b == kX || b == kEdge)) return false;        // an operator after ")"
  if (a == kC && !(b == kD || b == kEdge)) return false;                             // a comma before a digit
  if (IsOperatorKind(a) && !(b == kD || b == kC || b == kO)) return false;           // a number or "(" after an operator
  // What a character allows before it.
  if (b == kO && !(a == kEdge || IsOperatorKind(a) || a == kO)) return false;       // "(" after an operator or "("
  if (b == kX && (IsOperatorKind(a) || a == kEdge)) return false;                    // no operator before ")"
  if (b == kN && a == kEdge) return false;                                           // no "+", "*", "/", "^" first
  return true;
}
struct CTables {
  std::uint8_t kind[256];
  bool follows[kEdge + 1][kInvalid + 1];
  constexpr CTables() : kind(), follows() {
    for (int c = 0; c < 256; ++c) kind[c] = KindOf(static_cast<char>(c));
    for (unsigned a = 0; a <= kEdge; ++a)
      for (unsigned b = 0; b <= kInvalid; ++b) follows[a][b] = MayFollow(a, b);
  }
};
constexpr CTables kTables;
bool IsAllowed(char c) { return kTables.kind[static_cast<unsigned char>(c)] != kInvalid; }

class COnePass {
public:
  bool Run(std::string_view text) { return RunOver(text.data(), text.size(), m_bBlanks, m_nBinary); }

  bool m_bBlanks = false;
  // The binary operators: every operator but one at the start or after "(".
  std::uint64_t m_nBinary = 0;

private:
  // The state lives in locals, so that it stays in registers; the counts are written out when
  // the text passes.
  static bool RunOver(const char* p, std::size_t n, bool& blanksOut, std::uint64_t& binaryOut) {
    unsigned prev = kEdge;
    std::int64_t depth = 0;
    bool comma = false;        // the number has a comma (an operator ends the number)
    bool secondComma = false;  // and another one: the text must end there
    bool blanks = false;
    std::uint64_t binary = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned k = kTables.kind[static_cast<unsigned char>(p[i])];
      if (k == kSpace) {
        blanks = true;
        continue;
      }
      if (!kTables.follows[prev][k] || secondComma) return false;
      const unsigned before = prev;
      prev = k;
      switch (k) {
        case kD:
          // The digits straight after it: skipped a word at a time.
          i += TextScan::DigitRun(p + i + 1, n - i - 1);
          break;
        case kC:
          secondComma = comma;
          comma = true;
          break;
        case kS:
        case kN:
          if (before != kEdge && before != kO) ++binary;
          comma = false;
          break;
        case kO:
        case kX: {
          // A run of the same bracket: only the depth moves.
          const char bracket = p[i];
          std::size_t run = 1;
          while (i + run < n && p[i + run] == bracket) ++run;
          i += run - 1;
          const auto moved = static_cast<std::int64_t>(run);
          depth += k == kO ? moved : -moved;
          if (depth < 0) return false;  // brackets in order
          break;
        }
        default:
          break;
      }
    }
    blanksOut = blanks;
    binaryOut = binary;
    return kTables.follows[prev][kEdge] && depth == 0;
  }
};

// The rules one at a time. Each finds its first broken place in the text without blanks, or
// nothing; the first rule of the table that finds one is reported.
struct CPlace {
  std::uint64_t start, end;
};
using CFinder = std::optional<CPlace> (*)(std::string_view s);

enum class CMark {
  kNone,          // no place is marked
  kAfterMessage,  // the message first, then the place
  kBeforeMessage, // the place first, then the message
};

struct CRule {
  const char* message;
  CMark mark;
  CFinder find;
};

std::optional<CPlace> TwoOperators(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (IsOperator(s[i]) && IsOperator(s[i + 1])) return CPlace{i, i + 2};
  return std::nullopt;
}
std::optional<CPlace> NonSignAtStart(std::string_view s) {
  if (!s.empty() && IsNonSign(s[0])) return CPlace{0, 1};
  return std::nullopt;
}
std::optional<CPlace> BracketCount(std::string_view s) {
  std::uint64_t opens = 0, closes = 0;
  for (const char c : s) {
    opens += c == '(';
    closes += c == ')';
  }
  if (opens != closes) return CPlace{0, 0};
  return std::nullopt;
}
std::optional<CPlace> BracketOrder(std::string_view s) {
  std::int64_t depth = 0;
  for (const char c : s) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return CPlace{0, 0};
  }
  return std::nullopt;
}
std::optional<CPlace> OpenAfterOperand(std::string_view s) {
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] == '(' && !IsOperator(s[i - 1]) && s[i - 1] != '(') return CPlace{i, i + 1};
  return std::nullopt;
}
std::optional<CPlace> NonSignBetweenOpens(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i)
    if (s[i] == '(' && IsNonSign(s[i - 1]) && s[i - 2] == '(') return CPlace{i - 2, i};
  return std::nullopt;
}
std::optional<CPlace> CloseAfterOperator(std::string_view s) {
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] == ')' && IsOperator(s[i - 1])) return CPlace{i - 1, i};
  return std::nullopt;
}
std::optional<CPlace> OperandAfterClose(std::string_view s) {
  for (std::size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == ')' && !IsOperator(s[i + 1]) && s[i + 1] != ')') return CPlace{i, i + 1};
  return std::nullopt;
}
std::optional<CPlace> WrongAfterOpen(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '(' && (IsNonSign(s[i + 1]) || s[i + 1] == ')')) return CPlace{i, i + 1};
  return std::nullopt;
}
std::optional<CPlace> CommaBeforeNonDigit(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == ',' && !IsDigit(s[i + 1])) return CPlace{i, i + 1};
  return std::nullopt;
}
std::optional<CPlace> OperatorBeforeNonOperand(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (IsOperator(s[i]) && !IsDigit(s[i + 1]) && s[i + 1] != ',' && s[i + 1] != '(') return CPlace{i, i + 1};
  return std::nullopt;
}
std::optional<CPlace> OperatorAtEnd(std::string_view s) {
  if (!s.empty() && IsOperator(s.back())) return CPlace{s.size() - 1, s.size()};
  return std::nullopt;
}
// The last character is not looked at: "1,2," passes.
std::optional<CPlace> TwoCommas(std::string_view s) {
  bool comma = false;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (c == ',') {
      if (comma) return CPlace{i, i + 1};
      comma = true;
    } else if (IsOperator(c) || c == ')') {
      comma = false;
    }
  }
  return std::nullopt;
}

using namespace CalcTexts;
const CRule kRules[] = {
    {kTwoOperators, CMark::kAfterMessage, TwoOperators},
    {kSyntax, CMark::kAfterMessage, NonSignAtStart},
    {kBracketCount, CMark::kNone, BracketCount},
    {kBracketOrder, CMark::kNone, BracketOrder},
    {kOperatorBeforeBracket, CMark::kBeforeMessage, OpenAfterOperand},
    {kWrongOperator, CMark::kBeforeMessage, NonSignBetweenOpens},
    {kOperatorBeforeBracket, CMark::kBeforeMessage, CloseAfterOperator},
    {kOperatorAfterBracket, CMark::kBeforeMessage, OperandAfterClose},
    {kAfterOpenBracket, CMark::kBeforeMessage, WrongAfterOpen},
    {kDigitAfterComma, CMark::kBeforeMessage, CommaBeforeNonDigit},
    {kAfterOperator, CMark::kBeforeMessage, OperatorBeforeNonOperand},
    {kOperatorAtEnd, CMark::kBeforeMessage, OperatorAtEnd},
    {kTwoCommas, CMark::kBeforeMessage, TwoCommas},
};

std::uint64_t CountBinaryOperators(std::string_view s) {
  std::uint64_t count = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (IsOperator(s[i]) && s[i - 1] != '(') ++count;
  return count;
}

void RemoveBlanks(std::string_view typed, std::string& out) {
  out.clear();
  for (const char c : typed)
    if (c != ' ') out.push_back(c);
}

}  // namespace

namespace SyntaxCheck {

bool PassesInOnePass(std::string_view typed) { return COnePass().Run(typed); }

CVerdict CheckRuleByRule(std::string_view typed, std::string& checked) {
  CVerdict verdict;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (!IsAllowed(typed[i])) {
      checked.assign(typed);
      verdict.fault = {kInvalidChar, true, false, true, false, i, i + 1};
      return verdict;
    }
  }
  RemoveBlanks(typed, checked);
  for (const CRule& rule : kRules) {
    const std::optional<CPlace> place = rule.find(checked);
    if (!place) continue;
    CFault& fault = verdict.fault;
    fault.message = rule.message;
    fault.marked = rule.mark != CMark::kNone;
    fault.markFirst = rule.mark == CMark::kBeforeMessage;
    fault.showChecked = rule.find == TwoOperators;  // the box shows the checked text from here on
    fault.start = place->start;
    fault.end = place->end;
    return verdict;
  }
  verdict.passed = true;
  verdict.binaryOperators = CountBinaryOperators(checked);
  return verdict;
}

CVerdict Check(std::string_view typed, std::string& checked) {
  COnePass pass;
  if (!pass.Run(typed)) return CheckRuleByRule(typed, checked);
  checked.clear();
  if (pass.m_bBlanks) RemoveBlanks(typed, checked);
  CVerdict verdict;
  verdict.passed = true;
  verdict.binaryOperators = pass.m_nBinary;
  return verdict;
}

}  // namespace SyntaxCheck
