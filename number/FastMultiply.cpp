// Products by a number-theoretic transform: the limbs are the coefficients of a polynomial at
// x = 10^8, and their cyclic convolution is computed modulo three primes below 2^30, each of
// the form c * 2^k + 1, so that it has roots of unity of every power-of-two order up to 2^23.
//
// Why three primes are enough: a coefficient of the product of a (na limbs) and b (nb limbs,
// nb <= na) is a sum of at most nb products of two limbs, so it is below
// nb * (10^8 - 1)^2 < 2^23 * 10^16 < 8.4 * 10^22 for every product that fits one transform
// (na + nb <= 2^23). The three primes multiply to P > 3.5 * 10^26, so each coefficient is
// determined by its three residues and the Chinese remainder gives it exactly.
//
// Arithmetic modulo p is Montgomery's with R = 2^32: values are kept lazily in [0, 2p), which
// stays below 2^31, so sums of two fit 32 bits and a product of two plus the reduction fits 64.
#include "number/FastMultiply.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace FastMultiply {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u64 kBase = DigitKernels::kLimbBase;
constexpr unsigned kMaxLog = 23;
static_assert(kMaxTransformLimbs == (std::size_t{1} << kMaxLog));

constexpr u64 PowMod(u64 b, u64 e, u64 m) {
  u64 r = 1 % m;
  b %= m;
  for (; e > 0; e >>= 1) {
    if (e & 1) r = r * b % m;
    b = b * b % m;
  }
  return r;
}

// One prime with what its Montgomery arithmetic and its transforms need.
struct CPrime {
  u32 p;
  u32 generator;  // a primitive root modulo p
  u32 negInverse; // -p^-1 mod 2^32
  u32 r2;         // 2^64 mod p
};

constexpr u32 NegInverse(u32 p) {
  u32 inv = 1;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 5; ++i) inv *= 2 - p * inv;
  return static_cast<u32>(0u - inv);
}

constexpr CPrime MakePrime(u32 p, u32 g) {
  return CPrime{p, g, NegInverse(p), static_cast<u32>((u64{1} << 63) % p * 2 % p)};
}

constexpr CPrime kPrimes[3] = {MakePrime(998244353u, 3), MakePrime(754974721u, 11), MakePrime(469762049u, 3)};

// Each prime is below 2^30, has 2^23 dividing p - 1, and its generator has full order there
// (its 2^23-th root of unity is primitive: the half power is -1).
constexpr bool PrimeFits(const CPrime& q) {
  if (q.p >= (1u << 30) || (q.p - 1) % (1u << kMaxLog) != 0) return false;
  if (static_cast<u32>(q.negInverse * q.p) != 0xFFFFFFFFu) return false;
  const u64 root = PowMod(q.generator, (q.p - 1) >> kMaxLog, q.p);
  return PowMod(root, u64{1} << (kMaxLog - 1), q.p) == q.p - 1 && PowMod(q.generator, (q.p - 1) / 2, q.p) == q.p - 1;
}
static_assert(PrimeFits(kPrimes[0]) && PrimeFits(kPrimes[1]) && PrimeFits(kPrimes[2]));

constexpr u64 kP0 = kPrimes[0].p;
constexpr u64 kP1 = kPrimes[1].p;
constexpr u64 kP2 = kPrimes[2].p;
constexpr u64 kInvP0ModP1 = PowMod(kP0, kP1 - 2, kP1);
constexpr u64 kInvP0P1ModP2 = PowMod(kP0 * kP1 % kP2, kP2 - 2, kP2);
constexpr u64 kP0P1 = kP0 * kP1;  // below 2^60
__extension__ typedef unsigned __int128 u128;
// P = P0 P1 P2 exceeds the largest coefficient, 2^23 (10^8 - 1)^2.
static_assert(static_cast<u128>(kP0P1) * kP2 > static_cast<u128>(u64{1} << kMaxLog) * ((kBase - 1) * (kBase - 1)));

