// The rewriting after a bracket's value has been put in its place: doubled signs become one,
// a negative exponent becomes a reciprocal, a negative factor changes the sign of its term.
//
// Every search is bounded by the operand or the bracket that the rule is about, so a bracket
// keeps its meaning. A splice can bring a sign pair only where the value went in (and a "+" that
// an earlier sign change left after "(" waits for the next rewrite), so after a splice the
// replacements look at that place only; they give the same text as passes over the whole text.
#include <algorithm>

#include "calc/ZiffrantDlg.h"

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// Applies the replacements in order, each one left-to-right pass, to s[lo, hi); returns the
// new end of the range.
int ReplaceInRange(CString& s, int lo, int hi, std::initializer_list<std::pair<const char*, const char*>> rules) {
  lo = std::max(0, lo);
  hi = std::min(s.GetLength(), hi);
  if (hi <= lo) return hi;
  CString window = s.Mid(lo, hi - lo);
  bool changed = false;
  for (const auto& rule : rules) changed |= window.Replace(rule.first, rule.second) > 0;
  if (!changed) return hi;
  s.Str().replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), window.Str());
  return lo + window.GetLength();
}

}  // namespace

void CZiffrantDlg::RewriteAfterSplice() {
  const int length = m_strInput.GetLength();
  if (m_nSplicePos >= 0 && m_nSplicePos <= length) {
    RewriteRange(m_nSplicePos - 4, m_nSplicePos + 3, true);
  } else {
    RewriteRange(0, length, false);
  }
  m_nSplicePos = -1;
}

