// Short-operand arithmetic for Operate. The register arithmetic rounds by the digit at the
// rounding position of the exact value (half away from zero) and prints the canonical text, so
// the result depends only on the operands' values, the sign rule and the rounding; this path
// computes that on base 10^8 limbs of the scaled operands.
#include "calc/FastOperate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "calc/ExactQuotient.h"
#include "number/DigitKernels.h"
#include "number/LargeValue.h"

namespace {

using DigitKernels::Limb;
constexpr Limb kBase = DigitKernels::kLimbBase;
constexpr unsigned kDigits = DigitKernels::kLimbDigits;

// Operand lengths at which no register operation (parse, sum, difference, product, rounding
// step) can reach the capacity limit. The registers' digit counts never exceed the text's
// length (a leading comma gains a 0 but the comma itself is no digit). A sum's operands below
// the limit give at most limit integer digits, also after the rounding step; a product refuses
// exactly when the operands' digits together exceed the limit.
constexpr std::size_t kSumLimit = LARGEVALUE_LIMIT - 1;
constexpr std::size_t kProductLimit = LARGEVALUE_LIMIT;

struct Operand {
  std::string digits;  // integer then fraction digits, most significant first
  std::size_t frac = 0;
};

// The digits of an operand text without its comma, into scratch that keeps its capacity.
void Split(const std::string& text, Operand& o) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) {
    o.digits.assign(text);
    o.frac = 0;
    return;
  }
  o.digits.assign(text, 0, comma);
  o.digits.append(text, comma + 1, std::string::npos);
  o.frac = text.size() - comma - 1;
}

// The whole number `digits` followed by `zeros` zero digits, as `count` limbs (count large
// enough).
void ToLimbs(const std::string& digits, std::size_t zeros, std::vector<Limb>& out, std::size_t count) {
  out.assign(count, 0);
  static const Limb kPow10[kDigits] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const std::size_t n = digits.size();
  std::size_t k = zeros;  // weight of the last digit
  std::size_t i = n;
  // Single digits up to a limb boundary, then eight at a time.
  while (i > 0 && k % kDigits != 0) {
    out[k / kDigits] += static_cast<Limb>(digits[i - 1] - '0') * kPow10[k % kDigits];
    --i;
    ++k;
  }
  while (i >= kDigits) {
    const char* p = digits.data() + i - kDigits;
    Limb v = 0;
    for (unsigned j = 0; j < kDigits; ++j) v = v * 10 + static_cast<Limb>(p[j] - '0');
    out[k / kDigits] = v;
    i -= kDigits;
    k += kDigits;
  }
  Limb v = 0;
  for (std::size_t j = 0; j < i; ++j) v = v * 10 + static_cast<Limb>(digits[j] - '0');
  if (i > 0) out[k / kDigits] += v;
}

// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The limbs as digits, most significant first, at least one digit.
void ToDigits(const std::vector<Limb>& x, std::string& s) {
  std::size_t n = DigitKernels::Trimmed(x.data(), x.size());
  if (n == 0) {
    s.assign(1, '0');
    return;
  }
  s.assign(n * kDigits, '0');
  char* p = s.data() + s.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Four pairs of digits per limb.
    Limb v = x[i];
    for (unsigned j = 0; j < kDigits / 2; ++j) {
      const Limb pair = v % 100;
      v /= 100;
      p -= 2;
      std::memcpy(p, kPairs + 2 * pair, 2);
    }
  }
  const std::size_t lead = s.find_first_not_of('0');
  s.erase(0, lead);
}

// The scaled whole number `digits` / 10^scale rounded half away from zero to `rounding`
// fraction digits and printed as the registers print it.
void Format(std::string& digits, std::size_t scale, std::size_t rounding, bool negative, std::string& out) {
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > rounding) {
    const std::size_t keep = digits.size() - (scale - rounding);
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    scale = rounding;
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0)
        digits.insert(digits.begin(), '1');
      else
        ++digits[i - 1];
    }
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  }
  const std::size_t intCount = digits.size() - scale;
  std::size_t begin = 0;
  while (begin + 1 < intCount && digits[begin] == '0') ++begin;
  std::size_t end = digits.size();
  while (end > intCount && digits[end - 1] == '0') --end;
  out.clear();
  out.reserve(end - begin + 2);
  if (negative) out.push_back('-');
  out.append(digits, begin, intCount - begin);
  if (end > intCount) {
    out.push_back(',');
    out.append(digits, intCount, end - intCount);
  }
}