// x * y / 2^32 mod p, in [0, 2p) for x < 2^32 and y < 2^32 with x * y < 2^62.
inline u32 MontMul(u32 x, u32 y, u32 p, u32 negInverse) {
  const u64 t = static_cast<u64>(x) * y;
  const u32 m = static_cast<u32>(t) * negInverse;
  return static_cast<u32>((t + static_cast<u64>(m) * p) >> 32);
}

// x in [0, 4p) brought to [0, 2p).
inline u32 Reduce2(u32 x, u32 twoP) { return x >= twoP ? x - twoP : x; }

// The roots of unity of one prime in Montgomery form: forward[len + j] = w^j and
// inverse[len + j] = w^-j for the primitive root w of order 2 len, for every power of two len
// below the table's size. The levels do not depend on the transform length, so one table serves
// every length up to its size. They are kept for the thread's next product: at most 24 bytes
// per word of the longest transform it ran (12 MB for the 2^19 words of two 2 * 10^6-digit
// operands).
struct CRoots {
  std::vector<u32> forward;
  std::vector<u32> inverse;
};

CRoots& RootsFor(unsigned prime, std::size_t length) {
  thread_local CRoots roots[3];
  CRoots& r = roots[prime];
  if (r.forward.size() >= length) return r;
  const CPrime& q = kPrimes[prime];
  // Built aside and swapped in, so a failed allocation leaves the old tables as they were.
  CRoots built{std::vector<u32>(length, 0), std::vector<u32>(length, 0)};
  const std::size_t half = length / 2;
  const u64 w = PowMod(q.generator, (q.p - 1) / length, q.p);
  const u64 wInverse = PowMod(w, q.p - 2, q.p);
  const u64 mont = (u64{1} << 32) % q.p;
  u64 f = mont;
  u64 g = mont;
  for (std::size_t j = 0; j < half; ++j) {
    built.forward[half + j] = static_cast<u32>(f);
    built.inverse[half + j] = static_cast<u32>(g);
    f = f * w % q.p;
    g = g * wInverse % q.p;
  }
  for (std::size_t len = half / 2; len >= 1; len /= 2) {
    for (std::size_t j = 0; j < len; ++j) {
      built.forward[len + j] = built.forward[2 * len + 2 * j];
      built.inverse[len + j] = built.inverse[2 * len + 2 * j];
    }
  }
  std::swap(r, built);
  return r;
}

// T1: forward transform of length n (a power of two), decimation in frequency: the input in
// natural order with values in [0, 2p), the output in bit-reversed order in [0, 2p).
[[gnu::always_inline]] inline void ForwardBody(u32* a, std::size_t n, const u32* w, u32 p, u32 negInverse) {
  const u32 twoP = 2 * p;
  for (std::size_t len = n / 2; len >= 1; len /= 2) {
    const u32* wl = w + len;
    for (std::size_t s = 0; s < n; s += 2 * len) {
      u32* x = a + s;
      u32* y = a + s + len;
      for (std::size_t j = 0; j < len; ++j) {
        const u32 u = x[j];
        const u32 v = y[j];
        x[j] = Reduce2(u + v, twoP);
        y[j] = MontMul(u - v + twoP, wl[j], p, negInverse);
      }
    }
  }
}

// T2: inverse transform without the division by n, decimation in time: the input in
// bit-reversed order with values in [0, 2p), the output in natural order in [0, 2p).
[[gnu::always_inline]] inline void InverseBody(u32* a, std::size_t n, const u32* w, u32 p, u32 negInverse) {
  const u32 twoP = 2 * p;
  for (std::size_t len = 1; len < n; len *= 2) {
    const u32* wl = w + len;
    for (std::size_t s = 0; s < n; s += 2 * len) {
      u32* x = a + s;
      u32* y = a + s + len;
      for (std::size_t j = 0; j < len; ++j) {
        const u32 u = x[j];
        const u32 v = MontMul(y[j], wl[j], p, negInverse);
        x[j] = Reduce2(u + v, twoP);
        y[j] = Reduce2(u - v + twoP, twoP);
      }
    }
  }
}

