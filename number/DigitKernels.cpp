#include "number/DigitKernels.h"

#include "number/FastDivide.h"
#include "number/FastMultiply.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace DigitKernels {

namespace {

constexpr std::uint64_t kBase = kLimbBase;
// Below this many limbs per operand the schoolbook product is faster than splitting.
constexpr std::size_t kKaratsubaThreshold = 128;

constexpr const CPowersOfTen<std::uint32_t>& kPow10 = kPowersOfTen<std::uint32_t>;

// Checks for the contracts' asserts (compiled out with NDEBUG).
// Whether two arrays share no element; an empty array overlaps nothing.
template <typename T, typename U>
[[maybe_unused]] bool Disjoint(const T* x, std::size_t nx, const U* y, std::size_t ny) {
  if (nx == 0 || ny == 0) return true;
  const std::less<const void*> before;
  return !before(static_cast<const void*>(x), static_cast<const void*>(y + ny)) ||
         !before(static_cast<const void*>(y), static_cast<const void*>(x + nx));
}

// Whether every limb lies in 0 .. base - 1.
[[maybe_unused]] bool LimbsInRange(const Limb* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] >= kLimbBase) return false;
  return true;
}

std::vector<std::uint64_t>& ScratchColumns(std::size_t count) {
  thread_local std::vector<std::uint64_t> columns;
  if (columns.size() < count) columns.resize(count);
  return columns;
}

#if defined(__x86_64__)
// Initialised on first use; the explicit init makes this safe even before constructors ran.
bool HasAvx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return avx2;
}
#endif

// acc[i] += a[i] * m for i < n: one row of column sums.
void AccumulateRowScalar(std::uint64_t* acc, const Limb* a, std::size_t n, std::uint32_t m) {
  for (std::size_t i = 0; i < n; ++i) acc[i] += static_cast<std::uint64_t>(a[i]) * m;
}

// acc[i] += a[i] * m0 + a[i - 1] * m1 for i <= n (a[-1] and a[n] read as 0): two rows at once,
// so every column sum is loaded and stored once per pair of rows.
void AccumulateTwoRowsScalar(std::uint64_t* acc, const Limb* a, std::size_t n, std::uint32_t m0, std::uint32_t m1) {
  AccumulateRowScalar(acc, a, n, m0);
  AccumulateRowScalar(acc + 1, a, n, m1);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void AccumulateRowAvx2(std::uint64_t* acc, const Limb* a, std::size_t n,
                                                       std::uint32_t m) {
  const __m256i vm = _mm256_set1_epi64x(static_cast<long long>(m));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i x = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
    __m256i* p = reinterpret_cast<__m256i*>(acc + i);
    _mm256_storeu_si256(p, _mm256_add_epi64(_mm256_loadu_si256(p), _mm256_mul_epu32(x, vm)));
  }
  AccumulateRowScalar(acc + i, a + i, n - i, m);
}

__attribute__((target("avx2"))) void AccumulateTwoRowsAvx2(std::uint64_t* acc, const Limb* a, std::size_t n,
                                                           std::uint32_t m0, std::uint32_t m1) {
  if (n < 5) {
    AccumulateTwoRowsScalar(acc, a, n, m0, m1);
    return;
  }
  const __m256i v0 = _mm256_set1_epi64x(static_cast<long long>(m0));
  const __m256i v1 = _mm256_set1_epi64x(static_cast<long long>(m1));
  acc[0] += static_cast<std::uint64_t>(a[0]) * m0;
  std::size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const __m256i x = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
    const __m256i y = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 1)));
    __m256i* p = reinterpret_cast<__m256i*>(acc + i);
    const __m256i sum = _mm256_add_epi64(_mm256_mul_epu32(x, v0), _mm256_mul_epu32(y, v1));
    _mm256_storeu_si256(p, _mm256_add_epi64(_mm256_loadu_si256(p), sum));
  }
  for (; i < n; ++i) acc[i] += static_cast<std::uint64_t>(a[i]) * m0 + static_cast<std::uint64_t>(a[i - 1]) * m1;
  acc[n] += static_cast<std::uint64_t>(a[n - 1]) * m1;
}
#endif

