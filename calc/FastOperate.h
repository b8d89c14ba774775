#pragma once
// Operations on short operand texts without the digit-cell registers: the same values, the
// same rounding and the same result texts as the register arithmetic, for the operand lengths
// where that arithmetic can never overflow.

#include <cstdint>
#include <string>

enum class FastOutcome {
  kNotTaken,        // operands too long (or the operation not handled): use the registers
  kDone,            // `out` holds the result text
  kDivisionByZero,  // "/" with a zero divisor
  kOverflow,        // "/" with a quotient beyond capacity
};

// op is '+', '-', '*' or '/' as Operate reads it; negative the sign before the first operand;
// a and b the operand texts (digits and at most one comma, possibly empty).
FastOutcome FastOperate(char op, bool negative, const std::string& a, const std::string& b, std::uint32_t rounding,
                        std::string& out);