// T3: c[i] = a[i] * b[i] / n modulo p, brought to [0, p); scale = 2^64 / n mod p.
[[gnu::always_inline]] inline void PointwiseBody(u32* c, const u32* b, std::size_t n, u32 scale, u32 p, u32 negInverse) {
  for (std::size_t i = 0; i < n; ++i) c[i] = MontMul(MontMul(c[i], b[i], p, negInverse), scale, p, negInverse);
}

#if defined(__x86_64__)
// The same steps in eight lanes of 32 bits. MontMul8 is MontMul lane by lane: the even lanes'
// products in one register, the odd lanes' in another, the results blended back.
#define ZIFFRANT_AVX2 __attribute__((target("avx2")))

ZIFFRANT_AVX2 inline __m256i MontMul8(__m256i x, __m256i y, __m256i p, __m256i negInverse) {
  __m256i even = _mm256_mul_epu32(x, y);
  __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32));
  even = _mm256_add_epi64(even, _mm256_mul_epu32(_mm256_mul_epu32(even, negInverse), p));
  odd = _mm256_add_epi64(odd, _mm256_mul_epu32(_mm256_mul_epu32(odd, negInverse), p));
  return _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
}

// x in [0, 4p) to [0, 2p): x - 2p wraps above x exactly when x < 2p.
ZIFFRANT_AVX2 inline __m256i Reduce2x8(__m256i x, __m256i twoP) { return _mm256_min_epu32(x, _mm256_sub_epi32(x, twoP)); }

ZIFFRANT_AVX2 inline __m256i Load8(const u32* x) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x)); }
ZIFFRANT_AVX2 inline void Store8(u32* x, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(x), v); }

// The lanes of two registers (16 words) as the first and second halves of blocks of length
// 2 len for len = 4, 2, 1, and back.
struct CHalves {
  __m256i x, y;
};
ZIFFRANT_AVX2 inline CHalves Split4(__m256i v0, __m256i v1) {
  return {_mm256_permute2x128_si256(v0, v1, 0x20), _mm256_permute2x128_si256(v0, v1, 0x31)};
}
ZIFFRANT_AVX2 inline CHalves Split2(__m256i v0, __m256i v1) {
  return {_mm256_unpacklo_epi64(v0, v1), _mm256_unpackhi_epi64(v0, v1)};
}
ZIFFRANT_AVX2 inline CHalves Split1(__m256i v0, __m256i v1) {
  const __m256 f0 = _mm256_castsi256_ps(v0);
  const __m256 f1 = _mm256_castsi256_ps(v1);
  return {_mm256_castps_si256(_mm256_shuffle_ps(f0, f1, 0x88)), _mm256_castps_si256(_mm256_shuffle_ps(f0, f1, 0xDD))};
}
ZIFFRANT_AVX2 inline CHalves Join1(CHalves h) { return {_mm256_unpacklo_epi32(h.x, h.y), _mm256_unpackhi_epi32(h.x, h.y)}; }
// Split4 and Split2 are their own inverses.

