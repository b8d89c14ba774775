#pragma once
// The calculator's settings ranges and defaults and the length of the short result form: one
// definition shared by the calculation, the windows and the command line.

#include <algorithm>
#include <cstdint>

#include "number/Capacity.h"

namespace CalcLimits {

// Digits per part of a value (integer digits, and fraction digits): the capacity setting. The
// default is the configured capacity; every range and limit at the default is as it has always
// been. A typed number or an operand of a sum keeps the same margin below the capacity.
inline constexpr std::uint32_t kCapacityDefault = Capacity::kDigits;
inline constexpr std::uint32_t kCapacityMin = kCapacityDefault;
inline constexpr std::uint32_t kCapacityMax = std::max<std::uint32_t>(1000000, kCapacityDefault);

constexpr bool IsValidCapacity(std::uint32_t capacity) {
  return kCapacityMin <= capacity && capacity <= kCapacityMax;
}
// The longest operand (digits per part) under a capacity.
constexpr std::uint32_t OperandLimit(std::uint32_t capacity) {
  return capacity - static_cast<std::uint32_t>(Capacity::kDigits - Capacity::kOperandLimit);
}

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

// Above the default capacity the rounding and the visible digits may go up to the operand
// limit; at the default their ranges are the fixed ones above.
constexpr std::uint32_t RoundingMax(std::uint32_t capacity) {
  return capacity > kCapacityDefault ? std::max(kRoundingMax, OperandLimit(capacity)) : kRoundingMax;
}
constexpr std::uint32_t VisibleDigitsMax(std::uint32_t capacity) {
  return capacity > kCapacityDefault ? std::max(kVisibleDigitsMax, OperandLimit(capacity)) : kVisibleDigitsMax;
}

// A pair of settings is accepted only with the rounding below the visible digits, so that a
// result's first fraction digits are always shown.
constexpr bool RoundingBelowVisibleDigits(std::uint32_t rounding, std::uint32_t visibleDigits) {
  return rounding < visibleDigits;
}

}  // namespace CalcLimits
