// The parse of a checked expression into its groups (see Parse.h).
#include "calc/Parse.h"

#include <cassert>

#include "calc/Operators.h"

namespace Parse {

void ParseExpression(std::string_view text, CProgram& program) {
  assert(text.size() < CSlot::kRefLimit);
  program.slots.clear();
  program.top.clear();
  program.groups.clear();
  // The slots of the open groups, outermost first; a group that closes moves its own slots to
  // program.slots, so what stays at the end is group 0's. An operand takes at least two
  // characters with the operator or bracket after it: the reserve is never outgrown, and the
  // memory of slots never used is never touched.
  std::vector<CSlot>& open = program.top;
  open.reserve(text.size() / 2 + 1);
  struct COpen {
    std::uint64_t group;
    std::size_t start;
  };
  std::vector<COpen> stack;
  stack.push_back({0, 0});
  program.groups.push_back(CGroup{});

  const std::size_t n = text.size();
  std::size_t i = 0;
  char op = 0;
  // A "-" at the start of a group is its sign.
  auto groupSign = [&](std::uint64_t group) {
    if (i < n && text[i] == '-') {
      program.groups[group].negative = true;
      ++i;
    }
  };
  groupSign(0);
  while (i < n) {
    const char c = text[i];
    if (c == '(') {
      const std::uint64_t group = program.groups.size();
      CGroup g;
      g.parent = stack.back().group;
      g.slotInParent = open.size() - stack.back().start;
      program.groups.push_back(g);
      open.emplace_back(group, op, CKind::kGroup);
      stack.push_back({group, open.size()});
      op = 0;
      ++i;
      groupSign(group);
    } else if (c == ')') {
      const COpen closing = stack.back();
      stack.pop_back();
      CGroup& g = program.groups[closing.group];
      g.first = program.slots.size();
      g.count = open.size() - closing.start;
      program.slots.insert(program.slots.end(), open.begin() + static_cast<std::ptrdiff_t>(closing.start), open.end());
      open.resize(closing.start);
      ++i;
    } else if (Operators::IsOperator(c)) {
      op = c;
      ++i;
    } else {
      open.emplace_back(i, op, CKind::kNumber);
      op = 0;
      i = NumberEnd(text, i);
    }
  }
  assert(stack.size() == 1);
  program.groups[0].count = open.size();
}

}  // namespace Parse
