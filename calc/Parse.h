#pragma once
// The parse: a checked expression text (no blanks, at least one binary operator) taken apart
// once into its bracket groups. Each group is the list of its operands, each with the operator
// in front of it; an operand is a number of the text (by its position) or a group of its own.
// The groups are numbered in the order of their "(" (the whole text is group 0), so evaluating
// them from the highest number down takes the brackets innermost first and from the right,
// every group after the groups inside it.
//
// One pass over the text with an explicit stack of open groups: no recursion, so the depth of
// the brackets is unlimited. Memory: one 8-byte slot per operand and one record per group.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Operators.h"
#include "number/TextScan.h"

namespace Parse {

enum class CKind : std::uint8_t {
  kNumber,  // ref: position of the number's first character in the text
  kGroup,   // ref: the group's number
  kValue,   // ref: a computed value (set by the evaluation)
};

// Flags the evaluation sets on a slot.
enum : std::uint8_t {
  kMarked = 1,      // a negative value that is the base of the "^" after it
  kNegative = 2,    // a negative value whose sign goes to the sign of its term
  kReciprocal = 4,  // the base of a negative exponent: its value becomes 1 / value
  kGone = 8,        // an operand already taken into an operation
};

struct CSlot {
  std::uint32_t ref = 0;
  char op = 0;  // the operator in front of the operand; 0 for the first one of a group
  CKind kind = CKind::kNumber;
  std::uint8_t flags = 0;
};

struct CGroup {
  std::uint64_t first = 0;  // its first slot
  std::uint32_t count = 0;  // its slots
  std::uint32_t parent = 0;
  std::uint32_t slotInParent = 0;  // index among the parent's slots
  bool negative = false;          // the group starts with the sign "-"
};

struct CProgram {
  // The slots of every group but group 0, group after group, and those of group 0.
  std::vector<CSlot> slots;
  std::vector<CSlot> top;
  std::vector<CGroup> groups;

  CSlot* SlotsOf(std::uint32_t group) {
    return group == 0 ? top.data() : slots.data() + groups[group].first;
  }
};

// The end of the number that starts at `pos`: the next operator or ")" or the end.
inline std::size_t NumberEnd(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  for (;;) {
    pos += TextScan::DigitRun(text.data() + pos, n - pos);
    if (pos == n) return pos;
    const char c = text[pos];
    if (Operators::IsOperator(c) || c == ')') return pos;
    ++pos;
  }
}

// Parses a checked text. Positions are 32-bit: a text is shorter than 2^31 characters.
void ParseExpression(std::string_view text, CProgram& program);

}  // namespace Parse
