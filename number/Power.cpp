// The power |x|^n of the calculation, exactly rounded. Three ways to the digits, chosen by size:
//
// - exact: x^n by squaring on whole numbers (x = X * 10^-s, so x^n = X^n * 10^-ns), rounded
//   once; for a whole base, whose capacity check stops a huge exponent after a few squarings,
//   and for every power whose exact digits are few;
// - enclosed by squaring: lower and upper bounds of x^(n-1) squared from the top bit of n - 1,
//   each product cut to a working precision and rounded outwards;
// - enclosed as exp((n-1) ln x): for an exponent of many bits, where one squaring per bit would
//   cost thousands of full products; |ln x| by the series of atanh, then exp by its series on a
//   small fraction of the argument and as many squarings as were divided off.
//
// A bounded result rounds to the same digits at both ends, or the working precision doubles.
// Before that, logarithms in double precision (with a margin far above their error) decide a
// certain refusal and a result that certainly rounds to 0, so no bound ever holds more digits
// than the result itself needs.
#include "number/Power.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "number/DigitKernels.h"
#include "number/LimbVectors.h"
#include "number/PowersOfTen.h"

namespace Power {

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;
using DigitKernels::Limb;
using Limbs = std::vector<Limb>;
using LimbVectors::Compare;
using LimbVectors::DigitAt;
using LimbVectors::Digits;
using LimbVectors::Increment;
using LimbVectors::ShiftDown;
using LimbVectors::ShiftUp;
using LimbVectors::Trim;

constexpr const CPowersOfTen<Limb>& kPow10 = kPowersOfTen<Limb>;

// ---------------------------------------------------------------------------------------------
// Whole numbers as limbs, least significant first, without zero limbs at the top (zero is empty).

Limbs PowerOfTen(std::uint64_t k) {
  Limbs x(static_cast<std::size_t>(k / kLimbDigits) + 1, 0);
  x.back() = kPow10[k % kLimbDigits];
  return x;
}

// x = x + y.
void AddTo(Limbs& x, const Limbs& y) {
  if (x.size() < y.size()) x.resize(y.size(), 0);
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < y.size() || (carry != 0 && i < x.size()); ++i) {
    const Limb s = x[i] + (i < y.size() ? y[i] : 0) + carry;
    carry = s >= kLimbBase ? 1 : 0;
    x[i] = s - (carry ? kLimbBase : 0);
  }
  if (carry != 0) x.push_back(1);
}

// x = x - y, x >= y.
void SubtractFrom(Limbs& x, const Limbs& y) {
  assert(Compare(x, y) >= 0);
  Limb borrow = 0;
  for (std::size_t i = 0; i < x.size() && (i < y.size() || borrow != 0); ++i) {
    const Limb t = (i < y.size() ? y[i] : 0) + borrow;
    borrow = x[i] < t ? 1 : 0;
    x[i] = x[i] + (borrow ? kLimbBase : 0) - t;
  }
  Trim(x);
}

// out = a * b; out is neither a nor b.
void Multiply(const Limbs& a, const Limbs& b, Limbs& out) {
  assert(&out != &a && &out != &b);
  if (a.empty() || b.empty()) {
    out.clear();
    return;
  }
  out.resize(a.size() + b.size());
  if (&a == &b) {
    DigitKernels::Square(a.data(), a.size(), out.data());
  } else {
    DigitKernels::Multiply(a.data(), a.size(), b.data(), b.size(), out.data());
  }
  Trim(out);
}

// x = x * m, m below 2^32.
void MultiplySmall(Limbs& x, std::uint32_t m) {
  const Limb carry = DigitKernels::MultiplySmall(x.data(), x.size(), m);
  if (carry >= kLimbBase) {
    x.push_back(carry % kLimbBase);
    x.push_back(carry / kLimbBase);
  } else if (carry != 0) {
    x.push_back(carry);
  }
  Trim(x);
}

// x = ceil(x / 10^k).
void ShiftDownUp(Limbs& x, std::uint64_t k) {
  if (ShiftDown(x, k)) Increment(x);
}