ZIFFRANT_AVX2 void ForwardAvx2(u32* a, std::size_t n, const u32* w, u32 prime, u32 negInverseWord) {
  if (n < 16) return ForwardBody(a, n, w, prime, negInverseWord);
  const __m256i p = _mm256_set1_epi32(static_cast<int>(prime));
  const __m256i twoP = _mm256_set1_epi32(static_cast<int>(2 * prime));
  const __m256i negInverse = _mm256_set1_epi32(static_cast<int>(negInverseWord));
  for (std::size_t len = n / 2; len >= 8; len /= 2) {
    const u32* wl = w + len;
    for (std::size_t s = 0; s < n; s += 2 * len) {
      u32* x = a + s;
      u32* y = a + s + len;
      for (std::size_t j = 0; j < len; j += 8) {
        const __m256i u = Load8(x + j);
        const __m256i v = Load8(y + j);
        Store8(x + j, Reduce2x8(_mm256_add_epi32(u, v), twoP));
        Store8(y + j, MontMul8(_mm256_add_epi32(_mm256_sub_epi32(u, v), twoP), Load8(wl + j), p, negInverse));
      }
    }
  }
  // The levels len = 4, 2, 1 on 16 words at a time, in registers.
  const __m256i w4 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4)));
  const __m256i w2 = _mm256_set_epi32(static_cast<int>(w[3]), static_cast<int>(w[2]), static_cast<int>(w[3]),
                                      static_cast<int>(w[2]), static_cast<int>(w[3]), static_cast<int>(w[2]),
                                      static_cast<int>(w[3]), static_cast<int>(w[2]));
  for (std::size_t s = 0; s < n; s += 16) {
    CHalves h = Split4(Load8(a + s), Load8(a + s + 8));
    h = {Reduce2x8(_mm256_add_epi32(h.x, h.y), twoP),
         MontMul8(_mm256_add_epi32(_mm256_sub_epi32(h.x, h.y), twoP), w4, p, negInverse)};
    h = Split4(h.x, h.y);
    h = Split2(h.x, h.y);
    h = {Reduce2x8(_mm256_add_epi32(h.x, h.y), twoP),
         MontMul8(_mm256_add_epi32(_mm256_sub_epi32(h.x, h.y), twoP), w2, p, negInverse)};
    h = Split2(h.x, h.y);
    h = Split1(h.x, h.y);
    // The root of order 2 is 1: no multiplication.
    h = {Reduce2x8(_mm256_add_epi32(h.x, h.y), twoP), Reduce2x8(_mm256_add_epi32(_mm256_sub_epi32(h.x, h.y), twoP), twoP)};
    h = Join1(h);
    Store8(a + s, h.x);
    Store8(a + s + 8, h.y);
  }
}

ZIFFRANT_AVX2 void InverseAvx2(u32* a, std::size_t n, const u32* w, u32 prime, u32 negInverseWord) {
  if (n < 16) return InverseBody(a, n, w, prime, negInverseWord);
  const __m256i p = _mm256_set1_epi32(static_cast<int>(prime));
  const __m256i twoP = _mm256_set1_epi32(static_cast<int>(2 * prime));
  const __m256i negInverse = _mm256_set1_epi32(static_cast<int>(negInverseWord));
  const __m256i w4 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4)));
  const __m256i w2 = _mm256_set_epi32(static_cast<int>(w[3]), static_cast<int>(w[2]), static_cast<int>(w[3]),
                                      static_cast<int>(w[2]), static_cast<int>(w[3]), static_cast<int>(w[2]),
                                      static_cast<int>(w[3]), static_cast<int>(w[2]));
  // The levels len = 1, 2, 4 on 16 words at a time, in registers.
  for (std::size_t s = 0; s < n; s += 16) {
    CHalves h = Split1(Load8(a + s), Load8(a + s + 8));
    h = {Reduce2x8(_mm256_add_epi32(h.x, h.y), twoP), Reduce2x8(_mm256_add_epi32(_mm256_sub_epi32(h.x, h.y), twoP), twoP)};
    h = Join1(h);
    h = Split2(h.x, h.y);
    __m256i v = MontMul8(h.y, w2, p, negInverse);
    h = {Reduce2x8(_mm256_add_epi32(h.x, v), twoP), Reduce2x8(_mm256_add_epi32(_mm256_sub_epi32(h.x, v), twoP), twoP)};
    h = Split2(h.x, h.y);
    h = Split4(h.x, h.y);
    v = MontMul8(h.y, w4, p, negInverse);
    h = {Reduce2x8(_mm256_add_epi32(h.x, v), twoP), Reduce2x8(_mm256_add_epi32(_mm256_sub_epi32(h.x, v), twoP), twoP)};
    h = Split4(h.x, h.y);
    Store8(a + s, h.x);
    Store8(a + s + 8, h.y);
  }
  for (std::size_t len = 8; len < n; len *= 2) {
    const u32* wl = w + len;
    for (std::size_t s = 0; s < n; s += 2 * len) {
      u32* x = a + s;
      u32* y = a + s + len;
      for (std::size_t j = 0; j < len; j += 8) {
        const __m256i u = Load8(x + j);
        const __m256i v = MontMul8(Load8(y + j), Load8(wl + j), p, negInverse);
        Store8(x + j, Reduce2x8(_mm256_add_epi32(u, v), twoP));
        Store8(y + j, Reduce2x8(_mm256_add_epi32(_mm256_sub_epi32(u, v), twoP), twoP));
      }
    }
  }
}

