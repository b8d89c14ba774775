#pragma once
// The powers of ten, one table for every unsigned width the number code and the calculation
// use: kPowersOfTen<T>[k] = 10^k for every k whose power fits T (10^0 to 10^9 in 32 bits, to
// 10^19 in 64, to 10^38 in 128).

#include <cstddef>

// How many powers of ten fit the unsigned type T.
template <typename T>
constexpr std::size_t PowersOfTenIn() {
  std::size_t count = 1;
  for (T v = 1; v <= static_cast<T>(~T(0)) / 10; v *= 10) ++count;
  return count;
}

template <typename T>
struct CPowersOfTen {
  static constexpr std::size_t kCount = PowersOfTenIn<T>();
  T p[kCount];
  constexpr CPowersOfTen() : p() {
    p[0] = 1;
    for (std::size_t k = 1; k < kCount; ++k) p[k] = p[k - 1] * 10;
  }
  constexpr T operator[](std::size_t k) const { return p[k]; }
};

template <typename T>
inline constexpr CPowersOfTen<T> kPowersOfTen{};
