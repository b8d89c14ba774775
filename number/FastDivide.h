#pragma once
// Quotients of long limb arrays (base 10^8, least significant limb first) through a Newton
// reciprocal: the costs of a few products instead of the long division's rows. The result is
// exact whatever the error of the reciprocal, since the remainder is formed and corrected.
// A quotient more than twice the divisor's length goes in blocks of that length from the top,
// all with one reciprocal. DigitKernels::DivideLimbs calls Divide when both the divisor and the
// quotient are long.

#include <cstddef>

#include "number/DigitKernels.h"

namespace FastDivide {

using DigitKernels::Limb;

// Divide is faster than the long division (bench_fast_kernels) when the divisor and the
// quotient both have at least kDivideThreshold limbs and together at least kDivideSumThreshold.
inline constexpr std::size_t kDivideThreshold = 800;
inline constexpr std::size_t kDivideSumThreshold = 3200;

// q = floor(n / d) and rem = n mod d: DivideLimbs's contract. d has nd >= 2 limbs with a
// non-zero top limb, n has nn >= nd limbs (zero top limbs allowed); q gets nn - nd + 1 limbs,
// rem nd limbs; neither overlaps n or d or the other. Scratch memory is its own, a few times
// nn limbs besides the products'.
void Divide(const Limb* n, std::size_t nn, const Limb* d, std::size_t nd, Limb* q, Limb* rem);

// v = floor(10^(16 m) / d) up to a few units (tested to be within 4 of it), m + 1 limbs; d has
// m >= 1 limbs with an eight-digit top limb. Exposed for the tests of its error.
void Reciprocal(const Limb* d, std::size_t m, Limb* v);

}  // namespace FastDivide