void AccumulateRow(std::uint64_t* acc, const Limb* a, std::size_t n, std::uint32_t m) {
#if defined(__x86_64__)
  if (HasAvx2()) {
    AccumulateRowAvx2(acc, a, n, m);
    return;
  }
#endif
  AccumulateRowScalar(acc, a, n, m);
}

void AccumulateTwoRows(std::uint64_t* acc, const Limb* a, std::size_t n, std::uint32_t m0, std::uint32_t m1) {
  assert(n >= 1);
#if defined(__x86_64__)
  if (HasAvx2()) {
    AccumulateTwoRowsAvx2(acc, a, n, m0, m1);
    return;
  }
#endif
  AccumulateTwoRowsScalar(acc, a, n, m0, m1);
}

// out[i] = the column sums acc[0 .. n) carried into limbs; the sum must fit n limbs. A column
// plus the carry into it stays below 2^64: columns are below 1800 * 10^16 and carries below
// 2^64 / 10^8.
void CarryColumns(const std::uint64_t* acc, std::size_t n, Limb* out) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t column = acc[i] + carry;
    carry = column / kBase;
    out[i] = static_cast<Limb>(column - carry * kBase);
  }
  assert(carry == 0);
}

// out = a * m in n limbs (out may be a itself); returns the carry after out[n - 1], one limb when
// m < 10^8 (MultiplySmall's contract).
Limb MultiplyByLimb(const Limb* a, std::size_t n, std::uint32_t m, Limb* out) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t v = static_cast<std::uint64_t>(a[i]) * m + carry;
    carry = v / kBase;
    out[i] = static_cast<Limb>(v - carry * kBase);
  }
  return static_cast<Limb>(carry);
}

// Column sums of a * b into acc (na + nb entries, cleared here), then carried into out.
// Every column holds at most min(na, nb) products below 10^16, so a column fits 64 bits as
// long as min(na, nb) < 1800.
void Schoolbook(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  if (na < nb) {
    std::swap(a, b);
    std::swap(na, nb);
  }
  const std::size_t n = na + nb;
  if (nb == 0) {
    std::memset(out, 0, n * sizeof(Limb));
    return;
  }
  assert(nb < 1800);  // a column of nb products below 10^16 stays within 64 bits
  std::uint64_t* acc = ScratchColumns(n).data();
  std::memset(acc, 0, n * sizeof(std::uint64_t));
  std::size_t j = 0;
  for (; j + 2 <= nb; j += 2) AccumulateTwoRows(acc + j, a, na, b[j], b[j + 1]);
  if (j < nb) AccumulateRow(acc + j, a, na, b[j]);
  CarryColumns(acc, n, out);
}

// sum = x (nx limbs) + y (ny limbs, ny >= nx), ny + 1 limbs.
void AddTo(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny, Limb* sum) {
  assert(nx <= ny);
  Limb carry = 0;
  for (std::size_t i = 0; i < ny; ++i) {
    Limb v = y[i] + carry + (i < nx ? x[i] : 0);
    carry = v >= kLimbBase ? 1 : 0;
    sum[i] = v - carry * kLimbBase;
  }
  sum[ny] = carry;
}

// z -= x + y, x of nx and y of ny limbs (nx <= ny <= nz), borrowing on through z's nz limbs;
// z >= x + y is the caller's contract. One pass for the two subtractions of a Karatsuba step.
void SubtractTwoInPlace(Limb* z, std::size_t nz, const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) {
  assert(nx <= ny && ny <= nz && Disjoint(z, nz, x, nx) && Disjoint(z, nz, y, ny));
  constexpr std::int64_t base = static_cast<std::int64_t>(kBase);
  std::int64_t borrow = 0;  // 0, 1 or 2
  std::size_t i = 0;
  for (; i < ny; ++i) {
    std::int64_t v = static_cast<std::int64_t>(z[i]) - y[i] - (i < nx ? x[i] : 0) - borrow;
    borrow = -((v >> 63) + ((v + base) >> 63));  // v < 0, v < -base; without branches
    z[i] = static_cast<Limb>(v + borrow * base);
  }
  for (; borrow != 0 && i < nz; ++i) {
    std::int64_t v = static_cast<std::int64_t>(z[i]) - borrow;
    borrow = v < 0 ? 1 : 0;
    z[i] = static_cast<Limb>(v + borrow * base);
  }
  assert(borrow == 0);  // z >= x + y
}

