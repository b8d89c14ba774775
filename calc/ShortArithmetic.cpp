// Exact decimal operations on 128-bit magnitudes (see ShortArithmetic.h). A division of 128 bits
// is a library call, so every step takes 64 bits where the value fits them.
#include "calc/ShortArithmetic.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "number/LimbVectors.h"
#include "number/PowersOfTen.h"
#include "number/TextScan.h"

namespace ShortArithmetic {

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;
using DigitKernels::Limb;

constexpr const CPowersOfTen<CWide>& kPow10 = kPowersOfTen<CWide>;           // to 10^38
constexpr const CPowersOfTen<std::uint64_t>& kPow10Small = kPowersOfTen<std::uint64_t>;  // to 10^19

inline bool Fits64(CWide m) { return (m >> 64) == 0; }

// a * b, false when it reaches 2^128.
inline bool Product(CWide a, CWide b, CWide& out) {
  if (Fits64(a) && Fits64(b)) {
    out = static_cast<CWide>(static_cast<std::uint64_t>(a)) * static_cast<std::uint64_t>(b);
    return true;
  }
  return !__builtin_mul_overflow(a, b, &out);
}

}  // namespace

unsigned Digits(CWide m) {
  if (m == 0) return 0;
  // t = floor(bits * log10 2) is the digit count or one less.
  const auto high = static_cast<std::uint64_t>(m >> 64);
  const unsigned bits = high != 0 ? 128 - static_cast<unsigned>(__builtin_clzll(high))
                                  : 64 - static_cast<unsigned>(__builtin_clzll(static_cast<std::uint64_t>(m)));
  const unsigned t = (bits * 1233) >> 12;
  return t + (m >= kPow10[t] ? 1 : 0);
}

std::uint64_t IntegerDigits(const CDecimal& v) {
  const unsigned digits = Digits(v.magnitude);
  return digits > v.scale ? digits - v.scale : 1;
}

CDecimal Canonical(CDecimal v) {
  if (v.magnitude == 0) return {0, 0};
  while (v.scale > 0 && !Fits64(v.magnitude) && v.magnitude % 10 == 0) {
    v.magnitude /= 10;
    --v.scale;
  }
  if (Fits64(v.magnitude)) {
    auto w = static_cast<std::uint64_t>(v.magnitude);
    while (v.scale > 0 && w % 10 == 0) {
      w /= 10;
      --v.scale;
    }
    v.magnitude = w;
  }
  return v;
}

CDecimal Round(CDecimal v, std::uint64_t fraction) {
  if (v.scale <= fraction) return Canonical(v);
  const std::uint64_t drop = v.scale - fraction;
  // Below 2^128 < 5 * 10^38 every digit from the 39th on is 0: nothing is left, nothing rounds up.
  if (drop >= 39) return {0, 0};
  CWide kept;
  bool up;
  if (Fits64(v.magnitude) && drop <= 19) {
    const auto w = static_cast<std::uint64_t>(v.magnitude);
    const std::uint64_t unit = kPow10Small[drop];
    kept = w / unit;
    up = w % unit >= 5 * (unit / 10);
  } else {
    const CWide unit = kPow10[drop];
    kept = v.magnitude / unit;
    up = v.magnitude % unit >= 5 * (unit / 10);
  }
  return Canonical({kept + (up ? 1 : 0), fraction});
}

bool Multiply(const CDecimal& a, const CDecimal& b, std::uint64_t fraction, CDecimal& out) {
  CWide p;
  if (!Product(a.magnitude, b.magnitude, p)) return false;
  // A product of whole numbers is whole and canonical as it stands.
  if (a.scale + b.scale == 0) {
    out = {p, 0};
    return true;
  }
  out = Round({p, a.scale + b.scale}, fraction);
  return true;
}

