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

// What the rules need to know of a character, as bits: one table look-up per character.
enum : std::uint8_t {
  kAllowed = 1,  // the characters an expression may hold
  kDigit = 2,
  kComma = 4,
  kOperator = 8,
  kNonSign = 16,  // "+", "*", "/", "^"
  kOpen = 32,
  kClose = 64,
  kBlank = 128,
};
constexpr std::uint8_t ClassOf(char c) {
  if (IsDigit(c)) return kAllowed | kDigit;
  if (c == ',') return kAllowed | kComma;
  if (IsOperator(c)) return kAllowed | kOperator | (IsNonSign(c) ? kNonSign : 0);
  if (c == '(') return kAllowed | kOpen;
  if (c == ')') return kAllowed | kClose;
  if (c == ' ') return kAllowed | kBlank;
  if (c == '%') return kAllowed;
  return 0;
}
struct CClasses {
  std::uint8_t of[256];
  constexpr CClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = ClassOf(static_cast<char>(c));
  }
};
constexpr CClasses kClasses;
std::uint8_t Class(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }
bool IsAllowed(char c) { return (Class(c) & kAllowed) != 0; }

// Every rule at once over the characters without the blanks. A character is judged when the
// next one is known: `prev2`, `prev`, `cur`, `next` are the classes of consecutive characters
// that are not blanks (0 before the first and after the last).
class COnePass {
public:
  bool Run(std::string_view text) {
    // The window lives in locals, not in members, so that it stays in registers.
    CWindow w;
    bool blanks = false;
    std::uint64_t binary = 0;
    const bool passed = RunOver(text.data(), text.size(), w, blanks, binary);
    m_bBlanks = blanks;
    m_nBinary = binary;
    return passed;
  }

  bool m_bBlanks = false;
  // The binary operators: every operator but one at the start or after "(".
  std::uint64_t m_nBinary = 0;

private:
  struct CWindow {
    std::uint8_t prev2 = 0;
    std::uint8_t prev = 0;
    std::uint8_t cur = 0;
    std::int64_t depth = 0;
    bool comma = false;
  };

  static bool RunOver(const char* p, std::size_t n, CWindow& w, bool& blanks, std::uint64_t& binary) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t k = Class(p[i]);
      if ((k & kAllowed) == 0) return false;
      if ((k & kBlank) != 0) {
        blanks = true;
        continue;
      }
      // A digit after a digit breaks no rule: only the window moves on.
      if ((k & w.cur & kDigit) != 0) {
        w.prev2 = w.prev;
        w.prev = w.cur;
        continue;
      }
      if (w.cur != 0 && !Judge(w, k)) return false;
      if (w.cur == 0 && (k & kNonSign) != 0) return false;  // no "+", "*", "/" or "^" at the start
      if ((k & kOperator) != 0 && w.cur != 0 && (w.cur & kOpen) == 0) ++binary;
      w.prev2 = w.prev;
      w.prev = w.cur;
      w.cur = k;
      if ((k & (kOpen | kClose)) != 0 && w.prev == k) {
        // More of the same bracket: each but the last is judged between two of its kind, which
        // breaks no rule, so only the depth moves. The last is judged as usual, and with it the
        // order of the closing brackets (the depth only falls in their run).
        const char bracket = p[i];
        std::size_t run = 0;
        while (i + 1 + run < n && p[i + 1 + run] == bracket) ++run;
        const auto moved = static_cast<std::int64_t>(run);
        w.depth += (k & kOpen) != 0 ? moved : -moved;
        i += run;
        continue;
      }
      if ((k & kDigit) != 0) {
        // The digits straight after it move the window only, as above: skipped a word at a time.
        const std::size_t run = TextScan::DigitRun(p + i + 1, n - i - 1);
        if (run > 0) {
          w.prev2 = run >= 2 ? k : w.prev;
          w.prev = k;
          i += run;
        }
      }
    }
    if (w.cur == 0) return true;
    if ((w.cur & kOperator) != 0) return false;  // no operator at the end
    return Judge(w, 0) && w.depth == 0;
  }

  // Judges the character of w.cur, now that the class of the next one is known.
  static bool Judge(CWindow& w, std::uint8_t next) {
    const std::uint8_t c = w.cur;
    if ((c & kOpen) != 0) {
      ++w.depth;
      if (w.prev != 0 && (w.prev & (kOperator | kOpen)) == 0) return false;  // "(" after an operator or "("
      if ((w.prev & kNonSign) != 0 && (w.prev2 & kOpen) != 0) return false;  // no "(+(" and the like
      if ((next & (kNonSign | kClose)) != 0) return false;                   // "(" not before "+*/^)"
    } else if ((c & kClose) != 0) {
      if (--w.depth < 0) return false;                                                // brackets in order
      if ((w.prev & kOperator) != 0) return false;                                    // no operator before ")"
      if (next != 0 && w.prev != 0 && (next & (kOperator | kClose)) == 0) return false;  // an operator after ")"
    } else if ((c & kComma) != 0) {
      if (next != 0 && (next & kDigit) == 0) return false;  // a comma must be followed by a digit
      if (next != 0 && w.comma) return false;               // one comma per number
      w.comma = true;
    } else if ((c & kOperator) != 0) {
      if ((next & kOperator) != 0) return false;                                // no two operators
      if (next != 0 && (next & (kDigit | kComma | kOpen)) == 0) return false;  // a number or "(" after one
    }
    if ((c & (kOperator | kClose)) != 0) w.comma = false;
    return true;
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
