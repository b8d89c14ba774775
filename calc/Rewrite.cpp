// The rewriting after a bracket's value has been put in its place: doubled signs become one,
// a negative exponent becomes a reciprocal, a negative factor changes the sign of its term.
//
// Every search is bounded by the operand or the bracket that the rule is about, so a bracket
// keeps its meaning. A splice can bring a sign pair only where the value went in (and a "+" that
// an earlier sign change left after "(" waits for the next rewrite), so after a splice the
// replacements look at that place only; they give the same text as passes over the whole text.
//
// The start of a term found for a negative factor is remembered per bracket level, so a product
// of many bracketed factors, each with signed products inside, is walked over once, not once
// per factor. What the walks cost in all is bounded: past the bound the calculation is refused.
#include <algorithm>
#include <iterator>

#include "calc/CalcTexts.h"
#include "calc/ZiffrantDlg.h"
#include "platform/core/MessageBox.h"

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

using CTermStart = CZiffrantDlg::CTermStart;

// Characters [first, last) became last - first + delta characters, and no character at a bracket
// level below `level` changed there. A term start wholly left of the change stays, one wholly
// right of it moves, one around it stays (its end moved) only when its level is below `level`.
// Returns whether the term start is still known.
bool MoveTermStart(CTermStart& t, int first, int last, int delta, int level) {
  const bool hasAt = t.kind != 3;
  if (t.from < first) return true;
  if (hasAt && t.at >= last) {
    t.at += delta;
    t.from += delta;
    return true;
  }
  if ((!hasAt || t.at < first) && t.from >= last && t.level < level) {
    t.from += delta;
    return true;
  }
  return false;
}

// Keeps, in order, the term starts for which keep(start) is true; keep may change them.
template <class Keep>
void KeepTermStarts(std::vector<CTermStart>& terms, Keep keep) {
  size_t kept = 0;
  for (size_t i = 0; i < terms.size(); ++i)
    if (keep(terms[i])) terms[kept++] = terms[i];
  terms.resize(kept);
}

// What one character adds to ")" minus "(".
int BracketStep(char c) { return c == ')' ? 1 : c == '(' ? -1 : 0; }

