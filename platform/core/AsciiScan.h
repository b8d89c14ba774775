#pragma once
// The run of plain ASCII at the start of a byte text, eight bytes per step, for the code-page
// conversions of long texts. Gives exactly what its byte-by-byte loop would.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AsciiScan {

// The length of the run of bytes below 0x80 at the start of p[0..n).
inline std::size_t AsciiRun(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t high = word & 0x8080808080808080ull;
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high)) / 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace AsciiScan