// z += x over nx limbs, carrying on through z's nz limbs; the sum fits nz limbs by contract.
void AddInPlace(Limb* z, std::size_t nz, const Limb* x, std::size_t nx) {
  assert(nx <= nz && Disjoint(z, nz, x, nx));
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < nx; ++i) {
    Limb v = z[i] + x[i] + carry;
    carry = v >= kLimbBase ? 1 : 0;
    z[i] = v - carry * kLimbBase;
  }
  for (; carry != 0 && i < nz; ++i) {
    Limb v = z[i] + carry;
    carry = v >= kLimbBase ? 1 : 0;
    z[i] = v - carry * kLimbBase;
  }
  assert(carry == 0);  // the sum fits nz limbs
}

std::size_t KaratsubaScratch(std::size_t n) {
  std::size_t total = 0;
  while (n > kKaratsubaThreshold) {
    const std::size_t h = n - n / 2;
    total += 4 * h + 4;
    n = h;
  }
  return total + 16;
}

// out (2n limbs) = a * b, both n limbs; scratch holds KaratsubaScratch(n) limbs.
// The sums of the halves have h + 1 limbs, the top one 0 or 1; their product is formed on h
// limbs and the top limbs' share added afterwards, so every level halves the length exactly.
void Karatsuba(const Limb* a, const Limb* b, std::size_t n, Limb* out, Limb* scratch) {
  if (n <= kKaratsubaThreshold) {
    Schoolbook(a, n, b, n, out);
    return;
  }
  const std::size_t m = n / 2;
  const std::size_t h = n - m;
  Limb* sa = scratch;
  Limb* sb = sa + h + 1;
  Limb* z1 = sb + h + 1;
  Limb* next = z1 + 2 * h + 2;
  Karatsuba(a, b, m, out, next);
  Karatsuba(a + m, b + m, h, out + 2 * m, next);
  AddTo(a, m, a + m, h, sa);
  AddTo(b, m, b + m, h, sb);
  Karatsuba(sa, sb, h, z1, next);
  z1[2 * h] = 0;
  z1[2 * h + 1] = 0;
  if (sa[h] != 0) AddInPlace(z1 + h, h + 2, sb, h);
  if (sb[h] != 0) AddInPlace(z1 + h, h + 2, sa, h);
  if (sa[h] != 0 && sb[h] != 0) {
    const Limb one = 1;
    AddInPlace(z1 + 2 * h, 2, &one, 1);
  }
  SubtractTwoInPlace(z1, 2 * h + 2, out, 2 * m, out + 2 * m, 2 * h);
  AddInPlace(out + m, 2 * n - m, z1, 2 * h + 2);
}

// out (2n limbs) = a * a; the same steps as Karatsuba with both factors equal. Below the
// threshold the full schoolbook product is faster than one with the cross products halved,
// since its rows run two at a time in full vectors.
void KaratsubaSquare(const Limb* a, std::size_t n, Limb* out, Limb* scratch) {
  if (n <= kKaratsubaThreshold) {
    Schoolbook(a, n, a, n, out);
    return;
  }
  const std::size_t m = n / 2;
  const std::size_t h = n - m;
  Limb* sa = scratch;
  Limb* z1 = sa + 2 * h + 2;
  Limb* next = z1 + 2 * h + 2;
  KaratsubaSquare(a, m, out, next);
  KaratsubaSquare(a + m, h, out + 2 * m, next);
  AddTo(a, m, a + m, h, sa);
  KaratsubaSquare(sa, h, z1, next);
  z1[2 * h] = 0;
  z1[2 * h + 1] = 0;
  if (sa[h] != 0) {
    AddInPlace(z1 + h, h + 2, sa, h);
    AddInPlace(z1 + h, h + 2, sa, h);
    const Limb one = 1;
    AddInPlace(z1 + 2 * h, 2, &one, 1);
  }
  SubtractTwoInPlace(z1, 2 * h + 2, out, 2 * m, out + 2 * m, 2 * h);
  AddInPlace(out + m, 2 * n - m, z1, 2 * h + 2);
}