void CZiffrantDlg::RewriteRange(int lo, int hi, bool atSplice) {
  CString& s = m_strInput;
  lo = std::max(0, lo);
  hi = std::min(s.GetLength(), hi);
  if (!atSplice) m_nTermKind = 0;
  // Replacements that change the length move the remembered term start: forget it then.
  auto replaceKeepingTerm = [&](int from, int to, std::initializer_list<std::pair<const char*, const char*>> rules) {
    const int before = s.GetLength();
    const int end = ReplaceInRange(s, from, to, rules);
    if (s.GetLength() != before) m_nTermKind = 0;
    return end;
  };
  // Deleting the character at `at` (a leading or a pending plus) before the remembered term.
  auto deletedBeforeTerm = [&](int at) {
    if (m_nTermKind == 0) return;
    if (m_nTermKind == 1 && m_nTermAt == at) {
      // The term's sign was that plus: the term now starts at its bracket or the text's start.
      m_nTermKind = at == 0 ? 3 : 2;
      m_nTermAt = at - 1;
    } else if (m_nTermKind != 3 && m_nTermAt > at) {
      --m_nTermAt;
    } else if (m_nTermKind != 3) {
      m_nTermKind = 0;
      return;
    }
    --m_nTermFrom;
  };
  // Keeps [lo, hi) on the same characters when text at or before `at` grows or shrinks by delta.
  auto shifted = [&](int at, int delta) {
    if (at < lo) lo = std::max(0, lo + delta);
    if (at < hi) hi = std::max(lo, hi + delta);
  };

  // 1. Leading plus.
  if (!s.IsEmpty() && s[0] == '+') {
    s.Delete(0);
    shifted(0, -1);
    deletedBeforeTerm(0);
  }
  // 2. Sign folding, including a "+" left after "(" by the last sign change: near the splice
  //    the range takes it in, farther away it is folded on its own.
  int pending = m_nPendingPlus;
  m_nPendingPlus = -1;
  if (pending <= 0 || pending >= s.GetLength() || s[pending] != '+' || s[pending - 1] != '(') pending = -1;
  if (pending > 0 && pending - 1 >= lo - 8 && pending < hi) {
    lo = std::min(lo, pending - 1);
    pending = -1;
  }
  hi = replaceKeepingTerm(lo, hi, {{"+-", "-"}, {"--", "+"}, {"-+", "-"}, {"++", "+"}, {"(+", "("}});
  if (pending > 0) {
    s.Delete(pending);
    shifted(pending, -1);
    deletedBeforeTerm(pending);
  }
  // A plus that the folding left at the start goes as well: no result begins with "+".
  if (!s.IsEmpty() && s[0] == '+') {
    s.Delete(0);
    shifted(0, -1);
    deletedBeforeTerm(0);
  }

  // 3. Negative exponent: base^-e becomes (1/(base))^e, the base being the number or the bracket
  //    directly in front of the "^".
  for (int k = std::max(lo, 1); k + 1 < std::min(hi, s.GetLength()); ++k) {
    if (s[k] != '^' || s[k + 1] != '-') continue;
    int start = k;
    if (s[k - 1] == ')') {
      int depth = 0;
      for (start = k - 1; start >= 0; --start) {
        if (s[start] == ')') ++depth;
        if (s[start] == '(' && --depth == 0) break;
      }
      start = std::max(start, 0);
    } else {
      while (start > 0 && !IsOperator(s[start - 1]) && s[start - 1] != '(' && s[start - 1] != ')') --start;
    }
    s.Delete(k + 1);
    // The reciprocal of a negative base is taken with its sign.
    if (s[start] == '~') s.SetAt(start, '-');
    s.Insert(k, "))");
    s.Insert(start, "(1/(");
    hi += 5;
    m_nOperations += 3;
    m_nTermKind = 0;
    break;
  }

  // 4. Stray plus beside a product.
  hi = replaceKeepingTerm(lo, hi, {{"*+", "*"}, {"+*", "*"}, {"/+", "/"}, {"+/", "/"}});

  // 5. Sign of a product: a minus behind "*" or "/" goes to the start of the term, within the
  //    bracket that holds the product.
  for (int r = lo; r + 1 < std::min(hi, s.GetLength()); ++r) {
    if ((s[r] != '*' && s[r] != '/') || s[r + 1] != '-') continue;
    s.Delete(r + 1);
    --hi;
    int changed = -1;
    bool inserted = false;
    // The same term as the last sign change (r at the level that walk started from, with the
    // term's start left of r): no need to walk over it again.
    bool known = false;
    if (atSplice && m_nTermKind != 0 && m_nTermFrom > r && m_nTermFrom <= s.GetLength() &&
        (m_nTermKind == 3 || m_nTermAt < r)) {
      int depth = 0;
      for (int k = r + 1; k < m_nTermFrom; ++k) depth += s[k] == ')' ? 1 : s[k] == '(' ? -1 : 0;
      known = depth == 0 && (m_nTermKind != 1 || s[m_nTermAt] == '+' || s[m_nTermAt] == '-') &&
              (m_nTermKind != 2 || s[m_nTermAt] == '(');
    }
    if (known) {
      if (m_nTermKind == 1) {
        s.SetAt(m_nTermAt, s[m_nTermAt] == '+' ? '-' : '+');
        changed = m_nTermAt;
      } else {
        changed = m_nTermKind == 2 ? m_nTermAt + 1 : 0;
        s.Insert(changed, '-');
        inserted = true;
      }
    } else {
      int depth = 0;
      for (int k = r - 1; k >= 0; --k) {
        const char c = s[k];
        if (c == ')') {
          ++depth;
        } else if (c == '(') {
          if (--depth < 0) {
            s.Insert(k + 1, '-');
            changed = k + 1;
            inserted = true;
            break;
          }
        } else if (depth == 0 && (c == '+' || c == '-')) {
          s.SetAt(k, c == '+' ? '-' : '+');
          changed = k;
          break;
        }
      }
      if (changed < 0) {
        s.Insert(0, '-');
        changed = 0;
        inserted = true;
      }
    }
    m_nTermKind = 1;
    m_nTermAt = changed;
    m_nTermFrom = r + (inserted ? 1 : 0);
    const int before = s.GetLength();
    replaceKeepingTerm(changed - 2, changed + 2, {{"+-", "-"}, {"--", "+"}, {"-+", "-"}});
    if (changed < s.GetLength() && s[changed] == '+' && changed > 0 && s[changed - 1] == '(' &&
        s.GetLength() == before)
      m_nPendingPlus = changed;
    m_nOperations += 1;
    break;
  }
}