bool Power(const CDecimal& x, std::uint64_t n, std::uint64_t fraction, CDecimal& out, std::uint64_t& partialDigits) {
  assert(n >= 1 && x.magnitude != 0);
  if (n >> 32 != 0 || x.scale >> 32 != 0) return false;
  // X^n >= 10^((digits of X - 1) n): at 10^39 it is certainly past 2^128.
  if ((Digits(x.magnitude) - 1) * n >= 39) return false;
  // y = X^m, m = n - 1, from the top bit of m: every partial power is at most X^m.
  const std::uint64_t m = n - 1;
  CWide y = 1;
  if (m != 0) {
    y = x.magnitude;
    for (int i = 62 - __builtin_clzll(m); i >= 0; --i) {
      if (!Product(y, y, y)) return false;
      if (((m >> i) & 1) != 0 && !Product(y, x.magnitude, y)) return false;
    }
  }
  partialDigits = IntegerDigits({y, m * x.scale});
  CWide p;
  if (!Product(y, x.magnitude, p)) return false;
  out = Round({p, n * x.scale}, fraction);
  return true;
}

bool PowerOnLimbs(const CDecimal& x, std::uint64_t n, LargeValue& out, std::uint64_t& partialDigits) {
  if (n == 0 || x.magnitude == 0 || x.magnitude >= kFactorLimit || x.scale >> 32 != 0 || n > kPowerDigits) return false;
  const auto base = static_cast<std::uint64_t>(x.magnitude);
  if (Digits(base) * n > kPowerDigits) return false;
  // The factor of a pass: X^k, the largest power of X below the bound (X itself for X = 1).
  std::uint64_t factor = base;
  unsigned k = 1;
  while (base > 1 && factor < kFactorLimit / base) {
    factor *= base;
    ++k;
  }
  // X^m, m = n - 1, in m / k passes by X^k and one by the rest; then the capacity's digits.
  const std::uint64_t m = n - 1;
  std::vector<Limb>& y = out.m_limbs;
  y.assign(1, 1);
  for (std::uint64_t i = m / k; i > 0; --i) MultiplyInPlace(y, factor);
  std::uint64_t rest = 1;
  for (std::uint64_t i = m % k; i > 0; --i) rest *= base;
  if (rest > 1) MultiplyInPlace(y, rest);
  const std::uint64_t digits = LimbVectors::Digits(y);
  partialDigits = digits > m * x.scale ? digits - m * x.scale : 1;
  MultiplyInPlace(y, base);
  out.m_nScale = n * x.scale;
  out.m_bNegative = false;
  LargeValue::Canonicalize(out);
  return true;
}

bool Quotient(const CDecimal& a, const CDecimal& b, std::uint64_t fraction, LargeValue& out) {
  if (b.magnitude == 0 || (b.magnitude >> 32) != 0 || a.scale > b.scale + fraction) return false;
  const auto d = static_cast<std::uint64_t>(b.magnitude);
  // The dividend A * 10^k: A * 10^(k mod 8) in the limbs `top` (at most six), then k / 8 zero limbs.
  const std::uint64_t k = b.scale + fraction - a.scale;
  Limb top[7];
  std::size_t nt = 0;
  for (CWide m = a.magnitude; m != 0; m /= kLimbBase) {
    if (Fits64(m)) {
      for (auto w = static_cast<std::uint64_t>(m); w != 0; w /= kLimbBase) top[nt++] = static_cast<Limb>(w % kLimbBase);
      break;
    }
    top[nt++] = static_cast<Limb>(m % kLimbBase);
  }
  if (const Limb carry = DigitKernels::MultiplySmall(top, nt, kPowersOfTen<Limb>[k % kLimbDigits]); carry != 0)
    top[nt++] = carry;
  const std::size_t zeros = static_cast<std::size_t>(k / kLimbDigits);
  // Long division from the top: the remainder stays below d < 2^32, so each step fits 64 bits.
  std::vector<Limb>& q = out.m_limbs;
  q.resize(nt + zeros);
  std::uint64_t rem = 0;
  for (std::size_t i = nt; i-- > 0;) {
    const std::uint64_t cur = rem * kLimbBase + top[i];
    q[zeros + i] = static_cast<Limb>(cur / d);
    rem = cur % d;
  }
  for (std::size_t i = zeros; i-- > 0;) {
    if (rem == 0) {
      // Exact: the limbs still to come are zeros.
      std::fill(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(i + 1), 0);
      break;
    }
    const std::uint64_t cur = rem * kLimbBase;
    q[i] = static_cast<Limb>(cur / d);
    rem = cur % d;
  }
  LimbVectors::Trim(q);
  if (2 * rem >= d) LimbVectors::Increment(q);
  out.m_nScale = fraction;
  out.m_bNegative = false;
  LargeValue::Canonicalize(out);
  return true;
}