ZIFFRANT_AVX2 void PointwiseAvx2(u32* c, const u32* b, std::size_t n, u32 scaleWord, u32 prime, u32 negInverseWord) {
  const __m256i p = _mm256_set1_epi32(static_cast<int>(prime));
  const __m256i negInverse = _mm256_set1_epi32(static_cast<int>(negInverseWord));
  const __m256i scale = _mm256_set1_epi32(static_cast<int>(scaleWord));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    Store8(c + i, MontMul8(MontMul8(Load8(c + i), Load8(b + i), p, negInverse), scale, p, negInverse));
  PointwiseBody(c + i, b + i, n - i, scaleWord, prime, negInverseWord);
}

ZIFFRANT_AVX2 void NormalizeAvx2(u32* a, std::size_t n, u32 prime) {
  const __m256i p = _mm256_set1_epi32(static_cast<int>(prime));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = Load8(a + i);
    Store8(a + i, _mm256_min_epu32(x, _mm256_sub_epi32(x, p)));
  }
  for (; i < n; ++i) a[i] = a[i] >= prime ? a[i] - prime : a[i];
}
#undef ZIFFRANT_AVX2

bool g_bVectorLanes = true;

bool HasAvx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return avx2 && g_bVectorLanes;
}
#endif

void Forward(unsigned prime, u32* a, std::size_t n) {
  const CPrime& q = kPrimes[prime];
  const u32* w = RootsFor(prime, n).forward.data();
#if defined(__x86_64__)
  if (HasAvx2()) return ForwardAvx2(a, n, w, q.p, q.negInverse);
#endif
  ForwardBody(a, n, w, q.p, q.negInverse);
}

void Inverse(unsigned prime, u32* a, std::size_t n) {
  const CPrime& q = kPrimes[prime];
  const u32* w = RootsFor(prime, n).inverse.data();
#if defined(__x86_64__)
  if (HasAvx2()) return InverseAvx2(a, n, w, q.p, q.negInverse);
#endif
  InverseBody(a, n, w, q.p, q.negInverse);
}

void Pointwise(unsigned prime, u32* c, const u32* b, std::size_t n) {
  const CPrime& q = kPrimes[prime];
  const u32 scale = static_cast<u32>(q.r2 * PowMod(n % q.p, q.p - 2, q.p) % q.p);
#if defined(__x86_64__)
  if (HasAvx2()) return PointwiseAvx2(c, b, n, scale, q.p, q.negInverse);
#endif
  PointwiseBody(c, b, n, scale, q.p, q.negInverse);
}

// The final step of the inverse: values from [0, 2p) to [0, p).
void Normalize(u32* a, std::size_t n, u32 p) {
#if defined(__x86_64__)
  if (HasAvx2()) return NormalizeAvx2(a, n, p);
#endif
  for (std::size_t i = 0; i < n; ++i) a[i] = a[i] >= p ? a[i] - p : a[i];
}

// Limbs into a transform buffer of length n, zero-padded.
void Load(u32* buffer, std::size_t n, const Limb* x, std::size_t nx) {
  assert(nx <= n);
  std::memcpy(buffer, x, nx * sizeof(u32));
  std::memset(buffer + nx, 0, (n - nx) * sizeof(u32));
}

