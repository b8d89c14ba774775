#pragma once
// Whole numbers as vectors of limbs (DigitKernels: base 10^8, least significant first, no zero
// limb at the top; zero is empty): the small operations that the number type and the power
// share. Every operation keeps that form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "number/DigitKernels.h"
#include "number/PowersOfTen.h"

namespace LimbVectors {

using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;
using DigitKernels::Limb;
using Limbs = std::vector<Limb>;

inline void Trim(Limbs& x) {
  while (!x.empty() && x.back() == 0) x.pop_back();
}

// Digits of one limb (1 for 0).
inline unsigned LimbDigits(Limb v) {
  unsigned n = 1;
  while (n < kLimbDigits && v >= kPowersOfTen<Limb>[n]) ++n;
  return n;
}

// Digits of the number (0 for zero).
inline std::uint64_t Digits(const Limbs& x) {
  if (x.empty()) return 0;
  return (x.size() - 1) * kLimbDigits + LimbDigits(x.back());
}

// The digit of weight 10^pos (0 beyond the number).
inline unsigned DigitAt(const Limbs& x, std::uint64_t pos) {
  const std::uint64_t limb = pos / kLimbDigits;
  if (limb >= x.size()) return 0;
  return (x[limb] / kPowersOfTen<Limb>[pos % kLimbDigits]) % 10;
}

// -1, 0, 1 as a < b, a = b, a > b.
inline int Compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// x = x + 1.
inline void Increment(Limbs& x) {
  for (Limb& limb : x) {
    if (++limb < kLimbBase) return;
    limb = 0;
  }
  x.push_back(1);
}

// x = x * 10^k.
inline void ShiftUp(Limbs& x, std::uint64_t k) {
  if (x.empty() || k == 0) return;
  const unsigned small = static_cast<unsigned>(k % kLimbDigits);
  if (small != 0) {
    const Limb carry = DigitKernels::MultiplySmall(x.data(), x.size(), kPowersOfTen<Limb>[small]);
    if (carry != 0) x.push_back(carry);
  }
  x.insert(x.begin(), static_cast<std::size_t>(k / kLimbDigits), 0);
}

// x = floor(x / 10^k); whether a digit that went was not zero.
inline bool ShiftDown(Limbs& x, std::uint64_t k) {
  const std::uint64_t whole = k / kLimbDigits;
  if (whole >= x.size()) {
    const bool inexact = !x.empty();
    x.clear();
    return inexact;
  }
  bool inexact = std::any_of(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(whole), [](Limb v) { return v != 0; });
  x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(whole));
  const unsigned small = static_cast<unsigned>(k % kLimbDigits);
  if (small != 0) {
    const std::uint64_t p = kPowersOfTen<Limb>[small];
    std::uint64_t rem = 0;
    for (std::size_t i = x.size(); i-- > 0;) {
      const std::uint64_t cur = rem * kLimbBase + x[i];
      x[i] = static_cast<Limb>(cur / p);
      rem = cur % p;
    }
    inexact = inexact || rem != 0;
  }
  Trim(x);
  return inexact;
}

}  // namespace LimbVectors
