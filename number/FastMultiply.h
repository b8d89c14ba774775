#pragma once
// Products of long limb arrays (base 10^8, least significant limb first, every limb below the
// base) by transforms: a number-theoretic transform over three primes with the Chinese
// remainder back to limbs. DigitKernels::Multiply and Square call these above their thresholds;
// below them the schoolbook and Karatsuba products are faster. Every kernel asserts the
// preconditions written above it.

#include <cstddef>

#include "number/DigitKernels.h"

namespace FastMultiply {

using DigitKernels::Limb;

// From this shorter length (in limbs) on, the transform product is faster than Karatsuba's
// (bench_fast_kernels); a square takes one transform fewer, so it pays a little earlier.
inline constexpr std::size_t kTransformThreshold = 720;
inline constexpr std::size_t kTransformSquareThreshold = 640;

// The longest product (na + nb limbs) one transform holds; TransformMultiply cuts longer
// operands into parts and pieces that fit it.
inline constexpr std::size_t kMaxTransformLimbs = std::size_t{1} << 23;

// out = a * b in na + nb limbs (zero limbs at the top where the product is shorter).
// na >= nb >= 1, no top-limb condition; out overlaps neither a nor b (a and b may be the same).
// When na is much longer than nb the product is formed in pieces of a that share one transform
// of b; a b beyond a quarter of kMaxTransformLimbs goes in parts of that length. Scratch memory is
// its own: 16 bytes per word of the transform length, at most 4 (na + nb), or 24 bytes per word
// of the pieces' length, at most 4 nb.
void TransformMultiply(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out);

// out = a * a in 2 * na limbs; na >= 1, out does not overlap a; one forward transform per prime
// (an a beyond half of kMaxTransformLimbs goes to TransformMultiply).
void TransformSquare(const Limb* a, std::size_t na, Limb* out);

// Whether the transforms run in AVX2 lanes (where the processor has them) or in the portable
// loops; the tests switch to the portable loops to check them on any machine. Not thread-safe:
// set it before any product runs.
void UseVectorLanes(bool use);

}  // namespace FastMultiply