// x = floor(x / d), 0 < d < 2^32; whether the division left a remainder.
bool DivideSmall(Limbs& x, std::uint32_t d) {
  assert(d != 0);
  std::uint64_t rem = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    const std::uint64_t cur = rem * kLimbBase + x[i];
    x[i] = static_cast<Limb>(cur / d);
    rem = cur % d;
  }
  Trim(x);
  return rem != 0;
}

// x = floor(x / 2^k), or ceil with `up`.
void DivideByPowerOfTwo(Limbs& x, std::uint64_t k, bool up) {
  bool inexact = false;
  for (; k > 0;) {
    const unsigned step = static_cast<unsigned>(std::min<std::uint64_t>(k, 31));
    inexact = DivideSmall(x, 1u << step) || inexact;
    k -= step;
  }
  if (up && inexact) Increment(x);
}

// q = floor(n / d), d not zero; whether the division left a remainder.
bool Divide(const Limbs& n, const Limbs& d, Limbs& q) {
  assert(!d.empty() && &q != &n && &q != &d);
  if (Compare(n, d) < 0) {
    q.clear();
    return !n.empty();
  }
  if (d.size() == 1) {
    q = n;
    return DivideSmall(q, d[0]);
  }
  Limbs rem(d.size(), 0);
  q.assign(n.size() - d.size() + 1, 0);
  DigitKernels::DivideLimbs(n.data(), n.size(), d.data(), d.size(), q.data(), rem.data());
  Trim(q);
  return std::any_of(rem.begin(), rem.end(), [](Limb v) { return v != 0; });
}

// n as a 64-bit number, when it is one.
bool ToU64(const Limbs& n, std::uint64_t& value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t v = 0;
  for (std::size_t i = n.size(); i-- > 0;) {
    if (v > (kMax - n[i]) / kLimbBase) return false;
    v = v * kLimbBase + n[i];
  }
  value = v;
  return true;
}

// log10 of a whole number that is not zero, within 1e-11: its top three limbs as a double (at
// least 16 digits when there are three) and the count of the limbs below them.
double Log10(const Limbs& x) {
  assert(!x.empty());
  const std::size_t top = std::min<std::size_t>(x.size(), 3);
  double v = 0;
  for (std::size_t i = 0; i < top; ++i) v = v * kLimbBase + x[x.size() - 1 - i];
  return std::log10(v) + static_cast<double>((x.size() - top) * kLimbDigits);
}

// The bits of a whole number, least significant first, in 32-bit words.
struct CBits {
  std::vector<std::uint32_t> words;
  std::uint64_t count = 0;  // index of the top bit plus one (0 for zero)
  bool operator[](std::uint64_t i) const { return ((words[i / 32] >> (i % 32)) & 1u) != 0; }
};

CBits BitsOf(Limbs x) {
  CBits bits;
  while (!x.empty()) {
    std::uint64_t rem = 0;
    for (std::size_t i = x.size(); i-- > 0;) {
      const std::uint64_t cur = rem * kLimbBase + x[i];  // below 2^59
      x[i] = static_cast<Limb>(cur >> 32);
      rem = cur & 0xFFFFFFFFull;
    }
    Trim(x);
    bits.words.push_back(static_cast<std::uint32_t>(rem));
  }
  if (!bits.words.empty()) {
    bits.count = (bits.words.size() - 1) * 32;
    for (std::uint32_t top = bits.words.back(); top > 0; top >>= 1) ++bits.count;
  }
  return bits;
}

// ---------------------------------------------------------------------------------------------
// The base and the exponent.

struct CBase {
  const Limbs& digits;  // X: x = X * 10^-scale
  std::uint64_t scale;
  std::uint64_t integerDigits;  // of x ("0" counts as one)
  bool above;                   // x > 1
};

// Digits before the comma of v * 10^exp (one for a value below 1).
std::uint64_t IntegerDigits(const Limbs& v, std::int64_t exp) {
  const std::int64_t digits = static_cast<std::int64_t>(Digits(v)) + exp;
  return digits > 0 ? static_cast<std::uint64_t>(digits) : 1;
}