void ToValue(const CDecimal& v, LargeValue& out) {
  std::vector<Limb>& limbs = out.m_limbs;
  limbs.clear();
  CWide m = v.magnitude;
  // Sixteen digits at a time by one 128-bit division while the rest is above 2^64.
  constexpr std::uint64_t kTwoLimbs = std::uint64_t{kLimbBase} * kLimbBase;
  while (!Fits64(m)) {
    const CWide rest = m / kTwoLimbs;
    const auto low = static_cast<std::uint64_t>(m - rest * kTwoLimbs);
    limbs.push_back(static_cast<Limb>(low % kLimbBase));
    limbs.push_back(static_cast<Limb>(low / kLimbBase));
    m = rest;
  }
  for (auto w = static_cast<std::uint64_t>(m); w != 0; w /= kLimbBase) limbs.push_back(static_cast<Limb>(w % kLimbBase));
  out.m_nScale = limbs.empty() ? 0 : v.scale;
  out.m_bNegative = false;
}

std::uint64_t AppendText(const CDecimal& v, bool negative, std::string& out) {
  if (negative) out.push_back('-');
  // The digits from the least significant end, two at a time: nineteen by one 128-bit division
  // while the rest is above 2^64, then on 64 bits.
  char digits[40];
  char* const end = digits + sizeof digits;
  char* p = end;
  auto pair = [&p](std::uint64_t two) {
    p -= 2;
    std::memcpy(p, TextScan::kDigitPairs.text + 2 * two, 2);
  };
  CWide m = v.magnitude;
  constexpr std::uint64_t kNineteen = 10000000000000000000ull;
  while (!Fits64(m)) {
    const CWide rest = m / kNineteen;
    auto low = static_cast<std::uint64_t>(m - rest * kNineteen);
    for (int i = 0; i < 9; ++i, low /= 100) pair(low % 100);
    *--p = static_cast<char>('0' + low);
    m = rest;
  }
  auto w = static_cast<std::uint64_t>(m);
  for (; w >= 100; w /= 100) pair(w % 100);
  if (w >= 10) {
    pair(w);
  } else if (w != 0) {
    *--p = static_cast<char>('0' + w);
  }
  const auto n = static_cast<std::uint64_t>(end - p);
  // Zero is "0" whatever its scale, as ToValue makes it.
  const std::uint64_t scale = n == 0 ? 0 : v.scale;
  if (scale == 0) {
    if (n == 0) {
      out.push_back('0');
    } else {
      out.append(p, static_cast<std::size_t>(n));
    }
    return n == 0 ? 1 : n;
  }
  if (scale >= n) {
    out.append("0,");
    out.append(static_cast<std::size_t>(scale - n), '0');
    out.append(p, static_cast<std::size_t>(n));
    return 1;
  }
  out.append(p, static_cast<std::size_t>(n - scale));
  out.push_back(',');
  out.append(end - scale, static_cast<std::size_t>(scale));
  return n - scale;
}

void MultiplyInPlace(std::vector<Limb>& x, std::uint64_t f) {
  assert(f > 0 && f < kFactorLimit);
  std::uint64_t carry = 0;
  for (Limb& limb : x) {
    const std::uint64_t v = limb * f + carry;
    carry = v / kLimbBase;
    limb = static_cast<Limb>(v - carry * kLimbBase);
  }
  for (; carry != 0; carry /= kLimbBase) x.push_back(static_cast<Limb>(carry % kLimbBase));
}

}  // namespace ShortArithmetic
