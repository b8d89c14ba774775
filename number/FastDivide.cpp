// Division through a Newton reciprocal. With B = 10^8 and a divisor whose top limb has eight
// digits, the reciprocal v ~ B^(2m) / d of an m-limb d comes from that of its top h = m/2 + 1
// limbs by one Newton step, and the quotient from the dividend's top limbs times v. The
// remainder n - q d is then formed exactly and the quotient corrected, so an error of the
// reciprocal costs time, never a wrong digit.
#include "number/FastDivide.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FastDivide {

namespace {

using Limbs = std::vector<Limb>;
using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;

// Below this many limbs the reciprocal is the exact long division of B^(2m).
constexpr std::size_t kReciprocalBase = 150;

constexpr const CPowersOfTen<Limb>& kPow10 = kPowersOfTen<Limb>;

[[maybe_unused]] bool LimbsInRange(const Limb* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] >= kLimbBase) return false;
  return true;
}

[[maybe_unused]] bool Disjoint(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) {
  return nx == 0 || ny == 0 || x + nx <= y || y + ny <= x;
}

// Number of limbs without the zero limbs at the top.
std::size_t Trimmed(const Limb* x, std::size_t n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

// x * y, nx + ny limbs.
Limbs Product(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) {
  Limbs out(nx + ny);
  if (nx >= ny) DigitKernels::Multiply(x, nx, y, ny, out.data());
  else DigitKernels::Multiply(y, ny, x, nx, out.data());
  return out;
}

// -1, 0, 1 as x < y, x = y, x > y; the arrays may have zero limbs at the top.
int Compare(const Limb* x, std::size_t nx, const Limb* y, std::size_t ny) {
  nx = Trimmed(x, nx);
  ny = Trimmed(y, ny);
  if (nx != ny) return nx < ny ? -1 : 1;
  for (std::size_t i = nx; i-- > 0;)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

// z -= y (ny limbs) over z's nz limbs; z >= y.
void SubtractInPlace(Limb* z, std::size_t nz, const Limb* y, std::size_t ny) {
  ny = Trimmed(y, ny);
  assert(ny <= nz);
  Limb borrow = 0;
  std::size_t i = 0;
  for (; i < ny; ++i) {
    const Limb t = y[i] + borrow;
    borrow = z[i] < t ? 1 : 0;
    z[i] = z[i] + borrow * kLimbBase - t;
  }
  for (; borrow != 0 && i < nz; ++i) {
    borrow = z[i] == 0 ? 1 : 0;
    z[i] = borrow ? kLimbBase - 1 : z[i] - 1;
  }
  assert(borrow == 0);
}

// z += y (ny limbs) over z's nz limbs; the sum fits.
void AddInPlace(Limb* z, std::size_t nz, const Limb* y, std::size_t ny) {
  ny = Trimmed(y, ny);
  assert(ny <= nz);
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < ny; ++i) {
    const Limb v = z[i] + y[i] + carry;
    carry = v >= kLimbBase ? 1 : 0;
    z[i] = v - carry * kLimbBase;
  }
  for (; carry != 0 && i < nz; ++i) {
    const Limb v = z[i] + 1;
    carry = v >= kLimbBase ? 1 : 0;
    z[i] = v - carry * kLimbBase;
  }
  assert(carry == 0);
}

// z += k or z -= k for a small k, over nz limbs; the result fits and is not negative.
void AddSmall(Limb* z, std::size_t nz, Limb k) {
  const Limb one[1] = {k};
  AddInPlace(z, nz, one, 1);
}
void SubtractSmall(Limb* z, std::size_t nz, Limb k) {
  const Limb one[1] = {k};
  SubtractInPlace(z, nz, one, 1);
}

}  // namespace