// v * 10^exp rounded half away from zero to `fraction` fraction digits, as a whole number of
// that scale.
Limbs RoundToFraction(Limbs v, std::int64_t exp, std::uint64_t fraction) {
  const std::int64_t f = static_cast<std::int64_t>(fraction);
  if (exp >= -f) {
    ShiftUp(v, static_cast<std::uint64_t>(exp + f));
    return v;
  }
  const std::uint64_t drop = static_cast<std::uint64_t>(-f - exp);
  const bool up = DigitAt(v, drop - 1) >= 5;
  ShiftDown(v, drop);
  if (up) Increment(v);
  return v;
}

// ---------------------------------------------------------------------------------------------
// The exact way.

// x^n exactly, n = m + 1, rounded once. A partial power of a base above 1 is at most x^m, so one
// past the limit refuses at once: a whole base with a huge exponent stops after a few squarings.
// `nSmall` is n when n fits in 64 bits (a base with a fraction needs that, for the scale).
bool ExactPower(const CBase& x, const CBits& m, std::uint64_t nSmall, std::uint64_t fraction, std::uint64_t limit,
                LargeValue& out) {
  const std::uint64_t s = x.scale;
  thread_local Limbs y, t;
  // E1: y = X^k for the leading bits k of m; its value is y * 10^(-k s).
  std::uint64_t k = 0;
  if (m.count == 0) {
    y.assign(1, 1);
  } else {
    y = x.digits;
    k = 1;
  }
  auto integerDigits = [&] { return IntegerDigits(y, -static_cast<std::int64_t>(k * s)); };
  for (std::uint64_t i = m.count > 0 ? m.count - 1 : 0; i-- > 0;) {
    Multiply(y, y, t);
    y.swap(t);
    if (m[i]) {
      Multiply(y, x.digits, t);
      y.swap(t);
    }
    // Only a base with a fraction needs k, and its exponent fits in 64 bits.
    if (s != 0) k = 2 * k + (m[i] ? 1 : 0);
    if (x.above && integerDigits() > limit) return false;
  }
  // E2: the capacity of the last multiplication, then x^n.
  if (integerDigits() + x.integerDigits > limit) return false;
  Multiply(y, x.digits, out.m_limbs);
  out.m_nScale = nSmall * s;
  out.m_bNegative = false;
  LargeValue::Canonicalize(out);
  LargeValue::Round(out, fraction);
  return true;
}

// Digits of a short power at most: 32 limbs, on the stack.
constexpr std::uint64_t kShortDigits = 256;
constexpr std::size_t kShortLimbs = kShortDigits / kLimbDigits;

// out = a * b for numbers of at most kShortLimbs + 1 limbs together; returns the limbs of out.
// A column holds at most kShortLimbs / 2 + 1 products below 10^16, so it sums in 64 bits with
// one carry pass at the end.
std::size_t MultiplyShort(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  assert(na + nb <= kShortLimbs + 2);
  std::uint64_t columns[kShortLimbs + 2];
  std::fill(columns, columns + na + nb, 0);
  for (std::size_t i = 0; i < na; ++i)
    for (std::size_t j = 0; j < nb; ++j) columns[i + j] += static_cast<std::uint64_t>(a[i]) * b[j];
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < na + nb; ++k) {
    const std::uint64_t v = columns[k] + carry;
    out[k] = static_cast<Limb>(v % kLimbBase);
    carry = v / kLimbBase;
  }
  std::size_t n = na + nb;
  while (n > 0 && out[n - 1] == 0) --n;
  return n;
}