// Garner's digits of the coefficients: for x = r0 + P0 t1 + P0 P1 t2 with t1 < P1 and t2 < P2,
// t1 = (r1 - r0) / P0 mod P1 and t2 = (r2 - r0 - P0 t1) / (P0 P1) mod P2, by Montgomery products
// with constants in Montgomery form; the residues reduce by conditional subtractions alone
// (r0 < P0 < 2 P1 < 3 P2). r1 and r2 are replaced by t1 and t2, in [0, P1) and [0, P2).
constexpr u32 kMontInvP0ModP1 = static_cast<u32>((kInvP0ModP1 << 32) % kP1);
constexpr u32 kMontP0ModP2 = static_cast<u32>(((kP0 % kP2) << 32) % kP2);
constexpr u32 kMontInvP0P1ModP2 = static_cast<u32>((kInvP0P1ModP2 << 32) % kP2);
static_assert(kP0 < 2 * kP1 && kP0 < 3 * kP2 && 5 * kP2 < (u64{1} << 32));

inline u32 ReduceOnce(u32 x, u32 p) { return x >= p ? x - p : x; }

[[gnu::always_inline]] inline void GarnerBody(const u32* r0, u32* r1, u32* r2, std::size_t n) {
  constexpr u32 p1 = static_cast<u32>(kP1), p2 = static_cast<u32>(kP2);
  for (std::size_t i = 0; i < n; ++i) {
    const u32 x1 = r1[i] + p1 - ReduceOnce(r0[i], p1);  // in (0, 2 P1)
    const u32 t1 = ReduceOnce(MontMul(x1, kMontInvP0ModP1, p1, kPrimes[1].negInverse), p1);
    const u32 r0ModP2 = ReduceOnce(ReduceOnce(r0[i], 2 * p2), p2);
    const u32 p0t1 = MontMul(t1, kMontP0ModP2, p2, kPrimes[2].negInverse);  // in [0, 2 P2)
    const u32 x2 = r2[i] + 4 * p2 - r0ModP2 - p0t1;                           // in (0, 5 P2)
    r1[i] = t1;
    r2[i] = ReduceOnce(MontMul(x2, kMontInvP0P1ModP2, p2, kPrimes[2].negInverse), p2);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void GarnerAvx2(const u32* r0, u32* r1, u32* r2, std::size_t n) {
  const __m256i p1 = _mm256_set1_epi32(static_cast<int>(kP1));
  const __m256i p2 = _mm256_set1_epi32(static_cast<int>(kP2));
  const __m256i twoP2 = _mm256_set1_epi32(static_cast<int>(2 * kP2));
  const __m256i fourP2 = _mm256_set1_epi32(static_cast<int>(4 * kP2));
  const __m256i n1 = _mm256_set1_epi32(static_cast<int>(kPrimes[1].negInverse));
  const __m256i n2 = _mm256_set1_epi32(static_cast<int>(kPrimes[2].negInverse));
  const __m256i c1 = _mm256_set1_epi32(static_cast<int>(kMontInvP0ModP1));
  const __m256i c2 = _mm256_set1_epi32(static_cast<int>(kMontP0ModP2));
  const __m256i c3 = _mm256_set1_epi32(static_cast<int>(kMontInvP0P1ModP2));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = Load8(r0 + i);
    const __m256i x1 = _mm256_sub_epi32(_mm256_add_epi32(Load8(r1 + i), p1), Reduce2x8(a, p1));
    const __m256i t1 = Reduce2x8(MontMul8(x1, c1, p1, n1), p1);
    const __m256i r0ModP2 = Reduce2x8(Reduce2x8(a, twoP2), p2);
    const __m256i p0t1 = MontMul8(t1, c2, p2, n2);
    const __m256i x2 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(Load8(r2 + i), fourP2), r0ModP2), p0t1);
    Store8(r1 + i, t1);
    Store8(r2 + i, Reduce2x8(MontMul8(x2, c3, p2, n2), p2));
  }
  GarnerBody(r0 + i, r1 + i, r2 + i, n - i);
}
#endif

