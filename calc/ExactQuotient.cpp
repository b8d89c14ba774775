// Long division on base 10^9 limbs (Knuth's algorithm D), exact to the last kept digit.
#include "calc/ExactQuotient.h"

#include <algorithm>

#include "number/DigitKernels.h"

namespace {

constexpr std::uint32_t kBase = 1000000000u;
constexpr int kLimbDigits = 9;
using Limbs = std::vector<std::uint32_t>;  // least significant limb first, no leading zero limbs

void Trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

// The whole number made of `digits` followed by `zeros` zero digits.
Limbs ToLimbs(const std::vector<unsigned char>& digits, std::uint64_t zeros) {
  const std::uint64_t total = digits.size() + zeros;
  Limbs x(static_cast<size_t>((total + kLimbDigits - 1) / kLimbDigits), 0);
  // Digit at distance k from the least significant end has weight 10^k.
  static const std::uint32_t kPow10[kLimbDigits] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  for (size_t i = 0; i < digits.size(); ++i) {
    const std::uint64_t k = zeros + (digits.size() - 1 - i);
    x[static_cast<size_t>(k / kLimbDigits)] += digits[i] * kPow10[k % kLimbDigits];
  }
  Trim(x);
  return x;
}

// q = u / v, r = u % v; v non-empty (not zero).
void DivMod(const Limbs& u, const Limbs& v, Limbs& q, Limbs& r) {
  if (u.size() < v.size()) {
    q.clear();
    r = u;
    return;
  }
  if (v.size() == 1) {
    q.assign(u.size(), 0);
    std::uint64_t rem = 0;
    for (size_t i = u.size(); i-- > 0;) {
      const std::uint64_t cur = rem * kBase + u[i];
      q[i] = static_cast<std::uint32_t>(cur / v[0]);
      rem = cur % v[0];
    }
    Trim(q);
    r.assign(1, static_cast<std::uint32_t>(rem));
    Trim(r);
    return;
  }
  // Normalise so that the divisor's top limb is at least half the base.
  const std::uint64_t d = kBase / (static_cast<std::uint64_t>(v.back()) + 1);
  auto scale = [d](const Limbs& x, size_t extra) {
    Limbs y(x.size() + extra, 0);
    std::uint64_t carry = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const std::uint64_t t = x[i] * d + carry;
      y[i] = static_cast<std::uint32_t>(t % kBase);
      carry = t / kBase;
    }
    if (extra) y[x.size()] = static_cast<std::uint32_t>(carry);
    return y;
  };
  Limbs un = scale(u, 1);
  const Limbs vn = scale(v, 0);
  const size_t n = vn.size();
  const size_t m = u.size() - n;
  q.assign(m + 1, 0);
  const std::uint64_t vTop = vn[n - 1], vNext = vn[n - 2];
  for (size_t j = m + 1; j-- > 0;) {
    const std::uint64_t num = static_cast<std::uint64_t>(un[j + n]) * kBase + un[j + n - 1];
    std::uint64_t qhat = num / vTop;
    std::uint64_t rhat = num % vTop;
    while (qhat >= kBase || qhat * vNext > rhat * kBase + un[j + n - 2]) {
      --qhat;
      rhat += vTop;
      if (rhat >= kBase) break;
    }
    // un[j .. j+n] -= qhat * vn. The products split into limbs independently of each other; only
    // the small signed carry runs along the limbs.
    std::int64_t carry = 0;  // 0, -1 or -2 limbs owed to the next position
    std::uint64_t owed = 0;  // high limb of the previous product
    for (size_t i = 0; i < n; ++i) {
      const std::uint64_t p = qhat * vn[i];
      const std::uint64_t high = p / kBase;
      const std::uint64_t low = p - high * kBase;
      std::int64_t t = static_cast<std::int64_t>(un[i + j]) - static_cast<std::int64_t>(low) -
                       static_cast<std::int64_t>(owed) + carry;
      owed = high;
      // t lies in (-2 * base, base): bring it into [0, base) without branches.
      const std::int64_t first = t >> 63;
      t += static_cast<std::int64_t>(kBase) & first;
      const std::int64_t second = t >> 63;
      t += static_cast<std::int64_t>(kBase) & second;
      carry = first + second;
      un[i + j] = static_cast<std::uint32_t>(t);
    }
    std::int64_t t = static_cast<std::int64_t>(un[j + n]) - static_cast<std::int64_t>(owed) + carry;
    if (t < 0) {
      // qhat was one too large: add the divisor back.
      t += kBase;
      un[j + n] = static_cast<std::uint32_t>(t);
      --qhat;
      std::uint64_t c = 0;
      for (size_t i = 0; i < n; ++i) {
        const std::uint64_t sum = static_cast<std::uint64_t>(un[i + j]) + vn[i] + c;
        c = sum >= kBase ? 1 : 0;
        un[i + j] = static_cast<std::uint32_t>(sum - (c ? kBase : 0));
      }
      un[j + n] = static_cast<std::uint32_t>((un[j + n] + c) % kBase);
    } else {
      un[j + n] = static_cast<std::uint32_t>(t);
    }
    q[j] = static_cast<std::uint32_t>(qhat);
  }
  Trim(q);
  // Remainder: un[0 .. n) / d.
  r.assign(n, 0);
  std::uint64_t rem = 0;
  for (size_t i = n; i-- > 0;) {
    const std::uint64_t cur = rem * kBase + un[i];
    r[i] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
  Trim(r);
}

// -1, 0, 1 as a < b, a == b, a > b.
int Compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The whole number made of `digits` followed by `zeros` zero digits, as trimmed base 10^8 limbs.
std::vector<DigitKernels::Limb> ToKernelLimbs(const std::vector<unsigned char>& digits, std::uint64_t zeros) {
  const std::size_t total = static_cast<std::size_t>(digits.size() + zeros);
  std::vector<unsigned char> low(total + 8, 0);  // least significant first
  for (std::size_t i = 0; i < digits.size(); ++i) low[static_cast<std::size_t>(zeros) + i] = digits[digits.size() - 1 - i];
  std::vector<DigitKernels::Limb> x(DigitKernels::LimbsFor(total) + 1, 0);
  DigitKernels::DigitsToLimbs(low.data(), total, x.data());
  x.resize(DigitKernels::Trimmed(x.data(), x.size()));
  return x;
}

// The rounded quotient through the limb kernels' long division, for a divisor of two limbs or
// more that is not longer than the dividend. Returns false (nothing done) otherwise.
bool KernelQuotient(const DecimalDigits& a, const DecimalDigits& b, std::uint64_t numZeros, std::uint64_t denZeros,
                    std::uint32_t rounding, DecimalDigits& out) {
  using DigitKernels::Limb;
  const std::vector<Limb> num = ToKernelLimbs(a.digits, numZeros);
  const std::vector<Limb> den = ToKernelLimbs(b.digits, denZeros);
  const std::size_t nn = num.size(), nd = den.size();
  if (nd < 2 || nn < nd) return false;
  std::vector<Limb> q(nn - nd + 2, 0), r(nd, 0);
  DigitKernels::DivideLimbs(num.data(), nn, den.data(), nd, q.data(), r.data());
  // Half away from zero: up when 2r >= den.
  std::vector<Limb> twice(nd + 1, 0);
  Limb carry = 0;
  for (std::size_t i = 0; i < nd; ++i) {
    const Limb t = r[i] * 2 + carry;
    carry = t >= DigitKernels::kLimbBase ? 1 : 0;
    twice[i] = t - (carry ? DigitKernels::kLimbBase : 0);
  }
  twice[nd] = carry;
  int cmp = twice[nd] != 0 ? 1 : 0;
  for (std::size_t i = nd; cmp == 0 && i-- > 0;)
    if (twice[i] != den[i]) cmp = twice[i] > den[i] ? 1 : -1;
  if (cmp >= 0) {
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (++q[i] < DigitKernels::kLimbBase) break;
      q[i] = 0;
    }
  }
  const std::size_t count = DigitKernels::DecimalDigits(q.data(), q.size());
  const std::size_t total = std::max(count, static_cast<std::size_t>(rounding) + 1);
  std::vector<unsigned char> low(total, 0);
  DigitKernels::LimbsToDigits(q.data(), q.size(), low.data(), total);
  out.digits.assign(low.rbegin(), low.rend());
  out.fracLen = rounding;
  return true;
}

}  // namespace