// The exact way for a power of at most kShortDigits digits (n X's digits at most): no memory but
// the result's, which a caller that reuses it already holds.
bool ShortPower(const CBase& x, std::uint64_t n, std::uint64_t fraction, std::uint64_t limit, LargeValue& out) {
  Limb y[kShortLimbs + 2], t[kShortLimbs + 2];
  const Limb* X = x.digits.data();
  const std::size_t nx = x.digits.size();
  std::copy(X, X + nx, y);
  std::size_t ny = nx;
  // y = X^m, m = n - 1, from the top bit of m; the value of x^m is y 10^(-m s).
  const std::uint64_t m = n - 1;
  if (m == 0) {
    y[0] = 1;
    ny = 1;
  }
  int top = 63;
  while (m != 0 && ((m >> top) & 1) == 0) --top;
  for (int i = top - 1; m != 0 && i >= 0; --i) {
    ny = MultiplyShort(y, ny, y, ny, t);
    std::copy(t, t + ny, y);
    if ((m >> i) & 1) {
      ny = MultiplyShort(y, ny, X, nx, t);
      std::copy(t, t + ny, y);
    }
  }
  // The capacity of the last multiplication, then x^n.
  std::uint64_t topDigits = 1;
  while (topDigits < kLimbDigits && y[ny - 1] >= kPow10[topDigits]) ++topDigits;
  const std::int64_t digits = static_cast<std::int64_t>((ny - 1) * kLimbDigits + topDigits - m * x.scale);
  if (static_cast<std::uint64_t>(std::max<std::int64_t>(digits, 1)) + x.integerDigits > limit) return false;
  out.m_limbs.resize(ny + nx);
  out.m_limbs.resize(MultiplyShort(y, ny, X, nx, out.m_limbs.data()));
  out.m_nScale = n * x.scale;
  out.m_bNegative = false;
  LargeValue::Canonicalize(out);
  LargeValue::Round(out, fraction);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Sizes from logarithms.

// What the logarithms decide before any digit of the power is computed. The double values are
// within 1e-9 of the true ones; kMargin lies far above that.
constexpr double kMargin = 1e-7;
constexpr double kLog10Of2 = 0.30102999566398120;
constexpr double kLog10OfLn10 = 0.36221568869946325;

struct CSize {
  bool refused = false;  // certainly refused
  bool zero = false;     // below 1: certainly rounds to 0
  bool fits = false;     // above 1: certainly not refused
  // Above 1: at most this many integer digits of x^n; below 1: at least this many zeros after
  // the comma.
  std::uint64_t digits = 0;
  double log10Distance = 0;  // log10 |x - 1|
};

// log10 |log10 x| (x neither 0 nor 1), and log10 |x - 1| on the side.
double Log10OfLog10(const CBase& x, double& log10Distance) {
  Limbs one = PowerOfTen(x.scale);
  Limbs d = x.above ? x.digits : one;
  SubtractFrom(d, x.above ? one : x.digits);
  log10Distance = Log10(d) - static_cast<double>(x.scale);
  if (log10Distance >= -1) {
    // |x - 1| >= 0.1: log10 x itself is at least 0.04, and known within 1e-11.
    const double log10X = Log10(x.digits) - static_cast<double>(x.scale);
    return std::log10(std::fabs(log10X));
  }
  // Near 1: |ln x| = d g(d), g(d) = ln(1 + d) / d or -ln(1 - d) / d, within 3 % of 1; below
  // 1e-30 it is 1 to far better than the margin.
  double g = 1;
  if (log10Distance > -30) {
    const double dd = std::pow(10.0, log10Distance);
    g = x.above ? std::log1p(dd) / dd : -std::log1p(-dd) / dd;
  }
  return log10Distance + std::log10(g) - kLog10OfLn10;
}

CSize SizeOf(const CBase& x, const Limbs& n, const Limbs& m, std::uint64_t fraction, std::uint64_t limit) {
  CSize size;
  const double lll = Log10OfLog10(x, size.log10Distance);
  const double logN = Log10(n) + lll;  // log10 |log10 x^n|
  if (x.above) {
    // x^m holds floor(m log10 x) + 1 integer digits: refused exactly when m log10 x >= K.
    const std::int64_t K = static_cast<std::int64_t>(limit) - static_cast<std::int64_t>(x.integerDigits);
    if (K <= 0) {
      size.refused = true;
      return size;
    }
    if (m.empty()) {
      size.fits = true;
    } else {
      const double logM = Log10(m) + lll;
      const double logK = std::log10(static_cast<double>(K));
      size.refused = logM - kMargin >= logK;
      size.fits = logM + kMargin < logK;
    }
    const double bound = logN + kMargin < 7 ? std::floor(std::pow(10.0, logN + kMargin)) + 1 : 1e7;
    size.digits = std::min<std::uint64_t>(static_cast<std::uint64_t>(bound), limit + 2);
    return size;
  }
  // Below 1: x^n rounds to 0 exactly when n log10(1/x) > fraction + log10 2.
  const double logF = std::log10(static_cast<double>(fraction) + kLog10Of2);
  if (logN - kMargin > logF) {
    size.zero = true;
    return size;
  }
  // A base below 1 has one integer digit, and so has each of its powers.
  if (limit < 2) {
    size.refused = true;
    return size;
  }
  const double zeros = std::floor(std::pow(10.0, logN - kMargin));
  size.digits = zeros < static_cast<double>(fraction) ? static_cast<std::uint64_t>(zeros) : fraction;
  return size;
}

// ---------------------------------------------------------------------------------------------
// Enclosures: a positive number between lo * 10^exp and hi * 10^exp.

struct CEnclosure {
  Limbs lo, hi;
  std::int64_t exp = 0;
};

// Keeps `digits` digits of hi (and as many fewer of lo), rounding outwards.
void Narrow(CEnclosure& a, std::uint64_t digits) {
  const std::uint64_t have = Digits(a.hi);
  if (have <= digits) return;
  const std::uint64_t drop = have - digits;
  ShiftDown(a.lo, drop);
  ShiftDownUp(a.hi, drop);
  a.exp += static_cast<std::int64_t>(drop);
}

CEnclosure Exactly(const Limbs& v, std::int64_t exp, std::uint64_t digits) {
  CEnclosure r{v, v, exp};
  Narrow(r, digits);
  return r;
}

// r = a * b cut to `digits` digits; a or b may be r.
void MultiplyEnclosures(const CEnclosure& a, const CEnclosure& b, std::uint64_t digits, CEnclosure& r) {
  thread_local Limbs lo, hi;
  const bool sameA = &a == &b;
  Multiply(a.lo, sameA ? a.lo : b.lo, lo);
  if (a.lo == a.hi && b.lo == b.hi) {
    hi = lo;
  } else {
    Multiply(a.hi, sameA ? a.hi : b.hi, hi);
  }
  r.exp = a.exp + b.exp;
  r.lo.swap(lo);
  r.hi.swap(hi);
  Narrow(r, digits);
}

// 1 / a with `digits` digits, rounded outwards; a.lo is not zero.
CEnclosure Reciprocal(const CEnclosure& a, std::uint64_t digits) {
  assert(!a.lo.empty());
  const std::uint64_t t = digits + Digits(a.hi);
  const Limbs power = PowerOfTen(t);
  CEnclosure r;
  Divide(power, a.hi, r.lo);
  if (Divide(power, a.lo, r.hi)) Increment(r.hi);
  r.exp = -static_cast<std::int64_t>(t) - a.exp;
  Narrow(r, digits);
  return r;
}

// ---------------------------------------------------------------------------------------------
// x^m enclosed by squaring.

// Digits kept in the squaring so that x^m is enclosed within 10^-precision of itself: every cut
// loses at most one unit of the last digit, and squaring doubles what was lost before, so m
// times a few units.
std::uint64_t SquaringDigits(std::uint64_t precision, const Limbs& m) { return precision + Digits(m) + 3; }

CEnclosure PowerBySquaring(const CEnclosure& base, const CBits& m, std::uint64_t digits) {
  if (m.count == 0) return CEnclosure{Limbs(1, 1), Limbs(1, 1), 0};
  CEnclosure y = base;
  for (std::uint64_t i = m.count - 1; i-- > 0;) {
    MultiplyEnclosures(y, y, digits, y);
    if (m[i]) MultiplyEnclosures(y, base, digits, y);
  }
  return y;
}

// ---------------------------------------------------------------------------------------------
// x^m enclosed as exp(m ln x).

// A number between lo and hi times 10^-scale (fixed point, the scale given by the caller).
struct CFixed {
  Limbs lo, hi;
};

// r = a * b / 10^scale rounded outwards. Digits of an operand that cannot reach the unit of the
// result (those below 10^(scale - digits of the other - 2)) are cut first, outwards, so a product
// costs what its result holds: the short terms of a series cost little.
void MultiplyFixed(const CFixed& a, const CFixed& b, std::uint64_t scale, CFixed& r) {
  thread_local Limbs aLo, aHi, bLo, bHi;
  const std::uint64_t da = Digits(a.hi), db = Digits(b.hi);
  const std::uint64_t cutA = scale > db + 2 ? std::min(scale - db - 2, da) : 0;
  const std::uint64_t cutB = scale > da + 2 ? std::min(scale - da - 2, db) : 0;
  aLo = a.lo, aHi = a.hi, bLo = b.lo, bHi = b.hi;
  ShiftDown(aLo, cutA);
  ShiftDownUp(aHi, cutA);
  ShiftDown(bLo, cutB);
  ShiftDownUp(bHi, cutB);
  const std::uint64_t rest = scale - cutA - cutB;
  Multiply(aLo, bLo, r.lo);
  ShiftDown(r.lo, rest);
  Multiply(aHi, bHi, r.hi);
  ShiftDownUp(r.hi, rest);
}

// |ln x| for |x - 1| < 1/2, fixed point of `scale` digits: 2 atanh(u) with u = |x - 1| / (x + 1)
// = |X - 10^s| / (X + 10^s), summed as 2 (u + u^3/3 + u^5/5 + ...). u < 1/3, so once a power of u
// is below one unit all that follows is below two.
CFixed LnMagnitude(const CBase& x, std::uint64_t scale) {
  // L1: u, from whole numbers.
  const Limbs one = PowerOfTen(x.scale);
  Limbs d = x.above ? x.digits : one;
  SubtractFrom(d, x.above ? one : x.digits);
  Limbs w = x.digits;
  AddTo(w, one);
  ShiftUp(d, scale);
  CFixed u;
  if (Divide(d, w, u.lo)) {
    u.hi = u.lo;
    Increment(u.hi);
  } else {
    u.hi = u.lo;
  }
  // L2: the series on u^2.
  CFixed u2, power = u, sum = u;
  MultiplyFixed(u, u, scale, u2);
  for (std::uint32_t k = 3;; k += 2) {
    CFixed next;
    MultiplyFixed(power, u2, scale, next);
    power.lo.swap(next.lo);
    power.hi.swap(next.hi);
    if (Compare(power.hi, Limbs(1, 1)) <= 0) {
      AddTo(sum.hi, Limbs(1, 2));
      break;
    }
    Limbs termLo = power.lo, termHi = power.hi;
    DivideSmall(termLo, k);
    if (DivideSmall(termHi, k)) Increment(termHi);
    AddTo(sum.lo, termLo);
    AddTo(sum.hi, termHi);
  }
  MultiplySmall(sum.lo, 2);
  MultiplySmall(sum.hi, 2);
  return sum;
}

// Halvings that bring the argument of exp below 2^-reduction, and the terms of its series then,
// chosen for the fewest full products: each halving costs a squaring at the end, and each term
// of the series a product that is shorter the later it comes.
struct CExpPlan {
  std::uint64_t halvings = 0;
  std::uint64_t terms = 0;
};

CExpPlan PlanExp(std::uint64_t argumentBits, std::uint64_t digits) {
  // The cost 2 r + 0.8 digits / (0.30103 r) is convex in the reduction r, least at the root
  // below: the best r of 1 to 600 lies within one of it (a few more are looked at for the
  // rounding of the doubles).
  constexpr std::uint64_t kMostReduction = 600;
  const double centre = std::sqrt(0.4 * static_cast<double>(digits) / 0.30103);
  const std::uint64_t from =
      centre < 3 ? 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(centre) - 2, kMostReduction);
  const std::uint64_t to = std::min<std::uint64_t>(from + 5, kMostReduction);
  CExpPlan best;
  double bestCost = std::numeric_limits<double>::max();
  for (std::uint64_t reduction = from; reduction <= to; ++reduction) {
    const double perTerm = 0.30103 * static_cast<double>(reduction);
    const double terms = static_cast<double>(digits) / perTerm + 1;
    const double halvings = static_cast<double>(argumentBits + reduction);
    const double cost = 2 * halvings + 0.8 * terms;
    if (cost < bestCost) {
      bestCost = cost;
      best.halvings = argumentBits + reduction;
      best.terms = static_cast<std::uint64_t>(terms);
    }
  }
  return best;
}

