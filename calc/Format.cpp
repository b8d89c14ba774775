// The formatting: a result text shortened to a digit count, the digits left out written as a
// power of ten. The digits kept are copied, never rounded. Works on the canonical text of the
// evaluation (or, for a text without any operation, on the number as typed).
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/Calculation.h"

namespace {

struct CSuffixes {
  const char* large;
  const char* smallOpen;
  const char* smallClose;
};
constexpr CSuffixes kShort{" e+", "e-", ""};
constexpr CSuffixes kFull{" *10^", " *10^(-", ")"};

CString Decimal(std::uint64_t k) {
  CString text;
  text.Format("%llu", static_cast<unsigned long long>(k));
  return text;
}

CString Shorten(const CString& s, UINT digits, const CSuffixes& suffix) {
  // Counts below 2 act as 2; the arithmetic is 64-bit so that N + 1 never wraps.
  const std::uint64_t n = digits < 2 ? 2 : digits;
  const std::uint64_t length = static_cast<std::uint64_t>(s.GetLength());
  if (length <= n) return s;
  const int keep = static_cast<int>(n + 1 < length ? n + 1 : length);
  // The last comma, searched with memrchr: a long result has none or one near its end.
  const void* lastComma = memrchr(s.Str().data(), ',', s.Str().size());
  const int comma = lastComma == nullptr ? -1 : static_cast<int>(static_cast<const char*>(lastComma) - s.Str().data());
  if (comma < 0) {
    const std::uint64_t k = length - (n + 1 < length ? n + 1 : length);
    CString mantissa = s.Left(keep);
    if (k > 0) mantissa += CString(suffix.large) + Decimal(k);
    return mantissa;
  }
  const std::uint64_t p = static_cast<std::uint64_t>(comma);
  const bool belowOne = s[0] == '0' || (s.GetLength() > 1 && s[0] == '-' && s[1] == '0');
  if (p <= n && !belowOne) return s.Left(keep);
  if (p > n) return s.Left(keep) + suffix.large + Decimal(p - (n + 1));

  // A value below 1: the first significant digit goes before the comma.
  int f = -1;
  for (int i = 0; i < s.GetLength(); ++i) {
    if (s[i] >= '1' && s[i] <= '9') {
      f = i;
      break;
    }
  }
  if (f < 0) return CString("0");  // no significant digit: the value is zero
  CString t = s;
  int neg = 0;
  if (s[0] == '-') {
    t.Delete(0);
    --f;
    neg = 1;
  }
  t.Delete(0, f);
  t.Insert(1, ',');
  CString mantissa = static_cast<std::uint64_t>(t.GetLength()) > n
                         ? t.Left(static_cast<int>(n + 1 - static_cast<std::uint64_t>(neg)))
                         : t;
  CString result = mantissa + suffix.smallOpen + Decimal(static_cast<std::uint64_t>(f - 1)) +
                   suffix.smallClose;
  if (neg) result = CString("-") + result;
  return result;
}

}  // namespace

CString CCalculation::FormatShortResult(CString text, UINT digits) {
  return Shorten(text, digits, kShort);
}

CString CCalculation::FormatFullResult(CString text, UINT digits) {
  return Shorten(text, digits, kFull);
}