int Compare(const std::vector<Limb>& a, const std::vector<Limb>& b) {
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// a += b or a -= b (a >= b) on equally long limb arrays; a has one spare limb at the top.
void AddTo(std::vector<Limb>& a, const std::vector<Limb>& b) {
  Limb carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    Limb s = a[i] + b[i] + carry;
    carry = s >= kBase ? 1 : 0;
    a[i] = s - (carry ? kBase : 0);
  }
}
void SubtractFrom(std::vector<Limb>& a, const std::vector<Limb>& b) {
  Limb borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Limb t = b[i] + borrow;
    borrow = a[i] < t ? 1 : 0;
    a[i] = a[i] + (borrow ? kBase : 0) - t;
  }
}

FastOutcome Quotient(bool negative, const Operand& a, const Operand& b, std::uint32_t rounding, std::string& out) {
  DecimalDigits x, y;
  x.digits.resize(a.digits.size());
  for (std::size_t i = 0; i < a.digits.size(); ++i) x.digits[i] = static_cast<unsigned char>(a.digits[i] - '0');
  x.fracLen = static_cast<std::uint32_t>(a.frac);
  y.digits.resize(b.digits.size());
  bool zero = true;
  for (std::size_t i = 0; i < b.digits.size(); ++i) {
    y.digits[i] = static_cast<unsigned char>(b.digits[i] - '0');
    zero = zero && y.digits[i] == 0;
  }
  if (zero) return FastOutcome::kDivisionByZero;
  y.fracLen = static_cast<std::uint32_t>(b.frac);
  const DecimalDigits q = RoundedQuotient(x, y, rounding);
  const std::size_t intLen = q.digits.size() - q.fracLen;
  if (intLen > LARGEVALUE_LIMIT) return FastOutcome::kOverflow;
  std::string digits(q.digits.size(), '0');
  for (std::size_t i = 0; i < q.digits.size(); ++i) digits[i] = static_cast<char>('0' + q.digits[i]);
  Format(digits, q.fracLen, q.fracLen, negative, out);
  return FastOutcome::kDone;
}

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPow10Wide[19] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull};

// An operand of at most 18 integer and 18 fraction digits as two whole numbers.
struct Small {
  std::uint64_t whole = 0, frac = 0;
  unsigned fracLen = 0;
};

bool ToSmall(const std::string& text, Small& v) {
  const std::size_t comma = text.find(',');
  const std::size_t intCount = comma == std::string::npos ? text.size() : comma;
  const std::size_t fracCount = comma == std::string::npos ? 0 : text.size() - comma - 1;
  if (intCount > 18 || fracCount > 18) return false;
  const char* p = text.data();
  std::uint64_t whole = 0, frac = 0;
  for (std::size_t i = 0; i < intCount; ++i) whole = whole * 10 + static_cast<std::uint64_t>(p[i] - '0');
  for (std::size_t i = 0; i < fracCount; ++i) frac = frac * 10 + static_cast<std::uint64_t>(p[intCount + 1 + i] - '0');
  v.whole = whole;
  v.frac = frac;
  v.fracLen = static_cast<unsigned>(fracCount);
  return true;
}

