#pragma once
// Word-wise digit scans on byte texts: eight bytes per step, for the long numbers that pass
// through the syntax check, the parse and the conversions of LargeValue. Every function gives
// exactly what its byte-by-byte loop would.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TextScan {

// Eight bytes with p[0] in the lowest byte.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline constexpr std::uint64_t kEach(std::uint8_t byte) { return 0x0101010101010101ull * byte; }

// The bytes of v that are not '0'..'9', each as a non-zero byte; the lowest one is exact (a
// carry out of a byte above 0xF9 may only mark the bytes above it).
inline std::uint64_t NonDigitBytes(std::uint64_t v) {
  return ((v & kEach(0xF0)) ^ kEach(0x30)) | (((v + kEach(0x06)) & kEach(0xF0)) ^ kEach(0x30));
}

// The length of the run of '0'..'9' at the start of p[0..n).
inline std::size_t DigitRun(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t bad = NonDigitBytes(Load8(p + i));
    if (bad != 0) return i + static_cast<std::size_t>(std::countr_zero(bad)) / 8;
  }
  while (i < n && p[i] >= '0' && p[i] <= '9') ++i;
  return i;
}

// Eight digit characters loaded as by Load8, the first the most significant, as their value
// (below 10^8).
inline std::uint32_t EightDigitsOf(std::uint64_t word) {
  std::uint64_t v = word - kEach('0');
  v = v * 10 + (v >> 8);  // pairs of digits in every other byte
  v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
      32;
  return static_cast<std::uint32_t>(v);
}

// Eight digit characters at p, p[0] the most significant, as their value.
inline std::uint32_t EightDigits(const char* p) { return EightDigitsOf(Load8(p)); }

// The value of `count` (at most 8) digit characters at p; the 8 bytes from p must be readable.
inline std::uint32_t FewDigits(const char* p, std::size_t count) {
  if (count == 0) return 0;
  // The digits moved to the low end of the word, '0' bytes in front of them.
  const unsigned shift = static_cast<unsigned>(8 * (8 - count));
  const std::uint64_t word = Load8(p);
  return EightDigitsOf(shift == 0 ? word : (word << shift) | (kEach('0') >> (64 - shift)));
}

// "00" to "99".
struct CDigitPairs {
  char text[200];
  constexpr CDigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr CDigitPairs kDigitPairs;

// A value below 10^8 as eight digit characters with leading zeros, out[0] the most significant.
inline void WriteEightDigits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, kDigitPairs.text + 2 * (high / 100), 2);
  std::memcpy(out + 2, kDigitPairs.text + 2 * (high % 100), 2);
  std::memcpy(out + 4, kDigitPairs.text + 2 * (low / 100), 2);
  std::memcpy(out + 6, kDigitPairs.text + 2 * (low % 100), 2);
}

}  // namespace TextScan