// row[j] -= q * d[j] (or += with add) for j < n, in 64-bit wrap-around arithmetic; every d[j]
// and q are below 2^32, so each product is one unsigned 32 x 32 -> 64 bit multiplication.
void RowScalar(std::uint64_t* row, const std::uint64_t* d, std::size_t n, std::uint32_t q, bool add) {
  if (add) {
    for (std::size_t j = 0; j < n; ++j) row[j] += q * d[j];
  } else {
    for (std::size_t j = 0; j < n; ++j) row[j] -= q * d[j];
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void RowAvx2(std::uint64_t* row, const std::uint64_t* d, std::size_t n,
                                             std::uint32_t q, bool add) {
  const __m256i vq = _mm256_set1_epi64x(static_cast<long long>(q));
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m256i product = _mm256_mul_epu32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j)), vq);
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j),
                        add ? _mm256_add_epi64(r, product) : _mm256_sub_epi64(r, product));
  }
  RowScalar(row + j, d + j, n - j, q, add);
}

void RowSse2(std::uint64_t* row, const std::uint64_t* d, std::size_t n, std::uint32_t q, bool add) {
  const __m128i vq = _mm_set1_epi64x(static_cast<long long>(q));
  std::size_t j = 0;
  for (; j + 2 <= n; j += 2) {
    const __m128i product = _mm_mul_epu32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j)), vq);
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), add ? _mm_add_epi64(r, product) : _mm_sub_epi64(r, product));
  }
  RowScalar(row + j, d + j, n - j, q, add);
}
#endif

// row[i] -= d[i] * q0 + d[i - 1] * q1 for i <= n (d[-1] and d[n] read as 0): the rows of two
// quotient limbs in one pass, so every limb of the remainder is loaded and stored once per pair.
// n >= 1; the same 64-bit wrap-around arithmetic as RowScalar.
void RowPairScalar(std::uint64_t* row, const std::uint64_t* d, std::size_t n, std::uint32_t q0, std::uint32_t q1) {
  row[0] -= q0 * d[0];
  for (std::size_t i = 1; i < n; ++i) row[i] -= q0 * d[i] + q1 * d[i - 1];
  row[n] -= q1 * d[n - 1];
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void RowPairAvx2(std::uint64_t* row, const std::uint64_t* d, std::size_t n,
                                                 std::uint32_t q0, std::uint32_t q1) {
  const __m256i v0 = _mm256_set1_epi64x(static_cast<long long>(q0));
  const __m256i v1 = _mm256_set1_epi64x(static_cast<long long>(q1));
  row[0] -= q0 * d[0];
  std::size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i - 1));
    __m256i* p = reinterpret_cast<__m256i*>(row + i);
    const __m256i sum = _mm256_add_epi64(_mm256_mul_epu32(x, v0), _mm256_mul_epu32(y, v1));
    _mm256_storeu_si256(p, _mm256_sub_epi64(_mm256_loadu_si256(p), sum));
  }
  for (; i < n; ++i) row[i] -= q0 * d[i] + q1 * d[i - 1];
  row[n] -= q1 * d[n - 1];
}
#endif

void RowPair(std::uint64_t* row, const std::uint64_t* d, std::size_t n, std::uint32_t q0, std::uint32_t q1) {
  assert(n >= 1);
#if defined(__x86_64__)
  if (HasAvx2()) {
    RowPairAvx2(row, d, n, q0, q1);
    return;
  }
#endif
  RowPairScalar(row, d, n, q0, q1);
}

void Row(std::uint64_t* row, const std::uint64_t* d, std::size_t n, std::uint32_t q, bool add) {
#if defined(__x86_64__)
  if (HasAvx2()) RowAvx2(row, d, n, q, add);
  else RowSse2(row, d, n, q, add);
#else
  RowScalar(row, d, n, q, add);
#endif
}

