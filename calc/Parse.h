#pragma once
// The parse: a checked expression text (no blanks, at least one binary operator) taken apart
// once into its bracket groups. Each group is the list of its operands, each with the operator
// in front of it; an operand is a number of the text (by its position) or a group of its own.
// The groups are numbered in the order of their "(" (the whole text is group 0), so evaluating
// them from the highest number down takes the brackets innermost first and from the right,
// every group after the groups inside it.
//
// A run of terms that are plain numbers joined by "+" or "-" (each number a term of its own,
// not an operand of "*", "/" or "^") is one slot: it refers to the run's text, from its first
// number to the end of its last, and the evaluation reads the numbers from the text one after
// the other, as it would read their slots. So a long sum «1+1+…+1» takes O(1) memory beyond its
// text, and nothing observable changes: the same operations in the same order.
//
// One pass over the text, the open groups chained through their records: no recursion, so the
// depth of the brackets is unlimited. Memory: one 8-byte slot per operand that is not in a run, one
// record per run of at least two numbers and one record per group.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "calc/Operators.h"
#include "number/TextScan.h"

namespace Parse {

enum class CKind : std::uint8_t {
  kNumber,  // ref: position of the number's first character in the text
  kGroup,   // ref: the group's number
  kValue,   // ref: a computed value (set by the evaluation)
  kRun,     // ref: the index of a run (CProgram::runs)
};

// Flags the evaluation sets on a slot.
enum : std::uint8_t {
  kMarked = 1,      // a negative value that is the base of the "^" after it
  kNegative = 2,    // a negative value whose sign goes to the sign of its term
  kReciprocal = 4,  // the base of a negative exponent: its value becomes 1 / value
  kGone = 8,        // an operand already taken into an operation
};

// An operand in 8 bytes: its reference (a text position, a group number or a value index, below
// 2^48), the operator in front of it, its kind and the evaluation's flags.
class CSlot {
public:
  static constexpr std::uint64_t kRefLimit = std::uint64_t{1} << 48;

  CSlot() = default;
  CSlot(std::uint64_t ref, char op, CKind kind)
      : m_nBits(ref | static_cast<std::uint64_t>(static_cast<unsigned char>(op)) << 48 |
                static_cast<std::uint64_t>(kind) << 56) {}

  std::uint64_t Ref() const { return m_nBits & (kRefLimit - 1); }
  char Op() const { return static_cast<char>(m_nBits >> 48); }
  CKind Kind() const { return static_cast<CKind>((m_nBits >> 56) & 0xF); }
  std::uint8_t Flags() const { return static_cast<std::uint8_t>(m_nBits >> 60); }

  void Set(CKind kind, std::uint64_t ref) {
    m_nBits = (m_nBits & ~(kRefLimit - 1) & ~(std::uint64_t{0xF} << 56)) | ref |
              static_cast<std::uint64_t>(kind) << 56;
  }
  void SetOp(char op) {
    m_nBits = (m_nBits & ~(std::uint64_t{0xFF} << 48)) | static_cast<std::uint64_t>(static_cast<unsigned char>(op)) << 48;
  }
  // "+" and "-" change places.
  void FlipOp() { SetOp(Op() == '+' ? '-' : '+'); }
  void SetFlags(std::uint8_t flags) { m_nBits |= static_cast<std::uint64_t>(flags) << 60; }
  void ClearFlags(std::uint8_t flags) { m_nBits &= ~(static_cast<std::uint64_t>(flags) << 60); }

private:
  std::uint64_t m_nBits;  // zero when value-initialised (CSlot{})
};
static_assert(std::is_trivial_v<CSlot>);

// A group in 32 bytes (a deep nesting holds one per bracket); value-initialised (CGroup{}) all
// zero. A trivial type, as CSlot is: a growing list of them moves as one block of bytes.
struct CGroup {
  std::uint64_t first;              // its first slot
  std::uint64_t count;              // its slots
  std::uint64_t parent;
  std::uint64_t slotInParent : 63;  // index among the parent's slots
  std::uint64_t negative : 1;       // the group starts with the sign "-"
};
static_assert(sizeof(CGroup) == 32 && std::is_trivial_v<CGroup>);

// A run of at least two numbers, each a term of its own: text[first..end) is its first number to
// the end of its last, one "+" or "-" between each two. Its slot carries the operator in front
// of the first number.
struct CRun {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};

struct CProgram {
  // The slots of every group but group 0, group after group, and those of group 0.
  std::vector<CSlot> slots;
  std::vector<CSlot> top;
  std::vector<CGroup> groups;
  std::vector<CRun> runs;

  CSlot* SlotsOf(std::uint64_t group) {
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

// Parses a checked text shorter than CSlot::kRefLimit characters.
void ParseExpression(std::string_view text, CProgram& program);

}  // namespace Parse
