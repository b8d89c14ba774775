// The formatting: a result text shortened to a digit count, the digits left out written as a
// power of ten. The digits kept are copied, never rounded. Works on the canonical text of the
// evaluation (or, for a text without any operation, on the number as typed).
#include "calc/Format.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct CSuffixes {
  const char* large;
  const char* smallOpen;
  const char* smallClose;
};
constexpr CSuffixes kShort{" e+", "e-", ""};
constexpr CSuffixes kFull{" *10^", " *10^(-", ")"};

// Writes the shortened `s` into `out` (not `s`), reusing out's memory.
void Shorten(const std::string& s, std::uint64_t digits, const CSuffixes& suffix, std::string& out) {
  // Counts below 2 act as 2.
  const std::uint64_t n = digits < 2 ? 2 : digits;
  const std::uint64_t length = s.size();
  if (length <= n) {
    out.assign(s);
    return;
  }
  const std::size_t keep = n + 1 < length ? n + 1 : length;
  // The last comma, searched with memrchr: a long result has none or one near its end.
  const void* lastComma = memrchr(s.data(), ',', s.size());
  if (lastComma == nullptr) {
    const std::uint64_t k = length - keep;
    out.assign(s, 0, keep);
    if (k > 0) out.append(suffix.large).append(std::to_string(k));
    return;
  }
  const std::uint64_t p = static_cast<std::uint64_t>(static_cast<const char*>(lastComma) - s.data());
  const bool belowOne = s[0] == '0' || (s.size() > 1 && s[0] == '-' && s[1] == '0');
  if (p <= n && !belowOne) {
    out.assign(s, 0, keep);
    return;
  }
  if (p > n) {
    out.assign(s, 0, keep).append(suffix.large).append(std::to_string(p - (n + 1)));
    return;
  }

  // A value below 1: the first significant digit goes before the comma.
  const std::size_t f = s.find_first_of("123456789");
  if (f == std::string::npos) {
    out.assign("0");  // no significant digit: the value is zero
    return;
  }
  const bool negative = s[0] == '-';
  // The sign, then the digits from the first significant one with a comma after it, at most n
  // characters in all with the sign.
  out.assign(negative ? "-" : "");
  const std::size_t first = out.size();
  out.push_back(s[f]);
  out.push_back(',');
  out.append(s, f + 1, std::string::npos);
  if (out.size() - first > n) out.resize(first + n + (negative ? 0 : 1));
  out.append(suffix.smallOpen).append(std::to_string(f - (negative ? 1 : 0) - 1)).append(suffix.smallClose);
}

}  // namespace

void FormatShortResult(const std::string& text, std::uint64_t digits, std::string& out) {
  Shorten(text, digits, kShort, out);
}

void FormatFullResult(const std::string& text, std::uint64_t digits, std::string& out) {
  Shorten(text, digits, kFull, out);
}

std::string FormatShortResult(const std::string& text, std::uint64_t digits) {
  std::string out;
  Shorten(text, digits, kShort, out);
  return out;
}

std::string FormatFullResult(const std::string& text, std::uint64_t digits) {
  std::string out;
  Shorten(text, digits, kFull, out);
  return out;
}