// Signed floor division by the limb base, for the carries of the long division.
inline std::int64_t FloorDivBase(std::int64_t v) {
  std::int64_t q = v / static_cast<std::int64_t>(kBase);
  if (v % static_cast<std::int64_t>(kBase) < 0) --q;
  return q;
}

// Number of limbs without the zero limbs at the top (0 for zero).
std::size_t Trimmed(const Limb* limbs, std::size_t count) {
  while (count > 0 && limbs[count - 1] == 0) --count;
  return count;
}

}  // namespace

void Multiply(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  // Zero limbs at the top cost nothing: the product's top limbs are zero then.
  const std::size_t total = na + nb;
  assert(total == 0 || out != nullptr);
  assert((na == 0 || a != nullptr) && (nb == 0 || b != nullptr));
  assert(LimbsInRange(a, na) && LimbsInRange(b, nb));
  assert(Disjoint(out, total, a, na) && Disjoint(out, total, b, nb));
  const std::size_t ta = Trimmed(a, na);
  const std::size_t tb = Trimmed(b, nb);
  std::memset(out, 0, total * sizeof(Limb));
  if (ta == 0 || tb == 0) return;
  const Limb* x = a;
  const Limb* y = b;
  std::size_t nx = ta;
  std::size_t ny = tb;
  if (nx < ny) {
    std::swap(x, y);
    std::swap(nx, ny);
  }
  if (ny == 1) {
    // One limb (a running product's next short factor): a single pass with its carry.
    out[nx] = MultiplyByLimb(x, nx, y[0], out);
    return;
  }
  if (ny <= kKaratsubaThreshold) {
    Schoolbook(x, nx, y, ny, out);
    return;
  }
  if (ny >= FastMultiply::kTransformThreshold) {
    FastMultiply::TransformMultiply(x, nx, y, ny, out);
    return;
  }
  // Balanced pieces of ny limbs of the longer operand.
  std::vector<Limb> piece(2 * ny);
  std::vector<Limb> scratch(KaratsubaScratch(ny));
  for (std::size_t offset = 0; offset < nx; offset += ny) {
    const std::size_t len = std::min(ny, nx - offset);
    if (len == ny) {
      Karatsuba(x + offset, y, ny, piece.data(), scratch.data());
    } else {
      Multiply(y, ny, x + offset, len, piece.data());
    }
    AddInPlace(out + offset, total - offset, piece.data(), std::min(len + ny, total - offset));
  }
}

void Square(const Limb* a, std::size_t na, Limb* out) {
  assert(na == 0 || (a != nullptr && out != nullptr));
  assert(LimbsInRange(a, na));
  assert(Disjoint(out, 2 * na, a, na));
  const std::size_t ta = Trimmed(a, na);
  std::memset(out, 0, 2 * na * sizeof(Limb));
  if (ta == 0) return;
  if (ta >= FastMultiply::kTransformSquareThreshold) {
    FastMultiply::TransformSquare(a, ta, out);
    return;
  }
  std::vector<Limb> scratch(KaratsubaScratch(ta));
  KaratsubaSquare(a, ta, out, scratch.data());
}

Limb MultiplySmall(Limb* a, std::size_t n, std::uint32_t m) {
  assert(n == 0 || a != nullptr);
  assert(LimbsInRange(a, n));
  return MultiplyByLimb(a, n, m, a);
}

