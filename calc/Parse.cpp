// The parse of a checked expression into its groups (see Parse.h).
#include "calc/Parse.h"

#include <cassert>

#include "calc/Operators.h"

namespace Parse {

namespace {

// Whether the number that ends at `end` is followed by "*", "/" or "^" (an operand of it).
bool IsFactorEnd(std::string_view text, std::size_t end) {
  return end < text.size() && (text[end] == '*' || text[end] == '/' || text[end] == '^');
}

}  // namespace

void ParseExpression(std::string_view text, CProgram& program) {
  assert(text.size() < CSlot::kRefLimit);
  program.slots.clear();
  program.top.clear();
  program.groups.clear();
  program.runs.clear();
  // The slots of the open groups, outermost first; a group that closes moves its own slots to
  // program.slots, so what stays at the end is group 0's. They grow as needed: a run takes one
  // slot however long it is, so a bound from the text's length would mostly stay unused.
  // An open group's record holds the index of its first slot in `open` until it closes (then
  // its first slot in program.slots): the open groups are the chain of parents from `current`.
  std::vector<CSlot>& open = program.top;
  std::uint64_t current = 0;
  program.groups.push_back(CGroup{});

  const std::size_t n = text.size();
  std::size_t i = 0;
  char op = 0;
  // The end of the last slot of the innermost open group when that slot is a number or a run
  // that the next number may join, else npos.
  constexpr std::size_t kNoRun = std::string_view::npos;
  std::size_t runEnd = kNoRun;
  // A "-" at the start of a group is its sign.
  auto groupSign = [&](std::uint64_t group) {
    if (i < n && text[i] == '-') {
      program.groups[group].negative = true;
      ++i;
    }
  };
  // The number that ends at `end` joins the last slot, a number or a run.
  auto join = [&](std::size_t end) {
    CSlot& last = open.back();
    if (last.Kind() == CKind::kNumber) {
      program.runs.push_back(CRun{last.Ref(), end});
      last.Set(CKind::kRun, program.runs.size() - 1);
    } else {
      program.runs[last.Ref()].end = end;
    }
  };
  groupSign(0);
  while (i < n) {
    const char c = text[i];
    if (c == '(') {
      // A run of "(" at once: each of its groups holds the next as its first slot.
      std::size_t k = 1;
      while (i + k < n && text[i + k] == '(') ++k;
      const std::uint64_t base = program.groups.size();
      const std::size_t slot = open.size();
      const std::uint64_t slotInParent = slot - program.groups[current].first;
      program.groups.resize(base + k);
      open.resize(slot + k);
      CGroup* g = program.groups.data() + base;
      CSlot* s = open.data() + slot;
      for (std::size_t j = 0; j < k; ++j) {
        g[j].parent = j == 0 ? current : base + j - 1;
        g[j].slotInParent = j == 0 ? slotInParent : 0;
        g[j].first = slot + j + 1;
        s[j] = CSlot(base + j, j == 0 ? op : 0, CKind::kGroup);
      }
      current = base + k - 1;
      op = 0;
      runEnd = kNoRun;
      i += k;
      groupSign(current);
    } else if (c == ')') {
      CGroup& g = program.groups[current];
      const std::size_t start = g.first;
      g.first = program.slots.size();
      g.count = open.size() - start;
      if (g.count == 1) {
        // The usual bracket around one operand (or a run), without a range's overhead.
        program.slots.push_back(open.back());
        open.pop_back();
      } else {
        program.slots.insert(program.slots.end(), open.begin() + static_cast<std::ptrdiff_t>(start), open.end());
        open.resize(start);
      }
      current = g.parent;
      runEnd = kNoRun;
      ++i;
    } else if (Operators::IsOperator(c)) {
      op = c;
      ++i;
    } else {
      const std::size_t end = NumberEnd(text, i);
      // A term of its own: neither "*", "/" nor "^" on either side.
      const bool term = (op == 0 || op == '+' || op == '-') && !IsFactorEnd(text, end);
      if (term && runEnd != kNoRun && runEnd + 1 == i) {
        // The last slot is a term of its own with only this number's operator between.
        join(end);
      } else {
        open.emplace_back(i, op, CKind::kNumber);
      }
      runEnd = term ? end : kNoRun;
      op = 0;
      i = end;
      // The numbers after it that join the run, in a tight loop: a "+" or "-" and a number
      // with none of "*", "/" and "^" after it. Anything else is left to the loop above.
      if (runEnd == kNoRun) continue;
      while (i + 1 < n && (text[i] == '+' || text[i] == '-') && text[i + 1] != '(') {
        const std::size_t next = NumberEnd(text, i + 1);
        if (IsFactorEnd(text, next)) break;
        i = next;
      }
      if (i != runEnd) {
        join(i);
        runEnd = i;
      }
    }
  }
  assert(current == 0);
  program.groups[0].count = open.size();
}

}  // namespace Parse
