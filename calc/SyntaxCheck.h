#pragma once
// The syntax check: the rules an expression must meet before it is parsed and evaluated. It
// guarantees the later stages: only digits, commas, "%", operators and brackets, no blank; no
// two operators in a row (so "-" is a sign only at the start or after "("); no "+", "*", "/"
// or "^" at the start and no operator at the end; brackets balanced and nested, "(" only at the
// start or after an operator or "(" and never before "+", "*", "/", "^" or ")", ")" never after
// an operator or "(" and followed only by an operator, ")" or the end; a comma followed by a
// digit (the last character apart), at most one comma in a number (the last character apart).

#include <cstdint>
#include <string>
#include <string_view>

namespace SyntaxCheck {

// The first broken rule: its message and the place it marks.
struct CFault {
  const char* message = nullptr;  // UTF-8
  bool marked = false;            // the rule marks a place
  bool markFirst = false;         // the place is marked before the message is shown
  bool inTyped = false;           // start..end count the blanks of the typed text (invalid character)
  bool showChecked = false;       // the input box shows the checked text before it is marked
  std::uint64_t start = 0, end = 0;
};

struct CVerdict {
  bool passed = false;
  // The binary operators of a text that passed: every operator but one at the start or after "(".
  std::uint64_t binaryOperators = 0;
  CFault fault;
};

// Checks `typed` (trimmed, not empty). `checked` receives the text without its blanks (for an
// invalid character: the typed text as it stands), except for a text that passes with no blank:
// `checked` is then left empty, and the checked text is `typed` itself (no copy is made). A valid text passes in one pass over the
// characters; any fault sends the text through the rules one at a time, in the order their
// messages are ranked, and the first broken one is reported.
CVerdict Check(std::string_view typed, std::string& checked);

// The two roads of Check on their own (tests compare them): whether the one pass accepts the
// text, and the rules one at a time.
bool PassesInOnePass(std::string_view typed);
CVerdict CheckRuleByRule(std::string_view typed, std::string& checked);

}  // namespace SyntaxCheck