// The long division of DivideLimbs. r holds the scaled dividend
// in nu limbs (and three zero limbs above), divisor the scaled divisor (nd >= 2 limbs, top limb
// of eight digits). Leaves the nq = nu - nd + 1 quotient limbs, carried, in digits, the remainder
// in r[0 .. nd) within [0, divisor), and returns the remainder's part at and above limb nd
// (0 unless the correction ran out).
static std::int64_t DivideScaled(std::vector<std::int64_t>& r, const std::vector<Limb>& divisor, std::size_t nu,
                          std::vector<std::int64_t>& digits) {
  const std::size_t nd = divisor.size();
  const std::size_t nq = nu - nd + 1;
  digits.assign(nq, 0);
  const std::vector<std::uint64_t> wide(divisor.begin(), divisor.end());
  const double base = static_cast<double>(kBase);
  double top = static_cast<double>(divisor[nd - 1]) * base + static_cast<double>(divisor[nd - 2]);
  if (nd >= 3) top += static_cast<double>(divisor[nd - 3]) / base;
  auto carryRange = [&r](std::size_t from, std::size_t to) {
    for (std::size_t p = from; p < to; ++p) {
      const std::int64_t c = FloorDivBase(r[p]);
      r[p] -= c * static_cast<std::int64_t>(kBase);
      r[p + 1] += c;
    }
  };
  // The quotient limb k from the top limbs of the remainder.
  auto estimate = [&](std::size_t k) {
    const std::size_t t = k + nd - 1;
    const std::size_t low = t >= 2 ? t - 2 : 0;
    // Rows so far touched limbs k and above only, and carries run upwards: the limbs below k
    // are still the dividend's, so the periodic full carry starts at k (linear in the quotient).
    if ((nq - 1 - k) % 128 == 127) carryRange(std::min(k, low), low);
    carryRange(low, t + 2);
    // Fold the two limbs above t into it: the remainder is below 2 * divisor * base^(k+1).
    r[t] += (r[t + 1] + r[t + 2] * static_cast<std::int64_t>(kBase)) * static_cast<std::int64_t>(kBase);
    r[t + 1] = 0;
    r[t + 2] = 0;
    double value = static_cast<double>(r[t]) * base + static_cast<double>(r[t - 1]);
    if (t >= 2) value += static_cast<double>(r[t - 2]) / base;
    // The estimate is off by at most one either way; the next rows and the final correction
    // absorb that (quotient limbs may be -1 or reach the base meanwhile).
    const std::int64_t qk = static_cast<std::int64_t>(value / top + (value >= 0 ? 0.0 : -1.0));
    digits[k] = qk;
    return qk;
  };
  // r[k + from ..] -= qk * divisor[from .. from + n), in unsigned arithmetic, the same bits as
  // signed two's complement.
  auto row = [&](std::size_t k, std::int64_t qk, std::size_t from, std::size_t n) {
    if (qk != 0 && n > 0)
      Row(reinterpret_cast<std::uint64_t*>(r.data() + k + from), wide.data() + from, n,
          static_cast<std::uint32_t>(qk > 0 ? qk : -qk), qk < 0);
  };
  // The next estimate reads the remainder's limbs from t - 3 up, so a row's top kTop limbs go
  // first and the rest of it can wait for the next row: the two run in one pass.
  constexpr std::size_t kTop = 4;
  auto topRow = [&](std::size_t k, std::int64_t qk) {
    std::int64_t* high = r.data() + k + nd - kTop;
    const Limb* d = divisor.data() + nd - kTop;
    for (std::size_t j = 0; j < kTop; ++j) high[j] -= qk * static_cast<std::int64_t>(d[j]);
  };
  std::size_t k = nq;
  while (k > 0) {
    --k;
    const std::int64_t qk = estimate(k);
    if (k == 0 || nd < kTop + 2) {
      row(k, qk, 0, nd);
      continue;
    }
    topRow(k, qk);
    --k;
    const std::int64_t qn = estimate(k);
    topRow(k, qn);
    if (qk >= 0 && qn >= 0) {
      RowPair(reinterpret_cast<std::uint64_t*>(r.data() + k), wide.data(), nd - kTop, static_cast<std::uint32_t>(qn),
              static_cast<std::uint32_t>(qk));
    } else {
      row(k + 1, qk, 0, nd - kTop);
      row(k, qn, 0, nd - kTop);
    }
  }
  carryRange(0, nu + 2);
  // Remainder: r[0 .. nd) in [0, base) each, plus floor(remainder / base^nd) from the limbs at
  // nd and above, the top one signed. The remainder lies in [-divisor, 2 * divisor), so that
  // value is -1, 0 or 1, and read from the top it never leaves that range.
  std::int64_t above = 0;
  for (std::size_t p = nu + 3; p-- > nd;) {
    above = above * static_cast<std::int64_t>(kBase) + r[p];
    above = std::clamp<std::int64_t>(above, -2, 2);
  }
  // The quotient limbs, carried.
  std::int64_t carry = 0;
  for (std::size_t k = 0; k < nq; ++k) {
    std::int64_t v = digits[k] + carry;
    carry = FloorDivBase(v);
    digits[k] = v - carry * static_cast<std::int64_t>(kBase);
  }
  // Bring the remainder into [0, divisor): at most a few steps, adjusting the quotient.
  auto remainderSign = [&]() {
    if (above != 0) return above > 0 ? 2 : -1;
    for (std::size_t p = nd; p-- > 0;) {
      if (r[p] != static_cast<std::int64_t>(divisor[p])) return r[p] > static_cast<std::int64_t>(divisor[p]) ? 2 : 0;
    }
    return 2;  // equal to the divisor
  };
  auto addToQuotient = [&](std::int64_t delta) {
    digits[0] += delta;
    for (std::size_t k = 0; k + 1 < nq && (digits[k] < 0 || digits[k] >= static_cast<std::int64_t>(kBase)); ++k) {
      const std::int64_t c = FloorDivBase(digits[k]);
      digits[k] -= c * static_cast<std::int64_t>(kBase);
      digits[k + 1] += c;
    }
  };
  auto addDivisor = [&](std::int64_t sign) {
    std::int64_t c = 0;
    for (std::size_t p = 0; p < nd; ++p) {
      std::int64_t v = r[p] + sign * static_cast<std::int64_t>(divisor[p]) + c;
      c = FloorDivBase(v);
      r[p] = v - c * static_cast<std::int64_t>(kBase);
    }
    above += c;
  };
  for (int guard = 0; guard < 8; ++guard) {
    const int sign = remainderSign();
    if (sign < 0) {
      addDivisor(1);
      addToQuotient(-1);
    } else if (sign == 2) {
      addDivisor(-1);
      addToQuotient(1);
    } else {
      break;
    }
  }
  return above;
}