DecimalDigits RoundedQuotient(const DecimalDigits& a, const DecimalDigits& b, std::uint32_t rounding) {
  // a / b * 10^r = (A * 10^(fb + r)) / (B * 10^fa) with A, B the digit strings as whole numbers.
  const std::uint64_t numZeros = static_cast<std::uint64_t>(b.fracLen) + rounding;
  const std::uint64_t denZeros = a.fracLen;
  const std::uint64_t common = std::min(numZeros, denZeros);
  DecimalDigits fast;
  if (KernelQuotient(a, b, numZeros - common, denZeros - common, rounding, fast)) return fast;
  const Limbs num = ToLimbs(a.digits, numZeros - common);
  const Limbs den = ToLimbs(b.digits, denZeros - common);
  Limbs q, r;
  DivMod(num, den, q, r);
  // Half away from zero: up when 2r >= den.
  Limbs twice(r.size() + 1, 0);
  std::uint32_t carry = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(r[i]) * 2 + carry;
    twice[i] = static_cast<std::uint32_t>(t % kBase);
    carry = static_cast<std::uint32_t>(t / kBase);
  }
  twice[r.size()] = carry;
  Trim(twice);
  if (Compare(twice, den) >= 0) {
    size_t i = 0;
    for (;; ++i) {
      if (i == q.size()) q.push_back(0);
      if (++q[i] < kBase) break;
      q[i] = 0;
    }
  }
  // Digits of q, most significant first, padded to more than `rounding` digits.
  DecimalDigits out;
  size_t count = 0;
  if (!q.empty()) {
    count = static_cast<size_t>(kLimbDigits) * (q.size() - 1);
    for (std::uint32_t top = q.back(); top > 0; top /= 10) ++count;
  }
  const size_t total = std::max(count, static_cast<size_t>(rounding) + 1);
  out.digits.assign(total, 0);
  size_t at = total;  // fill from the least significant end
  for (size_t i = 0; i < q.size(); ++i) {
    std::uint32_t limb = q[i];
    for (int k = 0; k < kLimbDigits && at > total - count; ++k) {
      out.digits[--at] = static_cast<unsigned char>(limb % 10);
      limb /= 10;
    }
  }
  out.fracLen = rounding;
  return out;
}