// exp(z) for z in [lo, hi] * 10^-scale (z >= 0, below about 10^5), within 10^-precision of itself.
CEnclosure Exp(const CFixed& z, std::uint64_t scale, std::uint64_t precision) {
  // X1: the plan. argumentBits: the bits of the integer part of z.
  Limbs whole = z.hi;
  ShiftDown(whole, scale);
  std::uint64_t argumentBits = 0;
  std::uint64_t w = 0;
  if (ToU64(whole, w)) {
    while (w > 0) {
      ++argumentBits;
      w >>= 1;
    }
  } else {
    argumentBits = 64;
  }
  CExpPlan plan = PlanExp(argumentBits, precision);
  const std::uint64_t k = plan.halvings;
  // Digits kept through the k squarings (each doubles what was lost before) and in the series.
  const std::uint64_t digits = precision + (k * 30103 + 99999) / 100000 + 4;
  const std::uint64_t seriesScale = digits + 4;
  // X2: r = z / 2^k on the series' scale.
  CFixed r{z.lo, z.hi};
  DivideByPowerOfTwo(r.lo, k, false);
  DivideByPowerOfTwo(r.hi, k, true);
  if (seriesScale >= scale) {
    ShiftUp(r.lo, seriesScale - scale);
    ShiftUp(r.hi, seriesScale - scale);
  } else {
    ShiftDown(r.lo, scale - seriesScale);
    ShiftDownUp(r.hi, scale - seriesScale);
  }
  // X3: the series 1 + r + r^2/2! + ...; r <= 1/2, so once a term is below one unit all that
  // follows is below two.
  CFixed term{PowerOfTen(seriesScale), PowerOfTen(seriesScale)};
  CFixed sum = term;
  for (std::uint32_t i = 1;; ++i) {
    CFixed next;
    MultiplyFixed(term, r, seriesScale, next);
    DivideSmall(next.lo, i);
    if (DivideSmall(next.hi, i)) Increment(next.hi);
    term.lo.swap(next.lo);
    term.hi.swap(next.hi);
    if (Compare(term.hi, Limbs(1, 1)) <= 0) {
      AddTo(sum.hi, Limbs(1, 2));
      break;
    }
    AddTo(sum.lo, term.lo);
    AddTo(sum.hi, term.hi);
  }
  // X4: k squarings.
  CEnclosure e{std::move(sum.lo), std::move(sum.hi), -static_cast<std::int64_t>(seriesScale)};
  Narrow(e, digits);
  for (std::uint64_t i = 0; i < k; ++i) MultiplyEnclosures(e, e, digits, e);
  return e;
}