// ")" minus "(" in [first, last): the brackets a place before them is inside, less those after.
template <class It>
int BracketBalance(It first, It last) {
  int balance = 0;
  for (; first != last; ++first) balance += BracketStep(*first);
  return balance;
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

int CZiffrantDlg::LevelAt(int pos) {
  const std::string& s = m_strInput.Str();
  const size_t from = std::min(static_cast<size_t>(std::max(pos, 0)), s.size());
  m_nRewriteWork += s.size() - from;
  return m_nHeldLevel + BracketBalance(s.begin() + static_cast<std::ptrdiff_t>(from), s.end());
}

// The text right of the last splice holds no "(" and the rewriting looks only a few places right
// of a splice, so most of it waits in m_strHeld, reversed, and a splice moves only the text near
// it. It comes back as far as the next pass needs.
void CZiffrantDlg::HoldAside(size_t keep) {
  std::string& text = m_strInput.Str();
  if (keep >= text.size()) return;
  const auto tail = text.begin() + static_cast<std::ptrdiff_t>(keep);
  m_nHeldLevel += BracketBalance(tail, text.end());
  m_strHeld.append(text.rbegin(), std::make_reverse_iterator(tail));
  text.erase(keep);
}

void CZiffrantDlg::BringBack(size_t count) {
  count = std::min(count, m_strHeld.size());
  const auto first = m_strHeld.end() - static_cast<std::ptrdiff_t>(count);
  m_nHeldLevel -= BracketBalance(first, m_strHeld.end());
  m_strInput.Str().append(m_strHeld.rbegin(), std::make_reverse_iterator(first));
  m_strHeld.erase(m_strHeld.size() - count);
}

void CZiffrantDlg::TermStartsAfterSplice(int open, int delta) {
  // Term starts at or right of the bracket are lost; the others end right of it or before it.
  KeepTermStarts(m_termStarts, [&](CTermStart& t) {
    if (t.kind != 3 && t.at >= open) return false;
    if (t.from > open) t.from += delta;
    return true;
  });
}

void CZiffrantDlg::RewriteRange(int lo, int hi, bool atSplice) {
  CString& s = m_strInput;
  lo = std::max(0, lo);
  hi = std::min(s.GetLength(), hi);
  if (!atSplice) m_termStarts.clear();
  // The whole text: m_strInput, then what OnCalculate holds aside (reversed).
  const int held = static_cast<int>(m_strHeld.size());
  auto charAt = [&](int i) { return i < s.GetLength() ? s[i] : m_strHeld[static_cast<size_t>(held - 1 - (i - s.GetLength()))]; };
  auto termsChanged = [&](int first, int last, int delta, int level) {
    KeepTermStarts(m_termStarts, [&](CTermStart& t) { return MoveTermStart(t, first, last, delta, level); });
  };
  // The lowest bracket level of the characters in [first, last).
  auto lowestLevel = [&](int first, int last) {
    int level = LevelAt(last);
    int lowest = first < last ? level + 1 : level;
    for (int k = last - 1; k >= first; --k) {
      level += BracketStep(s[k]);
      lowest = std::min(lowest, level);
    }
    return lowest;
  };
  auto replaceKeepingTerm = [&](int from, int to, std::initializer_list<std::pair<const char*, const char*>> rules) {
    const int before = s.GetLength();
    const int windowFrom = std::max(0, from);
    const int windowTo = std::min(before, to);
    // What the window held, to find the span that changed (only needed with term starts to move).
    std::string window;
    if (!m_termStarts.empty() && windowFrom < windowTo)
      window = s.Str().substr(static_cast<size_t>(windowFrom), static_cast<size_t>(windowTo - windowFrom));
    const int end = ReplaceInRange(s, from, to, rules);
    const int delta = s.GetLength() - before;
    if (delta != 0 && !m_termStarts.empty()) {
      // The span that changed: the window without what it kept at both ends.
      int first = std::max(0, from);
      int last = end - delta;  // the window's old end
      int newLast = end;
      while (first < newLast && first < last && s[first] == window[static_cast<size_t>(first - windowFrom)]) ++first;
      while (newLast > first && last > first && s[newLast - 1] == window[static_cast<size_t>(last - 1 - windowFrom)]) {
        --newLast;
        --last;
      }
      termsChanged(first, last, delta, lowestLevel(first, newLast));
    }
    return end;
  };
  // Deleting the character at `at` (a leading or a pending plus, at bracket level `level`).
  auto deletedBeforeTerm = [&](int at, int level) {
    KeepTermStarts(m_termStarts, [&](CTermStart& t) {
      if (t.kind != 1 || t.at != at) return MoveTermStart(t, at, at + 1, -1, level);
      // The term's sign was that plus: the term now starts at its bracket or the text's start.
      t.kind = at == 0 ? 3 : 2;
      t.at = at - 1;
      --t.from;
      return true;
    });
  };
  // Keeps [lo, hi) on the same characters when text at or before `at` grows or shrinks by delta.
  auto shifted = [&](int at, int delta) {
    if (at < lo) lo = std::max(0, lo + delta);
    if (at < hi) hi = std::max(lo, hi + delta);
  };
  // An edit at `at` moves the text right of it: that counts as well, at a 64th of a walk step.
  auto moves = [&](int at) { m_nRewriteMoved += static_cast<std::uint64_t>(std::max(s.GetLength() - at, 0)) / 64; };
  auto tooMuchWork = [&]() {
    if (m_nRewriteWork + m_nRewriteMoved <= m_nRewriteWorkBound) return false;
    m_bCalcFailed = true;
    AfxMessageBox(CString::FromUtf8(CalcTexts::kTooComplex));
    return true;
  };

  // 1. Leading plus.
  if (!s.IsEmpty() && s[0] == '+') {
    moves(0);
    s.Delete(0);
    shifted(0, -1);
    deletedBeforeTerm(0, 0);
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
    moves(pending);
    s.Delete(pending);
    shifted(pending, -1);
    deletedBeforeTerm(pending, m_nPendingLevel);
  }
  // A plus that the folding left at the start goes as well: no result begins with "+".
  if (!s.IsEmpty() && s[0] == '+') {
    moves(0);
    s.Delete(0);
    shifted(0, -1);
    deletedBeforeTerm(0, 0);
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
    m_nRewriteWork += static_cast<std::uint64_t>(k - start);
    // The new brackets hold the base and no sign of the power's level: a term start around
    // them stays.
    if (!m_termStarts.empty()) termsChanged(start, k + 2, 5, LevelAt(k) + 1);
    s.Delete(k + 1);
    // The reciprocal of a negative base is taken with its sign.
    if (s[start] == '~') s.SetAt(start, '-');
    s.Insert(k, "))");
    moves(start);
    s.Insert(start, "(1/(");
    hi += 5;
    m_nOperations += 3;
    if (tooMuchWork()) return;
    break;
  }

  // 4. Stray plus beside a product.
  hi = replaceKeepingTerm(lo, hi, {{"*+", "*"}, {"+*", "*"}, {"/+", "/"}, {"+/", "/"}});

  // 5. Sign of a product: a minus behind "*" or "/" goes to the start of the term, within the
  //    bracket that holds the product.
  for (int r = lo; r + 1 < std::min(hi, s.GetLength()); ++r) {
    if ((s[r] != '*' && s[r] != '/') || s[r + 1] != '-') continue;
    // The term start remembered for this bracket level, if any; deeper levels are done with.
    CTermStart term;
    int level = 0;
    if (atSplice) {
      level = LevelAt(r + 1);
      while (!m_termStarts.empty() && m_termStarts.back().level > level) m_termStarts.pop_back();
      if (!m_termStarts.empty() && m_termStarts.back().level == level) {
        term = m_termStarts.back();
        m_termStarts.pop_back();
      }
    }
    s.Delete(r + 1);
    --hi;
    termsChanged(r + 1, r + 2, -1, level);
    if (term.kind != 0 && term.from > r + 1) --term.from;
    int changed = -1;
    bool inserted = false;
    // The same term as the last sign change at this level (r at the level that walk started
    // from, with the term's start left of r): no need to walk over it again.
    bool known = false;
    if (term.kind != 0 && term.from > r && term.from <= s.GetLength() + held && (term.kind == 3 || term.at < r)) {
      int depth = 0;
      for (int k = r + 1; k < term.from; ++k) {
        depth += BracketStep(charAt(k));
      }
      m_nRewriteWork += static_cast<std::uint64_t>(term.from - r);
      known = depth == 0 && (term.kind != 1 || s[term.at] == '+' || s[term.at] == '-') &&
              (term.kind != 2 || s[term.at] == '(');
    }
    if (known) {
      if (term.kind == 1) {
        s.SetAt(term.at, s[term.at] == '+' ? '-' : '+');
        changed = term.at;
      } else {
        changed = term.kind == 2 ? term.at + 1 : 0;
        moves(changed);
        s.Insert(changed, '-');
        inserted = true;
      }
    } else {
      int depth = 0;
      int k = r - 1;
      for (; k >= 0; --k) {
        const char c = s[k];
        if (c == ')') {
          ++depth;
        } else if (c == '(') {
          if (--depth < 0) {
            moves(k + 1);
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
      m_nRewriteWork += static_cast<std::uint64_t>(r - k);
      if (changed < 0) {
        moves(0);
        s.Insert(0, '-');
        changed = 0;
        inserted = true;
      }
    }
    if (inserted) termsChanged(changed, changed, 1, level);
    if (atSplice) {
      m_termStarts.push_back({level, 1, changed, r + (inserted ? 1 : 0)});
      // Only the innermost levels are worth remembering.
      if (m_termStarts.size() > 32) m_termStarts.erase(m_termStarts.begin());
    }
    const int before = s.GetLength();
    replaceKeepingTerm(changed - 2, changed + 2, {{"+-", "-"}, {"--", "+"}, {"-+", "-"}});
    if (changed < s.GetLength() && s[changed] == '+' && changed > 0 && s[changed - 1] == '(' &&
        s.GetLength() == before) {
      m_nPendingPlus = changed;
      m_nPendingLevel = level;
    }
    m_nOperations += 1;
    tooMuchWork();
    break;
  }
}
