#pragma once
// A literal model of the calculation on texts: the innermost bracket from the right is cut out,
// evaluated and put back as text, the text is rewritten over its whole length (doubled signs,
// negative exponents, signs of factors), and a text without brackets is evaluated by cutting
// out one operation at a time and re-inserting its value, as the rules are written. The
// calculation parses once and evaluates on values; it must give the same result after the same
// number of operations. Each operation "[+][-]A op B" is computed by the calculation function as
// an expression of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/Calculate.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

namespace reference {

// The single operations of the model, computed through the calculation function.
struct COperator {
  std::uint32_t m_nRounding = 50;
  std::uint32_t m_nCapacity = CalcLimits::kCapacityDefault;
  // Set when an operation fails; the model then stops.
  bool m_bCalcFailed = false;
  CCalcFailure m_failure = CCalcFailure::kNone;
  std::uint64_t m_nOperations = 0;
  std::uint64_t m_nIntDigits = 0, m_nFracDigits = 0;
  // When set, every operation's text is appended.
  std::vector<std::string>* m_pLog = nullptr;

  CString Operate(const CString& text) {
    if (m_pLog) m_pLog->push_back(text.Str());
    CCalcSettings settings;
    settings.m_nRounding = m_nRounding;
    settings.m_nCapacity = m_nCapacity;
    settings.m_bFullForm = settings.m_bShortForm = false;
    // A "+" in front is no sign.
    const std::string& t = text.Str();
    const CCalcOutcome outcome = Calculate(!t.empty() && t[0] == '+' ? t.substr(1) : t, settings);
    ++m_nOperations;
    if (!outcome.Succeeded()) {
      m_bCalcFailed = true;
      m_failure = outcome.m_failure;
      return CString("0");
    }
    m_nIntDigits = outcome.m_nIntDigits;
    m_nFracDigits = outcome.m_nFracDigits;
    return CString(outcome.m_strValue);
  }
};

inline bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// The rewriting after a bracket's value has been put in its place, each step over the whole
// text; adds to `passes` as the command's loop counter does.
inline void Rewrite(CString& s, UINT& passes) {
  // 1. Leading plus.
  if (s.GetLength() > 0 && s[0] == '+') s.Delete(0);
  // 2. Sign folding.
  s.Replace("+-", "-");
  s.Replace("--", "+");
  s.Replace("-+", "-");
  s.Replace("++", "+");
  s.Replace("(+", "(");
  if (s.GetLength() > 0 && s[0] == '+') s.Delete(0);
  // 3. Negative exponent: base^-e becomes (1/(base))^e, the base being the number or the
  //    bracket directly in front of the "^".
  for (int k = 1; k + 1 < s.GetLength(); ++k) {
    if (s[k] != '^' || s[k + 1] != '-') continue;
    int start = k;
    if (s[k - 1] == ')') {
      int depth = 0;
      for (start = k - 1; start >= 0; --start) {
        if (s[start] == ')') ++depth;
        if (s[start] == '(' && --depth == 0) break;
      }
    } else {
      while (start > 0 && !IsOperator(s[start - 1]) && s[start - 1] != '(' && s[start - 1] != ')') --start;
    }
    s.Delete(k + 1);
    if (s[start] == '~') s.SetAt(start, '-');
    s.Insert(k, "))");
    s.Insert(start, "(1/(");
    passes += 3;
    break;
  }
  // 4. Stray plus beside a product.
  s.Replace("*+", "*");
  s.Replace("+*", "*");
  s.Replace("/+", "/");
  s.Replace("+/", "/");
  // 5. Sign of a product: the minus behind "*" or "/" goes to the start of its term, within the
  //    bracket that holds the product.
  for (int r = 0; r + 1 < s.GetLength(); ++r) {
    if ((s[r] != '*' && s[r] != '/') || s[r + 1] != '-') continue;
    s.Delete(r + 1);
    int depth = 0;
    int k = r - 1;
    for (; k >= 0; --k) {
      const char c = s[k];
      if (c == ')') {
        ++depth;
      } else if (c == '(') {
        if (--depth < 0) {
          s.Insert(k + 1, '-');
          break;
        }
      } else if (depth == 0 && (c == '+' || c == '-')) {
        s.SetAt(k, c == '+' ? '-' : '+');
        break;
      }
    }
    if (k < 0) s.Insert(0, '-');
    s.Replace("+-", "-");
    s.Replace("--", "+");
    s.Replace("-+", "-");
    passes += 1;
    break;
  }
}

inline CString Evaluate(COperator& dlg, CString s) {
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
  return s;
}

// The bracket loop on a checked text with at least one binary operator.
inline CString Calculate(COperator& dlg, CString s) {
  UINT count = 0;
  for (int i = 1; i < s.GetLength(); ++i)
    if (IsOperator(s[i]) && s[i - 1] != '(') ++count;
  dlg.m_bCalcFailed = false;
  UINT passes = count + 1;
  while (passes > 1 && !dlg.m_bCalcFailed) {
    if (s.Find('(') >= 0) {
      ++passes;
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
      Rewrite(s, passes);
    } else {
      s = Evaluate(dlg, s);
    }
    --passes;
  }
  if (s.GetLength() > 0 && s[0] == '+') s.Delete(0);
  return s;
}

}  // namespace reference