// x^m within 10^-precision of itself, as exp(m ln x) or 1 / exp(m |ln x|).
CEnclosure PowerByExp(const CBase& x, const Limbs& m, std::uint64_t precision) {
  // Z = m |ln x| must be known within 10^-(precision + 2): |ln x| to Digits(m) more digits,
  // and a few for the rounding of the series' terms.
  const std::uint64_t scale = precision + Digits(m) + 8;
  CFixed ln = LnMagnitude(x, scale);
  CFixed z;
  Multiply(ln.lo, m, z.lo);
  Multiply(ln.hi, m, z.hi);
  CEnclosure e = Exp(z, scale, precision + 2);
  return x.above ? e : Reciprocal(e, precision + 4);
}

// Full products of `digits`-digit numbers that a way to x^m costs, roughly (the kernels'
// product grows as the 1.6th power of the length).
double ProductCost(std::uint64_t digits) { return std::pow(static_cast<double>(digits) / kLimbDigits + 1, 1.6); }

double SquaringCost(std::uint64_t precision, const Limbs& m) {
  const double bits = 3.3219281 * Log10(m) + 1;
  return 1.5 * bits * 2 * ProductCost(SquaringDigits(precision, m));
}

double ExpCost(std::uint64_t precision, double log10Distance) {
  // The series of atanh: terms of u^2, about 2 |log10 (d / 2)| digits each.
  const double perTerm = 2 * (kLog10Of2 - log10Distance);
  const double lnTerms = static_cast<double>(precision + 10) / perTerm + 1;
  const CExpPlan plan = PlanExp(15, precision);
  const double products = 0.8 * lnTerms + 2 * static_cast<double>(plan.halvings) + 0.8 * static_cast<double>(plan.terms) + 8;
  return products * ProductCost(precision + plan.halvings / 3 + 10);
}

}  // namespace

