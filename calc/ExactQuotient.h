#pragma once
// Exact decimal division for the "/" operation: the quotient of two magnitudes given as digit
// strings, rounded half away from zero to a number of fraction digits.

#include <cstdint>
#include <vector>

// A magnitude as decimal digits, most significant first, and how many of them are fraction
// digits. digits may carry leading zeros; an empty digit list is zero.
struct DecimalDigits {
  std::vector<unsigned char> digits;
  std::uint32_t fracLen = 0;
};

// Returns round(a / b, fraction digits = rounding), half away from zero, as digits with exactly
// `rounding` fraction digits (leading zeros of the integer part removed, at least one integer
// digit). b must not be zero.
DecimalDigits RoundedQuotient(const DecimalDigits& a, const DecimalDigits& b, std::uint32_t rounding);
