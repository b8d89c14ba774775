#pragma once
// The calculator's settings ranges and defaults and the length of the short result form: one
// definition shared by the calculation, the windows and the command line.

#include <cstdint>

namespace CalcLimits {

// Digits of the short result form (the field beside the input box, ziffrant-calc --short).
inline constexpr std::uint32_t kShortFormDigits = 12;

// Fraction digits every result is rounded to.
inline constexpr std::uint32_t kRoundingMin = 1;
inline constexpr std::uint32_t kRoundingMax = 1000;
inline constexpr std::uint32_t kRoundingDefault = 50;

// Visible digits of the full result form.
inline constexpr std::uint32_t kVisibleDigitsMin = 12;
inline constexpr std::uint32_t kVisibleDigitsMax = 1000;
inline constexpr std::uint32_t kVisibleDigitsDefault = 100;

// A pair of settings is accepted only with the rounding below the visible digits, so that a
// result's first fraction digits are always shown.
constexpr bool RoundingBelowVisibleDigits(std::uint32_t rounding, std::uint32_t visibleDigits) {
  return rounding < visibleDigits;
}

}  // namespace CalcLimits
