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
#include <string>

#include "calc/CalcTexts.h"
#include "calc/Calculation.h"
#include "calc/Operators.h"
#include "platform/core/MessageBox.h"
#include "platform/core/TextScan.h"

using Operators::IsDigit;
using Operators::IsNonSign;
using Operators::IsOperator;

namespace {

constexpr bool IsAllowedChar(char c) {
  return IsDigit(c) || c == ',' || IsOperator(c) || c == '(' || c == ')' || c == ' ' || c == '%';
}
// The characters an expression may hold, as a table (the one-pass check reads every one).
struct CAllowed {
  bool allowed[256];
  constexpr CAllowed() : allowed() {
    for (int c = 0; c < 256; ++c) allowed[c] = IsAllowedChar(static_cast<char>(c));
  }
};
constexpr CAllowed kAllowed;
bool IsAllowed(char c) { return kAllowed.allowed[static_cast<unsigned char>(c)]; }

// Every rule at once over the characters without the blanks. A character is judged when the
// next one is known: `prev2`, `prev`, `cur`, `next` are consecutive characters that are not
// blanks ('\0' before the first and after the last).
class COnePass {
public:
  bool Run(const std::string& text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (!IsAllowed(c)) return false;
      if (c == ' ') {
        m_bBlanks = true;
        continue;
      }
      // A digit after a digit breaks no rule: only the window moves on.
      if (IsDigit(c) && IsDigit(m_cur)) {
        m_prev2 = m_prev;
        m_prev = m_cur;
        continue;
      }
      if (m_cur != '\0' && !Judge(c)) return false;
      if (m_cur == '\0' && IsNonSign(c)) return false;  // no "+", "*", "/" or "^" at the start
      if (IsOperator(c) && m_cur != '\0' && m_cur != '(') ++m_nBinary;
      m_prev2 = m_prev;
      m_prev = m_cur;
      m_cur = c;
      if (IsDigit(c)) {
        // The digits straight after it move the window only, as above: skipped a word at a time.
        const std::size_t run = TextScan::DigitRun(p + i + 1, n - i - 1);
        if (run > 0) {
          m_prev2 = run >= 2 ? c : m_prev;
          m_prev = c;
          i += run;
        }
      }
    }
    if (m_cur == '\0') return true;
    if (IsOperator(m_cur)) return false;  // no operator at the end
    return Judge('\0') && m_depth == 0;
  }

private:
  bool Judge(char next) {
    const char c = m_cur;
    if (c == '(') {
      ++m_depth;
      if (m_prev != '\0' && !IsOperator(m_prev) && m_prev != '(') return false;  // "(" after an operator or "("
      if (IsNonSign(m_prev) && m_prev2 == '(') return false;                    // no "(+(" and the like
      if (next != '\0' && (IsNonSign(next) || next == ')')) return false;       // "(" not before "+*/^)"
    } else if (c == ')') {
      if (--m_depth < 0) return false;                                           // brackets in order
      if (IsOperator(m_prev)) return false;                                      // no operator before ")"
      if (next != '\0' && m_prev != '\0' && !IsOperator(next) && next != ')') return false;  // an operator after ")"
    } else if (c == ',') {
      if (next != '\0' && !IsDigit(next)) return false;  // a comma must be followed by a digit
      if (next != '\0' && m_comma) return false;         // one comma per number
      m_comma = true;
    } else if (IsOperator(c)) {
      if (next != '\0' && IsOperator(next)) return false;                              // no two operators
      if (next != '\0' && !IsDigit(next) && next != ',' && next != '(') return false;  // a number or "(" after one
    }
    if (IsOperator(c) || c == ')') m_comma = false;
    return true;
  }

public:
  bool m_bBlanks = false;
  // The binary operators: every operator but one at the start or after "(".
  UINT m_nBinary = 0;

private:
  char m_prev2 = '\0';
  char m_prev = '\0';
  char m_cur = '\0';
  int m_depth = 0;
  bool m_comma = false;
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
