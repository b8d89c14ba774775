// The syntax check: the rules an expression must meet before it is rewritten and evaluated.
#include <string>

#include "calc/CalcTexts.h"
#include "calc/ZiffrantDlg.h"
#include "platform/core/MessageBox.h"

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }
// The operators that may not follow "(" nor start the text.
bool IsNonSign(char c) { return c == '+' || c == '*' || c == '/' || c == '^'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAllowed(char c) {
  return IsDigit(c) || c == ',' || IsOperator(c) || c == '(' || c == ')' || c == ' ' || c == '%';
}

// Every rule at once in one pass over the text without its blanks: the common case of a valid
// expression needs no pass per rule. Any doubt sends the text through the rules one by one,
// which find the first broken rule and report it.
bool PassesEveryRule(const CString& text) {
  std::string s;
  s.reserve(static_cast<size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (!IsAllowed(c)) return false;
    if (c != ' ') s += c;
  }
  const int length = static_cast<int>(s.size());
  if (length == 0) return true;
  if (IsNonSign(s[0]) || IsOperator(s[static_cast<size_t>(length - 1)])) return false;
  int depth = 0;
  bool comma = false;
  for (int i = 0; i < length; ++i) {
    const char c = s[static_cast<size_t>(i)];
    const char prev = i > 0 ? s[static_cast<size_t>(i - 1)] : '\0';
    const char next = i + 1 < length ? s[static_cast<size_t>(i + 1)] : '\0';
    if (c == '(') {
      ++depth;
      if (i > 0 && !IsOperator(prev) && prev != '(') return false;                      // rule 6
      if (i > 1 && IsNonSign(prev) && s[static_cast<size_t>(i - 2)] == '(') return false;  // rule 7
      if (next != '\0' && (IsNonSign(next) || next == ')')) return false;             // rule 10
    } else if (c == ')') {
      if (--depth < 0) return false;                                                   // rule 5
      if (i > 0 && IsOperator(prev)) return false;                                     // rule 8
      if (next != '\0' && i > 0 && !IsOperator(next) && next != ')') return false;    // rule 9
    } else if (c == ',') {
      if (next != '\0' && !IsDigit(next)) return false;                               // rule 11
      if (next != '\0' && comma) return false;                                        // rule 14
      comma = true;
    } else if (IsOperator(c)) {
      if (next != '\0' && IsOperator(next)) return false;                             // rule 2
      if (next != '\0' && !IsDigit(next) && next != ',' && next != '(') return false; // rule 12
    }
    if (IsOperator(c) || c == ')') comma = false;
  }
  return depth == 0;  // rules 4 and 5
}

}  // namespace

bool CZiffrantDlg::PassesSyntaxRules(const CString& text) { return PassesEveryRule(text); }

BOOL CZiffrantDlg::CheckSyntax() {
  CString& s = m_strInput;
  if (PassesEveryRule(s)) {
    m_nErrorSelStart = m_nErrorSelEnd = -1;
    s.Remove(' ');
    return TRUE;
  }
  return CheckSyntaxRuleByRule();
}

BOOL CZiffrantDlg::CheckSyntaxRuleByRule() {
  m_nErrorSelStart = m_nErrorSelEnd = -1;
  // Marks start..end in the input box (without scrolling) and remembers it for the caller.
  auto select = [this](int start, int end) {
    m_ctlInput.SetFocus();
    m_ctlInput.SetSel(start, end, TRUE);
    m_nErrorSelStart = start;
    m_nErrorSelEnd = end;
  };
  auto message = [](const char* text) { AfxMessageBox(CString::FromUtf8(text)); };
  // Selection first, then the message: the order of every rule from 6 on.
  auto refuse = [&](const char* text, int start, int end) {
    select(start, end);
    message(text);
    return FALSE;
  };

  CString& s = m_strInput;
  for (int i = 0; i < s.GetLength(); ++i) {
    if (!IsAllowed(s[i])) {
      message(CalcTexts::kInvalidChar);
      select(i, i + 1);
      return FALSE;
    }
  }
  s.Remove(' ');
  const int length = s.GetLength();

  for (int i = 0; i + 1 < length; ++i) {
    if (IsOperator(s[i]) && IsOperator(s[i + 1])) {
      message(CalcTexts::kTwoOperators);
      UpdateData(FALSE);
      select(i, i + 2);
      return FALSE;
    }
  }
  if (length > 0 && IsNonSign(s[0])) {
    message(CalcTexts::kSyntax);
    select(0, 1);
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
    if (s[i] == '(' && IsNonSign(s[i - 1]) && s[i - 2] == '(')
      return refuse(CalcTexts::kWrongOperator, i - 2, i);
  for (int i = 1; i < length; ++i)
    if (s[i] == ')' && IsOperator(s[i - 1])) return refuse(CalcTexts::kOperatorBeforeBracket, i - 1, i);
  for (int i = 1; i + 1 < length; ++i)
    if (s[i] == ')' && !IsOperator(s[i + 1]) && s[i + 1] != ')')
      return refuse(CalcTexts::kOperatorAfterBracket, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (s[i] == '(' && (IsNonSign(s[i + 1]) || s[i + 1] == ')'))
      return refuse(CalcTexts::kAfterOpenBracket, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (s[i] == ',' && !IsDigit(s[i + 1])) return refuse(CalcTexts::kDigitAfterComma, i, i + 1);
  for (int i = 0; i + 1 < length; ++i)
    if (IsOperator(s[i]) && !IsDigit(s[i + 1]) && s[i + 1] != ',' && s[i + 1] != '(')
      return refuse(CalcTexts::kAfterOperator, i, i + 1);
  if (length > 0 && IsOperator(s[length - 1]))
    return refuse(CalcTexts::kOperatorAtEnd, length - 1, length);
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
  return TRUE;
}
