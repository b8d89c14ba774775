#pragma once
// A literal model of the evaluation: the text itself is cut and re-inserted one operation at a
// time and every replacement runs over the whole text, as the rules are written. The dialog's
// own stages take shortcuts (one sweep per precedence level, replacements only where a splice
// can change the text); they must give the same Operate texts in the same order and the same
// result.

#include "calc/ZiffrantDlg.h"

namespace reference {

inline bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

inline CString Evaluate(CZiffrantDlg& dlg, CString s) {
  bool plain = true;
  for (int i = 1; i + 1 < s.GetLength(); ++i) plain &= !IsOperator(s[i]);
  if (plain) {
    if (s.GetLength() > 0 && s[0] == '~') s.SetAt(0, '-');
    return s;
  }
  int n = 1;
  for (int i = 1; i < s.GetLength(); ++i) n += IsOperator(s[i]) ? 1 : 0;
  while (n > 1 && !dlg.m_bCalcFailed) {
    int p = -1;
    const char* boundary = "+-*/^";
    for (int i = s.GetLength() - 1; i >= 1 && p < 0; --i)
      if (s[i] == '^') p = i;
    if (p < 0) {
      boundary = "+-*/";
      for (int i = 1; i < s.GetLength() && p < 0; ++i)
        if (s[i] == '*' || s[i] == '/') p = i;
    }
    if (p < 0) {
      boundary = "+-";
      for (int i = 1; i < s.GetLength() && p < 0; ++i)
        if (s[i] == '+' || s[i] == '-') p = i;
    }
    if (p >= 0) {
      auto isBoundary = [&](char c) { return std::string(boundary).find(c) != std::string::npos; };
      int start = 0;
      for (int j = p - 1; j >= 0; --j) {
        if (isBoundary(s[j])) {
          start = j == 0 ? 0 : j + 1;
          break;
        }
      }
      int end = s.GetLength() - 1;
      for (int j = p + 1; j < s.GetLength(); ++j) {
        if (isBoundary(s[j])) {
          end = j - 1;
          break;
        }
      }
      CString operation = s.Mid(start, end - start + 1);
      s.Delete(start, end - start + 1);
      const int mark = operation.Find('~');
      if (mark >= 0) {
        // A marked negative base: the sign of the power follows the exponent's parity.
        operation.Delete(mark);
        const CString exponent = operation.Mid(operation.Find('^') + 1);
        char last = '0';
        for (int i = 0; i < exponent.GetLength() && exponent[i] != ','; ++i)
          if (exponent[i] >= '0' && exponent[i] <= '9') last = exponent[i];
        const bool odd = (last - '0') % 2 == 1;
        char sign = operation[0] == '-' || operation[0] == '+' ? operation[0] : 0;
        if (sign) operation.Delete(0);
        const bool negative = (sign == '-') != odd;
        if (negative) operation.Insert(0, '-');
        else if (sign == '+') operation.Insert(0, '+');
      }
      CString value = dlg.Operate(operation);
      if (dlg.m_bCalcFailed) return CString("0");
      if (value[0] == '-' && start > 0) {
        const char before = s[start - 1];
        if (value == "-0") {
          s.Insert(start, "0");
        } else if (before == '+' || before == '-') {
          s.Insert(start, value.GetString());
        } else if (before == '*' || before == '/') {
          s.Insert(start, value.Mid(1).GetString());
          int k = start - 2;
          while (k >= 0 && s[k] != '+' && s[k] != '-') --k;
          if (k >= 0) s.SetAt(k, s[k] == '+' ? '-' : '+');
          else s.Insert(0, '-');
        } else {
          int baseStart = start - 1;
          while (baseStart > 0 && !IsOperator(s[baseStart - 1])) --baseStart;
          CString base = s.Mid(baseStart, start - 1 - baseStart);
          const bool marked = base.Remove('~') > 0;
          const CString reciprocal = dlg.Operate(CString("1/") + base);
          if (dlg.m_bCalcFailed) return CString("0");
          s.Delete(baseStart, start - 1 - baseStart);
          const CString replaced = (marked ? CString("~") : CString()) + reciprocal;
          s.Insert(baseStart, replaced.GetString());
          s.Insert(baseStart + replaced.GetLength() + 1, value.Mid(1).GetString());
        }
      } else {
        s.Insert(start, value.GetString());
      }
      s.Replace("+-", "-");
      s.Replace("--", "+");
      if (s.GetLength() > 0 && s[0] == '+') s.Delete(0);
    }
    --n;
  }
  dlg.m_lvOperand1.Clear();
  dlg.m_lvOperand2.Clear();
  dlg.m_lvResult.Clear();
  return s;
}

// The bracket loop on a checked text with at least one binary operator; the rewriting looks at
// the whole text.
inline CString Calculate(CZiffrantDlg& dlg, CString s) {
  UINT count = 0;
  for (int i = 1; i < s.GetLength(); ++i)
    if (IsOperator(s[i]) && s[i - 1] != '(') ++count;
  dlg.m_bCalcFailed = false;
  dlg.m_nOperations = count + 1;
  dlg.m_nPendingPlus = -1;
  while (dlg.m_nOperations > 1 && !dlg.m_bCalcFailed) {
    if (s.Find('(') >= 0) {
      ++dlg.m_nOperations;
      const int open = s.ReverseFind('(');
      const int close = s.Find(')', open);
      const CString inner = s.Mid(open + 1, close - open - 1);
      s.Delete(open, close - open + 1);
      CString value = Evaluate(dlg, inner);
      if (dlg.m_bCalcFailed) break;
      if (value[0] == '-') {
        if (value == "-0") value = "0";
        else if (open < s.GetLength() && s[open] == '^') value.SetAt(0, '~');
      }
      s.Insert(open, value.GetString());
      dlg.m_strInput = s;
      dlg.m_nSplicePos = -1;
      dlg.RewriteAfterSplice();
      s = dlg.m_strInput;
    } else {
      s = Evaluate(dlg, s);
    }
    --dlg.m_nOperations;
  }
  if (s.GetLength() > 0 && s[0] == '+') s.Delete(0);
  return s;
}

}  // namespace reference
