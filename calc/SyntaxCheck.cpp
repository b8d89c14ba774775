// The syntax check: the rules an expression must meet before it is parsed and evaluated. It
// guarantees the later stages: only digits, commas, "%", operators and brackets, no blank; no
// two operators in a row (so "-" is a sign only at the start or after "("); no "+", "*", "/"
// or "^" at the start and no operator at the end; brackets balanced and nested, "(" only at the
// start or after an operator or "(" and never before "+", "*", "/", "^" or ")", ")" never after
// an operator or "(" and followed only by an operator, ")" or the end; a comma followed by a
// digit (the last character apart), at most one comma in a number (the last character apart).
//
// A valid text passes in one pass over the characters as they stand, blanks skipped in place.
// Any fault sends the text through the rules one at a time, which report the first broken rule
// in the order the messages are ranked.
#include <cstdint>
#include <string>

#include "calc/CalcTexts.h"
#include "calc/Calculation.h"
#include "calc/Operators.h"
#include "platform/core/MessageBox.h"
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
  bool Run(const std::string& text) {
    // The window lives in locals, not in members, so that it stays in registers.
    CWindow w;
    bool blanks = false;
    UINT binary = 0;
    const bool passed = RunOver(text.data(), text.size(), w, blanks, binary);
    m_bBlanks = blanks;
    m_nBinary = binary;
    return passed;
  }

  bool m_bBlanks = false;
  // The binary operators: every operator but one at the start or after "(".
  UINT m_nBinary = 0;

private:
  struct CWindow {
    std::uint8_t prev2 = 0;
    std::uint8_t prev = 0;
    std::uint8_t cur = 0;
    int depth = 0;
    bool comma = false;
  };

  static bool RunOver(const char* p, std::size_t n, CWindow& w, bool& blanks, UINT& binary) {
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

}  // namespace

bool CCalculation::PassesSyntaxRules(const CString& text) { return COnePass().Run(text.Str()); }

BOOL CCalculation::CheckSyntax() {
  COnePass check;
  if (check.Run(m_strInput.Str())) {
    m_nErrorSelStart = m_nErrorSelEnd = -1;
    if (check.m_bBlanks) m_strInput.Remove(' ');
    m_nCheckedOperators = check.m_nBinary;
    return TRUE;
  }
  return CheckSyntaxRuleByRule();
}

BOOL CCalculation::CheckSyntaxRuleByRule() {
  m_nErrorSelStart = m_nErrorSelEnd = -1;
  // The checked text with its blanks: the input box shows it after the white space in front.
  const CString typed = m_strInput;
  bool boxShowsChecked = false;
  // Marks start..end of the checked text (blank-free: the positions after the blanks went) in
  // the input box (without scrolling), on the same characters among the typed blanks.
  auto select = [&](int start, int end, bool blankFree) {
    m_nErrorSelStart = start;
    m_nErrorSelEnd = end;
    int boxStart = start, boxEnd = end;
    if (blankFree && !boxShowsChecked) {
      // The positions of the start-th and the (end - 1)-th character that is not a blank.
      int seen = 0;
      boxStart = boxEnd = typed.GetLength();
      for (int i = 0; i < typed.GetLength(); ++i) {
        if (typed[i] == ' ') continue;
        if (seen == start) boxStart = i;
        if (seen == end - 1) boxEnd = i + 1;
        ++seen;
      }
    }
    if (!boxShowsChecked) {
      boxStart += m_nTypedLead;
      boxEnd += m_nTypedLead;
    }
    m_ctlInput.SetFocus();
    m_ctlInput.SetSel(boxStart, boxEnd, TRUE);
  };
  auto message = [](const char* text) { AfxMessageBox(CString::FromUtf8(text)); };
  // Selection first, then the message: the order of the bracket, comma and operator rules.
  auto refuse = [&](const char* text, int start, int end) {
    select(start, end, true);
    message(text);
    return FALSE;
  };

  CString& s = m_strInput;
  for (int i = 0; i < s.GetLength(); ++i) {
    if (!IsAllowed(s[i])) {
      message(CalcTexts::kInvalidChar);
      select(i, i + 1, false);
      return FALSE;
    }
  }
  s.Remove(' ');
  const int length = s.GetLength();

  for (int i = 0; i + 1 < length; ++i) {
    if (IsOperator(s[i]) && IsOperator(s[i + 1])) {
      message(CalcTexts::kTwoOperators);
      // The input box shows the checked text from here on.
      TransferData(FALSE);
      boxShowsChecked = true;
      select(i, i + 2, true);
      return FALSE;
    }
  }
  if (length > 0 && IsNonSign(s[0])) {
    message(CalcTexts::kSyntax);
    select(0, 1, true);
    return FALSE;
  }
  int opens = 0, closes = 0;
  for (int i = 0; i < length; ++i) {
    if (s[i] == '(') ++opens;
    if (s[i] == ')') ++closes;
  }
  if (opens != closes) {
    message(CalcTexts::kBracketCount);
    return FALSE;
  }
  int depth = 0;
  for (int i = 0; i < length; ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth < 0) {
      message(CalcTexts::kBracketOrder);
      return FALSE;
    }
  }
  for (int i = 1; i < length; ++i)
    if (s[i] == '(' && !IsOperator(s[i - 1]) && s[i - 1] != '(')
      return refuse(CalcTexts::kOperatorBeforeBracket, i, i + 1);
  for (int i = 2; i < length; ++i)
    if (s[i] == '(' && IsNonSign(s[i - 1]) && s[i - 2] == '(') return refuse(CalcTexts::kWrongOperator, i - 2, i);
  for (int i = 1; i < length; ++i)
    if (s[i] == ')' && IsOperator(s[i - 1])) return refuse(CalcTexts::kOperatorBeforeBracket, i - 1, i);
  for (int i = 1; i + 1 < length; ++i)
    if (s[i] == ')' && !IsOperator(s[i + 1]) && s[i + 1] != ')')
      return refuse(CalcTexts::kOperatorAfterBracket, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (s[i] == '(' && (IsNonSign(s[i + 1]) || s[i + 1] == ')')) return refuse(CalcTexts::kAfterOpenBracket, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (s[i] == ',' && !IsDigit(s[i + 1])) return refuse(CalcTexts::kDigitAfterComma, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (IsOperator(s[i]) && !IsDigit(s[i + 1]) && s[i + 1] != ',' && s[i + 1] != '(')
      return refuse(CalcTexts::kAfterOperator, i, i + 1);
  if (length > 0 && IsOperator(s[length - 1])) return refuse(CalcTexts::kOperatorAtEnd, length - 1, length);
  bool comma = false;
  for (int i = 0; i + 1 < length; ++i) {
    const char c = s[i];
    if (c == ',') {
      if (comma) return refuse(CalcTexts::kTwoCommas, i, i + 1);
      comma = true;
    } else if (IsOperator(c) || c == ')') {
      comma = false;
    }
  }
  m_nCheckedOperators = 0;
  for (int i = 1; i < length; ++i)
    if (IsOperator(s[i]) && s[i - 1] != '(') ++m_nCheckedOperators;
  return TRUE;
}