void Reciprocal(const Limb* d, std::size_t m, Limb* v) {
  assert(m >= 1 && d != nullptr && v != nullptr);
  assert(LimbsInRange(d, m) && d[m - 1] >= kPow10[kLimbDigits - 1]);
  assert(Disjoint(d, m, v, m + 1));
  // R1: short divisors: the exact quotient of the long division.
  if (m == 1) {
    const std::uint64_t q = 10000000000000000ull / d[0];
    v[0] = static_cast<Limb>(q % kLimbBase);
    v[1] = static_cast<Limb>(q / kLimbBase);
    return;
  }
  if (m <= kReciprocalBase) {
    Limbs numerator(2 * m + 1, 0);
    numerator[2 * m] = 1;
    Limbs q(m + 2), rem(m);
    DigitKernels::DivideLimbs(numerator.data(), numerator.size(), d, m, q.data(), rem.data());
    assert(q[m + 1] == 0);  // B^(2m) / d < 10 B^m
    std::memcpy(v, q.data(), (m + 1) * sizeof(Limb));
    return;
  }
  // R2: the reciprocal of the top h limbs, vh ~ B^(2h) / dh, below 10 B^h.
  const std::size_t h = m / 2 + 1;
  Limbs vh(h + 1);
  Reciprocal(d + (m - h), h, vh.data());
  // R3: t = d vh = B^(m+h) (1 + delta), |delta| < 14 B^-h (dh's truncation and vh's error).
  Limbs t = Product(d, m, vh.data(), h + 1);
  // R4: e = B^(m+h) - t, its magnitude below B^(m+1) and its sign.
  const bool negative = t[m + h] != 0;
  Limbs e(m + h + 1, 0);
  if (negative) {
    e = t;
    SubtractSmall(e.data() + m + h, 1, 1);
  } else {
    // B^(m+h) - t over m + h limbs: the complement of t, plus one.
    Limb borrow = 0;
    for (std::size_t i = 0; i < m + h; ++i) {
      const Limb s = t[i] + borrow;
      borrow = s != 0 ? 1 : 0;
      e[i] = s != 0 ? kLimbBase - s : 0;
    }
    assert(borrow == 1);  // t > 0
  }
  // R5: the Newton correction vh e / B^(2h). Limbs of e below B^(h-2) change it by less than
  // 10 / B^2, so they are left out of the product.
  const std::size_t drop = h - 2;
  const std::size_t eLength = Trimmed(e.data(), e.size());
  assert(eLength <= m + 1);
  Limbs c;
  if (eLength > drop) {
    Limbs p = Product(vh.data(), h + 1, e.data() + drop, eLength - drop);
    const std::size_t shift = 2 * h - drop;
    if (p.size() > shift) c.assign(p.begin() + static_cast<std::ptrdiff_t>(shift), p.end());
  }
  // R6: v = vh B^(m-h) + or - the correction; the error of v is then below B^(m-2h) 1960 plus
  // the truncations, so within 2 of floor(B^(2m) / d).
  Limbs out(m + 2, 0);
  std::memcpy(out.data() + (m - h), vh.data(), (h + 1) * sizeof(Limb));
  if (negative) SubtractInPlace(out.data(), out.size(), c.data(), c.size());
  else AddInPlace(out.data(), out.size(), c.data(), c.size());
  assert(out[m + 1] == 0);
  std::memcpy(v, out.data(), (m + 1) * sizeof(Limb));
}

namespace {

// A divisor scaled so that its top limb has eight digits, with its reciprocal to m limbs:
// v ~ B^(2m) / top, top being the divisor's top m limbs (the low = nd - m below dropped) or the
// divisor times B^pad (pad = m - nd) when it is shorter.
struct CPreparedDivisor {
  Limbs limbs;
  std::size_t m = 0, low = 0, pad = 0;
  Limbs v;
};

void Prepare(CPreparedDivisor& p, std::size_t m) {
  const std::size_t nd = p.limbs.size();
  p.m = m;
  p.low = nd > m ? nd - m : 0;
  p.pad = m > nd ? m - nd : 0;
  Limbs top(m, 0);
  std::memcpy(top.data() + p.pad, p.limbs.data() + p.low, (nd - p.low) * sizeof(Limb));
  p.v.assign(m + 1, 0);
  Reciprocal(top.data(), m, p.v.data());
}

// q = floor(u / divisor) in nu - nd + 1 limbs and r = u mod divisor in nd limbs, for a u of
// nu >= nd limbs whose quotient has at most m - 1 limbs, so the reciprocal decides it to a few
// units.
void DivideWithReciprocal(const Limb* u, std::size_t nu, const CPreparedDivisor& p, Limbs& q, Limbs& r) {
  const Limbs& divisor = p.limbs;
  const std::size_t nd = divisor.size();
  const std::size_t nq = nu - nd + 1;
  assert(nu >= nd && nq + 1 <= p.m);
  // Q1: the estimate: u's top limbs (u times B^pad for a padded divisor) times v, over B^(2m).
  // Of u, nq + 2 limbs are enough: the ones below change the estimate by less than 10 B^-3.
  Limbs estimate;
  {
    const std::size_t length = nu - p.low;
    const std::size_t skip = length > nq + 2 ? length - (nq + 2) : 0;
    const Limbs product = Product(u + p.low + skip, length - skip, p.v.data(), p.m + 1);
    estimate.assign(product.begin() + static_cast<std::ptrdiff_t>(2 * p.m - p.pad - skip), product.end());
  }
  assert(estimate.size() == nq);
  // Q2: the product with the divisor; while above u, the estimate was too big.
  Limbs product = Product(estimate.data(), estimate.size(), divisor.data(), nd);
  while (Compare(product.data(), product.size(), u, nu) > 0) {
    SubtractSmall(estimate.data(), estimate.size(), 1);
    SubtractInPlace(product.data(), product.size(), divisor.data(), nd);
  }
  // Q3: the remainder, below a few divisors; brought below one divisor.
  r.assign(u, u + nu);
  SubtractInPlace(r.data(), nu, product.data(), product.size());
  product = Limbs();
  for (int step = 0; step < 4 && Compare(r.data(), nu, divisor.data(), nd) >= 0; ++step) {
    SubtractInPlace(r.data(), nu, divisor.data(), nd);
    AddSmall(estimate.data(), estimate.size(), 1);
  }
  if (Compare(r.data(), nu, divisor.data(), nd) >= 0) {
    // Still a divisor or more: the rest of the quotient by the long division of the short
    // remainder (never reached while the reciprocal keeps its bound).
    const std::size_t nr = std::max(Trimmed(r.data(), nu), nd);
    Limbs extra(nr - nd + 1), rest(nd);
    DigitKernels::DivideLimbs(r.data(), nr, divisor.data(), nd, extra.data(), rest.data());
    AddInPlace(estimate.data(), estimate.size(), extra.data(), extra.size());
    std::fill(r.begin(), r.end(), 0);
    std::copy(rest.begin(), rest.end(), r.begin());
  }
  assert(Trimmed(r.data(), nu) <= nd);
  r.resize(nd);
  q.swap(estimate);
}

}  // namespace