void AppendPadded(std::string& s, std::uint64_t v, unsigned width) {
  char buf[20];
  for (unsigned i = width; i-- > 0;) {
    buf[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  s.append(buf, width);
}

// The sum or difference of two short operands in 128-bit arithmetic; false when an operand is
// too long for it.
bool SmallSum(char op, bool negative, const std::string& a, const std::string& b, std::uint32_t rounding,
              std::string& digits, std::string& out) {
  Small x, y;
  if (!ToSmall(a, x) || !ToSmall(b, y)) return false;
  const unsigned scale = std::max(x.fracLen, y.fracLen);
  // Below 10^36 each, so sums stay far inside 128 bits.
  const Wide u = static_cast<Wide>(x.whole) * kPow10Wide[scale] + static_cast<Wide>(x.frac) * kPow10Wide[scale - x.fracLen];
  const Wide v = static_cast<Wide>(y.whole) * kPow10Wide[scale] + static_cast<Wide>(y.frac) * kPow10Wide[scale - y.fracLen];
  Wide w;
  bool resultNegative = false;
  if ((op == '+') != negative) {
    w = u + v;
    resultNegative = negative;
  } else {
    const Wide first = negative ? v : u;
    const Wide second = negative ? u : v;
    resultNegative = first < second;
    w = resultNegative ? second - first : first - second;
  }
  digits.clear();
  if (w >> 64 == 0) {
    char buf[24];
    std::uint64_t low = static_cast<std::uint64_t>(w);
    char* p = buf + sizeof buf;
    do {
      *--p = static_cast<char>('0' + low % 10);
      low /= 10;
    } while (low != 0);
    digits.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
  } else {
    const Wide top = w / kPow10Wide[18];
    const std::uint64_t low = static_cast<std::uint64_t>(w - top * kPow10Wide[18]);
    std::uint64_t high = static_cast<std::uint64_t>(top);
    char buf[24];
    char* p = buf + sizeof buf;
    do {
      *--p = static_cast<char>('0' + high % 10);
      high /= 10;
    } while (high != 0);
    digits.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
    AppendPadded(digits, low, 18);
  }
  Format(digits, scale, rounding, resultNegative, out);
  return true;
}

}  // namespace

FastOutcome FastOperate(char op, bool negative, const std::string& a, const std::string& b, std::uint32_t rounding,
                        std::string& out) {
  if (op == '/') {
    // The registers refuse an operand text beyond the limit before dividing.
    if (a.size() > LARGEVALUE_LIMIT || b.size() > LARGEVALUE_LIMIT) return FastOutcome::kNotTaken;
    Operand x, y;
    Split(a, x);
    Split(b, y);
    return Quotient(negative, x, y, rounding, out);
  }
  if (op != '+' && op != '-' && op != '*') return FastOutcome::kNotTaken;
  // An empty operand has no integer cell in the registers; leave such texts to them.
  if (a.empty() || b.empty()) return FastOutcome::kNotTaken;
  if (op == '*' ? a.size() + b.size() > kProductLimit : a.size() > kSumLimit || b.size() > kSumLimit)
    return FastOutcome::kNotTaken;
  // Scratch kept between calls: a short operation allocates only its result text.
  static thread_local Operand x, y;
  static thread_local std::vector<Limb> u, v, p;
  static thread_local std::string digits;
  if (op != '*' && SmallSum(op, negative, a, b, rounding, digits, out)) return FastOutcome::kDone;
  Split(a, x);
  Split(b, y);
  if (op == '*') {
    const std::size_t nx = DigitKernels::LimbsFor(x.digits.size());
    const std::size_t ny = DigitKernels::LimbsFor(y.digits.size());
    ToLimbs(x.digits, 0, u, nx);
    ToLimbs(y.digits, 0, v, ny);
    p.assign(nx + ny, 0);
    DigitKernels::Multiply(u.data(), nx, v.data(), ny, p.data());
    ToDigits(p, digits);
    Format(digits, x.frac + y.frac, rounding, negative, out);
    return FastOutcome::kDone;
  }
  // Sum or difference of the magnitudes on a common scale.
  const std::size_t scale = std::max(x.frac, y.frac);
  const std::size_t count =
      DigitKernels::LimbsFor(std::max(x.digits.size() + scale - x.frac, y.digits.size() + scale - y.frac)) + 1;
  ToLimbs(x.digits, scale - x.frac, u, count);
  ToLimbs(y.digits, scale - y.frac, v, count);
  // "-a+b" is b - a; "a-b" is a - b; "-a-b" is -(a + b), negative even when zero.
  const bool sum = (op == '+') != negative;
  bool resultNegative = false;
  if (sum) {
    AddTo(u, v);
    resultNegative = negative;
  } else {
    std::vector<Limb>& first = negative ? v : u;
    std::vector<Limb>& second = negative ? u : v;
    if (Compare(first, second) < 0) {
      SubtractFrom(second, first);
      std::swap(u, second);
      resultNegative = true;
    } else {
      SubtractFrom(first, second);
      std::swap(u, first);
    }
  }
  ToDigits(u, digits);
  Format(digits, scale, rounding, resultNegative, out);
  return FastOutcome::kDone;
}
