#pragma once
// Digit kernels of LargeValue: whole numbers as arrays of limbs in base 10^8, least significant
// limb first, one limb per uint32_t (every limb 0 .. 10^8 - 1 unless a contract says
// otherwise). The kernels know nothing of signs, scales or texts. Every kernel checks the
// preconditions written above it (lengths, limb ranges, overlap, zero top limbs) with assert, so
// a Debug build stops at the call that breaks one.

#include <cstddef>
#include <cstdint>

#include "number/PowersOfTen.h"

namespace DigitKernels {

// Decimal digits per limb, and the limb base 10^8.
inline constexpr unsigned kLimbDigits = 8;
inline constexpr std::uint32_t kLimbBase = kPowersOfTen<std::uint32_t>[kLimbDigits];

using Limb = std::uint32_t;

// Limbs needed for a whole number of `digits` decimal digits.
constexpr std::size_t LimbsFor(std::size_t digits) { return (digits + kLimbDigits - 1) / kLimbDigits; }

// out = a * b, with na + nb limbs in out (zero limbs at the top where the product is shorter).
// out must not overlap a or b. a or b may have zero limbs at the top; na or nb may be 0.
// Uses schoolbook, Karatsuba and the transform product (FastMultiply) by the shorter length;
// scratch memory is its own.
void Multiply(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out);

// out = a * a, 2 * na limbs in out; out must not overlap a.
void Square(const Limb* a, std::size_t na, Limb* out);

// a = a * m for any 32-bit factor m; returns the carry that would follow a[n - 1] (below
// 2^32 / 10^8 * 10^8, so one limb when m < 10^8; the caller stores it or checks it for zero).
Limb MultiplySmall(Limb* a, std::size_t n, std::uint32_t m);

// q = floor(n / d) and rem = n mod d. d has nd >= 2 limbs with a non-zero top limb, n has
// nn >= nd limbs. q gets nn - nd + 1 limbs, rem nd limbs; neither may overlap n or d.
// Long division below FastDivide's threshold, the Newton reciprocal (FastDivide) above it.
void DivideLimbs(const Limb* n, std::size_t nn, const Limb* d, std::size_t nd, Limb* q, Limb* rem);

}  // namespace DigitKernels