bool Raise(const LargeValue& x, const LargeValue& e, std::uint64_t fraction, std::uint64_t limit, LargeValue& out) {
  assert(&out != &x && &out != &e);
  out.m_bNegative = false;
  // P1: n, and the powers that need no arithmetic.
  thread_local Limbs n, m;
  n.assign(e.m_limbs.begin(), e.m_limbs.end());
  ShiftDown(n, e.m_nScale);
  const bool one = x.m_nScale == 0 && x.m_limbs.size() == 1 && x.m_limbs[0] == 1;
  if (n.empty() || one) {
    LargeValue::SetOne(out);
    return true;
  }
  if (x.m_limbs.empty()) {
    out.m_limbs.clear();
    out.m_nScale = 0;
    return true;
  }
  const std::uint64_t baseDigits = Digits(x.m_limbs);
  const CBase base{x.m_limbs, x.m_nScale, LargeValue::IntegerDigits(x), baseDigits > x.m_nScale};
  std::uint64_t nSmall = 0;
  const bool small = ToU64(n, nSmall);
  // The digits of X^n are at most n times those of X.
  const std::uint64_t exactDigits = small && nSmall <= std::numeric_limits<std::uint64_t>::max() / baseDigits
                                        ? nSmall * baseDigits
                                        : std::numeric_limits<std::uint64_t>::max();
  // P2: a short power, exactly.
  if (exactDigits <= kShortDigits) return ShortPower(base, nSmall, fraction, limit, out);
  m.assign(n.begin(), n.end());
  SubtractFrom(m, Limbs(1, 1));
  // P3: what the logarithms decide.
  const CSize size = SizeOf(base, n, m, fraction, limit);
  if (size.refused) return false;
  if (size.zero) {
    out.m_limbs.clear();
    out.m_nScale = 0;
    return true;
  }
  // P4: the relative precision that decides the rounding, with guard digits: the integer digits
  // and the fraction above 1, the fraction less its leading zeros below 1.
  constexpr std::uint64_t kGuardDigits = 12;
  std::uint64_t precision =
      (base.above ? size.digits + fraction : fraction - std::min(fraction, size.digits)) + kGuardDigits;
  // P5: a whole base (whose exponent is short once the logarithms let it through), or a power
  // whose exact digits are not many more than the precision's, exactly.
  if (x.m_nScale == 0 || exactDigits <= 2 * precision + kShortDigits)
    return ExactPower(base, BitsOf(m), nSmall, fraction, limit, out);
  for (;;) {
    // P6: x^m enclosed, by the cheaper way.
    CEnclosure y;
    const bool byExp = !m.empty() && size.log10Distance < -kLog10Of2 && ExpCost(precision, size.log10Distance) < SquaringCost(precision, m);
    const std::uint64_t digits = byExp ? precision + 8 : SquaringDigits(precision, m);
    const CEnclosure enclosedBase = Exactly(x.m_limbs, -static_cast<std::int64_t>(x.m_nScale), digits);
    y = byExp ? PowerByExp(base, m, precision) : PowerBySquaring(enclosedBase, BitsOf(m), digits);
    // P7: the capacity of the last multiplication, where the logarithms left it open.
    bool decided = true;
    if (base.above && !size.fits) {
      if (IntegerDigits(y.lo, y.exp) + base.integerDigits > limit) return false;
      decided = IntegerDigits(y.hi, y.exp) + base.integerDigits <= limit;
    }
    // P8: x^n = x^m x, the result when both ends round alike.
    if (decided) {
      MultiplyEnclosures(y, enclosedBase, std::numeric_limits<std::uint64_t>::max(), y);
      Limbs lo = RoundToFraction(y.lo, y.exp, fraction);
      const Limbs hi = RoundToFraction(y.hi, y.exp, fraction);
      if (lo == hi) {
        out.m_limbs.swap(lo);
        out.m_nScale = fraction;
        LargeValue::Canonicalize(out);
        return true;
      }
    }
    // P9: undecided, so twice the digits.
    precision *= 2;
  }
}

}  // namespace Power