void Garner(const u32* r0, u32* r1, u32* r2, std::size_t n) {
#if defined(__x86_64__)
  if (HasAvx2()) return GarnerAvx2(r0, r1, r2, n);
#endif
  GarnerBody(r0, r1, r2, n);
}

// C1: the coefficients from their residues r0, r1, r2 (each in [0, p)), carried into limbs:
// out[0 .. count) gets the low count limbs of sum(coefficient[i] * 10^(8 i)), i < terms.
// Garner's form x = y + P0 P1 t2 with y = r0 + P0 t1 < P0 P1 < 2^60; y and the constant P0 P1
// are split into three limbs each, so every column takes a few terms below 2^58 and the running
// sums stay far below 2^64. The caller guarantees the sum fits count limbs. r1 and r2 are
// overwritten (with Garner's digits).
void CarryCoefficients(const u32* r0, u32* r1, u32* r2, std::size_t terms, Limb* out, std::size_t count) {
  constexpr u64 c0 = kP0P1 % kBase;
  constexpr u64 c1 = kP0P1 / kBase % kBase;
  constexpr u64 c2 = kP0P1 / kBase / kBase;
  Garner(r0, r1, r2, terms);
  u64 pending0 = 0;  // column i so far, with the carry from below
  u64 pending1 = 0;  // column i + 1 so far
  for (std::size_t i = 0; i < count; ++i) {
    u64 pending2 = 0;
    if (i < terms) {
      const u64 t2 = r2[i];
      const u64 y = r0[i] + kP0 * r1[i];
      const u64 yHigh = y / kBase;
      pending0 += y - yHigh * kBase + c0 * t2;
      pending1 += yHigh % kBase + c1 * t2;
      pending2 = yHigh / kBase + c2 * t2;
    }
    const u64 carry = pending0 / kBase;
    out[i] = static_cast<Limb>(pending0 - carry * kBase);
    pending0 = pending1 + carry;
    pending1 = pending2;
  }
  assert(pending0 == 0 && pending1 == 0);
}

std::size_t TransformLength(std::size_t terms) { return std::bit_ceil(std::max<std::size_t>(terms, 2)); }

// out[0 .. na + nb) = a * b with one transform of length n >= na + nb - 1 per prime.
// residues holds 3 n words; factors holds 3 n words when `keepB` (b's transforms are kept for
// the next piece, and reused when `transformedB`), n words otherwise.
void OneTransform(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, std::size_t n, u32* residues,
                  u32* factors, bool keepB, bool transformedB, Limb* out) {
  for (unsigned prime = 0; prime < 3; ++prime) {
    u32* r = residues + prime * n;
    u32* f = keepB ? factors + prime * n : factors;
    if (!transformedB) {
      Load(f, n, b, nb);
      Forward(prime, f, n);
    }
    Load(r, n, a, na);
    Forward(prime, r, n);
    Pointwise(prime, r, f, n);
    Inverse(prime, r, n);
    Normalize(r, n, kPrimes[prime].p);
  }
  CarryCoefficients(residues, residues + n, residues + 2 * n, na + nb - 1, out, na + nb);
}

// z += x over nx limbs, carrying on through z's nz limbs; the sum fits nz limbs.
void AddInPlace(Limb* z, std::size_t nz, const Limb* x, std::size_t nx) {
  assert(nx <= nz);
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < nx; ++i) {
    const Limb v = z[i] + x[i] + carry;
    carry = v >= kBase ? 1 : 0;
    z[i] = v - carry * static_cast<Limb>(kBase);
  }
  for (; carry != 0 && i < nz; ++i) {
    const Limb v = z[i] + carry;
    carry = v >= kBase ? 1 : 0;
    z[i] = v - carry * static_cast<Limb>(kBase);
  }
  assert(carry == 0);
}