void DivideLimbs(const Limb* n, std::size_t nn, const Limb* d, std::size_t nd, Limb* q, Limb* rem) {
  assert(nd >= 2 && nn >= nd);
  assert(n != nullptr && d != nullptr && q != nullptr && rem != nullptr);
  assert(d[nd - 1] != 0);
  assert(LimbsInRange(n, nn) && LimbsInRange(d, nd));
  assert(Disjoint(q, nn - nd + 1, n, nn) && Disjoint(q, nn - nd + 1, d, nd));
  assert(Disjoint(rem, nd, n, nn) && Disjoint(rem, nd, d, nd) && Disjoint(rem, nd, q, nn - nd + 1));
  if (std::min(nd, nn - nd + 1) >= FastDivide::kDivideThreshold && nn + 1 >= FastDivide::kDivideSumThreshold) {
    FastDivide::Divide(n, nn, d, nd, q, rem);
    return;
  }
  std::size_t topDigits = 1;
  while (topDigits < kLimbDigits && d[nd - 1] >= kPow10[topDigits]) ++topDigits;
  const std::size_t s = kLimbDigits - topDigits;
  std::vector<Limb> divisor(d, d + nd);
  MultiplySmall(divisor.data(), nd, kPow10[s]);
  std::vector<Limb> dividend(n, n + nn);
  dividend.push_back(MultiplySmall(dividend.data(), nn, kPow10[s]));
  const std::size_t nu = nn + 1;
  const std::size_t nq = nu - nd + 1;
  std::vector<std::int64_t> r(nu + 3, 0);
  for (std::size_t p = 0; p < nu; ++p) r[p] = dividend[p];
  std::vector<std::int64_t> digits;
  DivideScaled(r, divisor, nu, digits);
  // The quotient fits nn - nd + 1 limbs; the remainder was scaled by 10^s.
  for (std::size_t k = 0; k + 1 < nq; ++k) q[k] = static_cast<Limb>(digits[k]);
  std::uint64_t low = 0;
  for (std::size_t p = nd; p-- > 0;) {
    const std::uint64_t cur = low * kBase + static_cast<std::uint64_t>(r[p]);
    rem[p] = static_cast<Limb>(cur / kPow10[s]);
    low = cur % kPow10[s];
  }
}

}  // namespace DigitKernels