void Divide(const Limb* n, std::size_t nn, const Limb* d, std::size_t nd, Limb* q, Limb* rem) {
  assert(nd >= 2 && nn >= nd);
  assert(n != nullptr && d != nullptr && q != nullptr && rem != nullptr);
  assert(d[nd - 1] != 0);
  assert(LimbsInRange(n, nn) && LimbsInRange(d, nd));
  const std::size_t nq = nn - nd + 1;
  assert(Disjoint(q, nq, n, nn) && Disjoint(q, nq, d, nd));
  assert(Disjoint(rem, nd, n, nn) && Disjoint(rem, nd, d, nd) && Disjoint(rem, nd, q, nq));
  // D1: normalize: both times 10^s, so that the divisor's top limb has eight digits.
  unsigned topDigits = 1;
  while (topDigits < kLimbDigits && d[nd - 1] >= kPow10[topDigits]) ++topDigits;
  const unsigned s = kLimbDigits - topDigits;
  CPreparedDivisor divisor;
  divisor.limbs.assign(d, d + nd);
  [[maybe_unused]] const Limb divisorCarry = DigitKernels::MultiplySmall(divisor.limbs.data(), nd, kPow10[s]);
  assert(divisorCarry == 0);
  Limbs dividend(n, n + nn);
  dividend.push_back(DigitKernels::MultiplySmall(dividend.data(), nn, kPow10[s]));
  const std::size_t nu = nn + 1;
  Limbs quotient(nu - nd + 1, 0), r;
  if (nq <= 2 * nd) {
    // D2: one step with the reciprocal to nq + 2 limbs.
    Prepare(divisor, nq + 2);
    DivideWithReciprocal(dividend.data(), nu, divisor, quotient, r);
  } else {
    // D3: a quotient much longer than the divisor goes in blocks of nd limbs from the top, each
    // block's dividend its predecessor's remainder followed by nd limbs of the dividend, all
    // with one reciprocal to nd + 2 limbs.
    Prepare(divisor, nd + 2);
    std::size_t pos = nu - (nd + (nu - nd) % nd);
    Limbs block;
    DivideWithReciprocal(dividend.data() + pos, nu - pos, divisor, block, r);
    std::copy(block.begin(), block.end(), quotient.begin() + static_cast<std::ptrdiff_t>(pos));
    Limbs current(2 * nd);
    while (pos > 0) {
      pos -= nd;
      std::copy(dividend.begin() + static_cast<std::ptrdiff_t>(pos),
                dividend.begin() + static_cast<std::ptrdiff_t>(pos + nd), current.begin());
      std::copy(r.begin(), r.end(), current.begin() + static_cast<std::ptrdiff_t>(nd));
      DivideWithReciprocal(current.data(), 2 * nd, divisor, block, r);
      assert(block[nd] == 0);  // the remainder before was below the divisor
      std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(nd),
                quotient.begin() + static_cast<std::ptrdiff_t>(pos));
    }
  }
  // D4: the quotient, and the remainder scaled back by 10^s (exact: both were scaled).
  assert(quotient[nq] == 0);
  std::memcpy(q, quotient.data(), nq * sizeof(Limb));
  std::uint64_t carry = 0;
  for (std::size_t i = nd; i-- > 0;) {
    const std::uint64_t cur = carry * kLimbBase + r[i];
    rem[i] = static_cast<Limb>(cur / kPow10[s]);
    carry = cur % kPow10[s];
  }
  assert(carry == 0);
}

}  // namespace FastDivide