[[maybe_unused]] bool LimbsInRange(const Limb* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] >= kBase) return false;
  return true;
}

[[maybe_unused]] bool Disjoint(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) {
  return x + nx <= y || y + ny <= x;
}

}  // namespace

void UseVectorLanes([[maybe_unused]] bool use) {
#if defined(__x86_64__)
  g_bVectorLanes = use;
#endif
}

void TransformMultiply(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  assert(na >= nb && nb >= 1 && a != nullptr && b != nullptr && out != nullptr);
  assert(LimbsInRange(a, na) && LimbsInRange(b, nb));
  assert(Disjoint(out, na + nb, a, na) && Disjoint(out, na + nb, b, nb));
  // M0: a b longer than a quarter of the longest transform goes in parts of that quarter, so
  // that every transform below stays within the roots of unity the primes have.
  if (nb > kMaxTransformLimbs / 4) {
    constexpr std::size_t part = kMaxTransformLimbs / 4;
    std::memset(out, 0, (na + nb) * sizeof(Limb));
    std::vector<Limb> product(na + part);
    for (std::size_t offset = 0; offset < nb; offset += part) {
      const std::size_t len = std::min(part, nb - offset);
      DigitKernels::Multiply(a, na, b + offset, len, product.data());  // a short last part by schoolbook
      AddInPlace(out + offset, na + nb - offset, product.data(), na + len);
    }
    return;
  }
  // M1: one transform when the whole product fits one of at most twice the length that pieces
  // of a would need; otherwise pieces of a of length n - nb + 1 with one transform of b.
  const std::size_t whole = TransformLength(na + nb - 1);
  const std::size_t piece = TransformLength(2 * nb);
  if (whole <= 2 * piece && whole <= kMaxTransformLimbs) {
    std::unique_ptr<u32[]> residues(new u32[3 * whole]);
    std::unique_ptr<u32[]> factor(new u32[whole]);
    OneTransform(a, na, b, nb, whole, residues.get(), factor.get(), false, false, out);
    return;
  }
  // M2: pieces, each product added in at its offset.
  const std::size_t step = piece - nb + 1;
  std::memset(out, 0, (na + nb) * sizeof(Limb));
  std::unique_ptr<u32[]> residues(new u32[3 * piece]);
  std::unique_ptr<u32[]> factors(new u32[3 * piece]);
  std::vector<Limb> product(step + nb);
  for (std::size_t offset = 0; offset < na; offset += step) {
    const std::size_t len = std::min(step, na - offset);
    OneTransform(a + offset, len, b, nb, piece, residues.get(), factors.get(), true, offset > 0, product.data());
    AddInPlace(out + offset, na + nb - offset, product.data(), len + nb);
  }
}

void TransformSquare(const Limb* a, std::size_t na, Limb* out) {
  assert(na >= 1 && a != nullptr && out != nullptr);
  assert(LimbsInRange(a, na));
  assert(Disjoint(out, 2 * na, a, na));
  if (2 * na > kMaxTransformLimbs) {
    TransformMultiply(a, na, a, na, out);  // in parts
    return;
  }
  // S1: one forward transform per prime, its pointwise square, the inverse.
  const std::size_t n = TransformLength(2 * na - 1);
  std::unique_ptr<u32[]> residues(new u32[3 * n]);
  for (unsigned prime = 0; prime < 3; ++prime) {
    u32* r = residues.get() + prime * n;
    Load(r, n, a, na);
    Forward(prime, r, n);
    Pointwise(prime, r, r, n);
    Inverse(prime, r, n);
    Normalize(r, n, kPrimes[prime].p);
  }
  // S2: the Chinese remainder and the carries.
  CarryCoefficients(residues.get(), residues.get() + n, residues.get() + 2 * n, 2 * na - 1, out, 2 * na);
}

}  // namespace FastMultiply
