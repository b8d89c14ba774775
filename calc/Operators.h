#pragma once
// The operator set of an expression and its precedence: the one definition every stage of the
// calculation uses.

namespace Operators {

// "+", "-", "*", "/" and "^"; a "-" at the start or directly after "(" is a sign.
constexpr bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }
// The operators that may neither start the text nor follow "(".
constexpr bool IsNonSign(char c) { return c == '+' || c == '*' || c == '/' || c == '^'; }
constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Binding strength: powers (from the right) before products and quotients, these before sums
// and differences (both from the left).
enum class CLevel { kSum, kProduct, kPower };
constexpr CLevel LevelOf(char op) {
  return op == '^' ? CLevel::kPower : (op == '*' || op == '/') ? CLevel::kProduct : CLevel::kSum;
}

}  // namespace Operators
