// gmp_eval: a complete evaluator of ziffrant-calc's expressions on GMP, the peer of
// bench/peers for whole calculations. Reads one expression per line from standard input and
// prints every digit of each result, one line each, as `ziffrant-calc --all-digits` prints it:
// "-" when negative, the integer digits ("0" below 1), then "," and the fraction digits, with no
// zero fraction digit at the end.
//
// The expressions: numbers with "," as the decimal separator (a "%" in a number is skipped),
// + - * / ^, brackets of any depth, a "-" at the start of the line or after "(" as a sign, and
// blanks anywhere. Each value is an mpz mantissa and a decimal scale. Every operation is exact
// and its result rounded half away from zero to --rounding fraction digits; a quotient is the
// exact quotient so rounded, a power the exact power rounded once (its exponent is the integer
// part of the right operand). Within a bracket the powers go from the right, then the products
// and quotients from the left, then the sums and differences from the left, and the signs go
// where the calculator puts them:
// - a "-" in front of a bracket's first operand goes into its first operation («-2^2» is -4,
//   a product or quotient takes the sign of its first operand alone, «-5*0» is "-0");
// - a bracket whose value is negative is a negative base right before "^" (the power's sign
//   follows the parity of the exponent), a negative exponent right after "^" (the base becomes
//   its reciprocal, rounded, and the exponent its magnitude), and elsewhere its sign goes to the
//   sign of its term; a bracket whose value reads "-0" carries no sign;
// - -a + b is b - a, -a - b is -(a + b) (negative even when zero), a - b is negative when b > a.
// Operands longer than the capacity's operand limit, products and powers with more integer
// digits than that limit, and division by zero fail the line: its output line is empty and a
// message goes to standard error, as ziffrant-calc does.
//
// The evaluation is a single pass with a stack of open brackets, and within each an operator
// stack that computes every operation as soon as precedence allows, so a sum of any length
// keeps one running value: the memory is the line's text and the values in flight. A running
// sum, difference or product is changed in place (GMP's operations may write over an input).
// A power of a fraction whose exact value would be far longer than its rounded result is
// formed between bounds at the digits the rounding needs, with more digits until both bounds
// round alike, so it still gives the exact power's rounding.
//
// --limit N sets the operand limit apart from the capacity (a test build's tiny one).
//
//     gmp_eval [--rounding N] [--capacity N] [--limit N] < expressions

#include <gmp.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Failure { kNone, kDivisionByZero, kOverflow, kTooLong };

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Precedence(char op) { return op == '^' ? 3 : (op == '*' || op == '/') ? 2 : 1; }
bool IsSum(char op) { return op == '+' || op == '-'; }

// Characters that end a number: the operators and the brackets.
struct EndsNumber {
  bool of[256];
  constexpr EndsNumber() : of() {
    for (const char c : {'+', '-', '*', '/', '^', '(', ')'}) of[static_cast<unsigned char>(c)] = true;
  }
};
constexpr EndsNumber kEndsNumber;

// The value of eight digit characters, the first in the lowest byte.
inline std::uint64_t EightDigits(std::uint64_t w) {
  w = ((w & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
  w = ((w & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// Skips the digits from text[i] on, eight at a time where it can, and keeps the value of the
// first 19 of them in v (digits counts them all).
inline std::size_t DigitRun(const char* text, std::size_t i, std::size_t length, std::uint64_t& v,
                            std::uint32_t& digits) {
  while (i + 8 <= length) {
    std::uint64_t w;
    std::memcpy(&w, text + i, 8);
    const std::uint64_t stop = ((w - 0x3030303030303030ULL) | (w + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
    if (stop != 0) {
      // The run ends inside these eight bytes: its n digits moved to the top of the word, the
      // bytes below them read as leading zeros.
      const unsigned n = static_cast<unsigned>(__builtin_ctzll(stop)) / 8;
      if (n == 0) return i;
      static constexpr std::uint64_t kScale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
      if (digits + n <= 19) v = v * kScale[n] + EightDigits(w << (8 * (8 - n)));
      digits += n;
      return i + n;
    }
    if (digits + 8 <= 19) v = v * 100000000ULL + EightDigits(w);
    digits += 8;
    i += 8;
  }
  for (; i < length; ++i) {
    const unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
    if (d > 9) break;
    if (digits < 19) v = v * 10 + d;
    ++digits;
  }
  return i;
}

// 10^k for k <= 19, in 64 bits.
constexpr unsigned long kTen[20] = {1UL,
                                    10UL,
                                    100UL,
                                    1000UL,
                                    10000UL,
                                    100000UL,
                                    1000000UL,
                                    10000000UL,
                                    100000000UL,
                                    1000000000UL,
                                    10000000000UL,
                                    100000000000UL,
                                    1000000000000UL,
                                    10000000000000UL,
                                    100000000000000UL,
                                    1000000000000000UL,
                                    10000000000000000UL,
                                    100000000000000000UL,
                                    1000000000000000000UL,
                                    10000000000000000000UL};

// A value: mantissa m (any sign ignored, magnitudes only) times 10^-scale, canonical (no zero
// digit at the end of the fraction; a zero has scale 0).
struct Value {
  mpz_t m;
  std::uint64_t scale = 0;
  bool negative = false;
};

// The powers of ten, small ones kept.
class Powers {
public:
  Powers() {
    m_table.resize(kKept);
    for (auto& p : m_table) mpz_init(p.v);
    mpz_set_ui(m_table[0].v, 1);
    m_nFilled = 1;
    mpz_init(m_scratch);
  }
  ~Powers() {
    for (auto& p : m_table) mpz_clear(p.v);
    mpz_clear(m_scratch);
  }
  Powers(const Powers&) = delete;
  Powers& operator=(const Powers&) = delete;
  // 10^k; valid until the next call with k >= kKept.
  mpz_srcptr Of(std::uint64_t k) {
    if (k < kKept) {
      while (m_nFilled <= k) {
        mpz_mul_ui(m_table[m_nFilled].v, m_table[m_nFilled - 1].v, 10);
        ++m_nFilled;
      }
      return m_table[k].v;
    }
    mpz_ui_pow_ui(m_scratch, 10, k);
    return m_scratch;
  }

private:
  static constexpr std::uint64_t kKept = 4096;
  struct Entry {
    mpz_t v;
  };
  std::vector<Entry> m_table;
  std::uint64_t m_nFilled = 0;
  mpz_t m_scratch;
};

class Evaluator {
public:
  Evaluator(std::uint64_t rounding, std::uint64_t limit) : m_nRounding(rounding), m_nLimit(limit) {
    mpz_inits(m_a, m_b, m_t, m_u, m_q, m_r, m_number.m, nullptr);
    m_pool.reserve(64);
  }
  ~Evaluator() {
    for (Value& v : m_pool) mpz_clear(v.m);
    mpz_clears(m_a, m_b, m_t, m_u, m_q, m_r, m_number.m, nullptr);
  }
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // Evaluates one line (blanks already removed); false on failure (the reason in m_failure).
  bool Run(const char* text, std::size_t length, std::string& out);
  Failure m_failure = Failure::kNone;
  // The line was not an expression of the calculator's syntax.
  bool m_bSyntax = false;

private:
  // An operand: a number of the text or a computed value of the pool.
  struct Operand {
    bool isValue = false;
    bool marked = false;   // a negative value that is the base of the "^" after it
    bool pending = false;  // a negative bracket value whose place is decided by the next operator
    bool small = false;    // a number of at most 19 digits, read as it was scanned
    bool comma = false;    // the number has a comma
    std::uint32_t value = 0;
    std::size_t first = 0, end = 0;  // the number's text
    std::uint64_t magnitude = 0;      // a small number's digits
    std::uint32_t digits = 0, fraction = 0;
  };
  struct Frame {
    bool sign = false;  // the sign in front of the bracket's first term
    std::size_t values = 0, ops = 0;  // where its operands and operators start on the stacks
  };
  // An operand resolved for an operation.
  struct Resolved {
    mpz_srcptr m;
    std::uint64_t scale;
    std::uint64_t textLength;  // digits and comma of its text; for a value computed on demand
    bool empty;                // its text has no digit and no comma
    bool isValue;
  };

  std::uint32_t NewValue() {
    if (!m_free.empty()) {
      const std::uint32_t v = m_free.back();
      m_free.pop_back();
      return v;
    }
    m_pool.emplace_back();
    mpz_init(m_pool.back().m);
    return static_cast<std::uint32_t>(m_pool.size() - 1);
  }
  static Operand One() {
    Operand o;
    o.isValue = true;
    o.value = kOne;
    return o;
  }
  void Release(const Operand& x) {
    if (x.isValue && x.value != kOne) m_free.push_back(x.value);
  }

  Resolved Resolve(const Operand& x, mpz_t scratch);
  void Canonicalize(Value& v);
  void RoundMantissa(mpz_t m, std::uint64_t from, std::uint64_t to);
  void Round(Value& v);
  void PowerInIntervals(const Resolved& x, unsigned long n, Value& out);
  // The canonical text length (digits and comma) and integer digits of a value.
  std::uint64_t DigitCount(mpz_srcptr m);
  std::uint64_t TextLength(mpz_srcptr m, std::uint64_t scale) {
    if (mpz_sgn(m) == 0) return 1;
    const std::uint64_t d = DigitCount(m);
    if (scale == 0) return d;
    return (d > scale ? d : scale + 1) + 1;
  }
  // Upper bounds from mpz_sizeinbase (exact or one too many), cheap for any length.
  static std::uint64_t TextLengthBound(mpz_srcptr m, std::uint64_t scale) {
    const std::uint64_t d = mpz_sizeinbase(m, 10);
    return scale == 0 ? d : (d > scale ? d : scale + 1) + 1;
  }
  static std::uint64_t IntegerDigitsBound(mpz_srcptr m, std::uint64_t scale) {
    const std::uint64_t d = mpz_sizeinbase(m, 10);
    return d > scale ? d - scale : 1;
  }
  // The operand's text longer than the limit.
  bool TooLong(const Resolved& r) {
    if (!r.isValue) return r.textLength > m_nLimit;
    // Fewer than 20 digits per 64-bit limb: most values are far below the limit.
    if (mpz_size(r.m) * 20 + r.scale + 2 <= m_nLimit) return false;
    return TextLengthBound(r.m, r.scale) > m_nLimit && TextLength(r.m, r.scale) > m_nLimit;
  }
  std::uint64_t IntegerDigits(mpz_srcptr m, std::uint64_t scale) {
    if (mpz_sgn(m) == 0) return 1;
    const std::uint64_t d = DigitCount(m);
    return d > scale ? d - scale : 1;
  }
  bool Compute(bool negative, const Resolved& a, char op, const Resolved& b, Value& out);
  bool Power(const Resolved& x, const Resolved& e, Value& out);
  bool Operate(bool negative, const Operand& a, char op, const Operand& b, Operand& out);
  bool IsZeroText(const Operand& x) const {
    if (x.isValue) return mpz_sgn(m_pool[x.value].m) == 0;
    return x.end - x.first == 1 && m_text[x.first] == '0';
  }
  bool ResolvePending(Frame& f, char next);
  bool Reduce(Frame& f);
  bool Finish(Frame& f, Operand& result, bool& negative);
  void AppendValue(const Value& v, bool negative, std::string& out);
  bool CanonicalNumber(std::string& out);

  static constexpr std::uint32_t kOne = 0;
  std::uint64_t m_nRounding;
  std::uint64_t m_nLimit;
  const char* m_text = nullptr;
  std::size_t m_nLength = 0;
  std::vector<Value> m_pool;
  std::vector<std::uint32_t> m_free;
  std::vector<Operand> m_values;
  std::vector<char> m_ops;
  std::vector<Frame> m_frames;
  Powers m_pow;
  mpz_t m_a, m_b, m_t, m_u, m_q, m_r;
  Value m_number;  // the number of a line without operators
  std::vector<char> m_digits;
  std::string m_textOut;
};

std::uint64_t Evaluator::DigitCount(mpz_srcptr m) {
  if (mpz_sgn(m) == 0) return 1;
  std::uint64_t d = mpz_sizeinbase(m, 10);  // exact or one too many
  if (d > 1 && mpz_cmpabs(m, m_pow.Of(d - 1)) < 0) --d;
  return d;
}

Evaluator::Resolved Evaluator::Resolve(const Operand& x, mpz_t scratch) {
  if (x.isValue) {
    const Value& v = m_pool[x.value];
    return {v.m, v.scale, 0, false, true};
  }
  // The digits, and commas and other characters skipped; the digits after the first comma are
  // the fraction.
  const char* p = m_text + x.first;
  const std::size_t n = x.end - x.first;
  std::uint64_t digits = 0, fraction = 0;
  bool comma = false;
  if (x.small) {
    std::uint64_t v = x.magnitude;
    fraction = x.fraction;
    while (fraction > 0 && v % 10 == 0) {
      v /= 10;
      --fraction;
    }
    if (v == 0) fraction = 0;
    mpz_set_ui(scratch, v);
    const std::uint64_t length = x.digits + (x.comma ? 1 : 0);
    return {scratch, fraction, length, length == 0, false};
  }
  if (n <= 19) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (IsDigit(c)) {
        v = v * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        if (comma) ++fraction;
      } else if (c == ',') {
        comma = true;
      }
    }
    while (fraction > 0 && v % 10 == 0) {
      v /= 10;
      --fraction;
    }
    if (v == 0) fraction = 0;
    mpz_set_ui(scratch, v);
  } else {
    m_digits.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const char c = p[i];
      if (IsDigit(c)) {
        m_digits.push_back(c);
        ++digits;
        if (comma) ++fraction;
      } else if (c == ',') {
        comma = true;
      }
    }
    // Trailing zeros of the fraction off the text before the conversion.
    std::size_t keep = m_digits.size();
    while (fraction > 0 && keep > 0 && m_digits[keep - 1] == '0') {
      --keep;
      --fraction;
    }
    m_digits.resize(keep);
    m_digits.push_back('\0');
    if (keep == 0) {
      mpz_set_ui(scratch, 0);
    } else {
      mpz_set_str(scratch, m_digits.data(), 10);
    }
    if (mpz_sgn(scratch) == 0) fraction = 0;
  }
  const std::uint64_t length = digits + (comma ? 1 : 0);
  return {scratch, fraction, length, length == 0, false};
}

void Evaluator::Canonicalize(Value& v) {
  if (mpz_sgn(v.m) == 0) {
    v.scale = 0;
    return;
  }
  if (mpz_size(v.m) == 1) {
    // One limb: the zeros counted in 64 bits.
    unsigned long u = mpz_getlimbn(v.m, 0);
    std::uint64_t k = 0;
    while (k < v.scale && u % 10 == 0) {
      u /= 10;
      ++k;
    }
    if (k > 0) {
      mpz_set_ui(v.m, u);
      v.scale -= k;
    }
    return;
  }
  // At most as many zero digits at the end as factors of two; then the largest count of
  // zeros that divides, by bisection.
  if (v.scale == 0 || mpz_odd_p(v.m) || mpz_fdiv_ui(v.m, 10) != 0) return;
  std::uint64_t most = mpz_scan1(v.m, 0);
  if (most > v.scale) most = v.scale;
  if (most == 0) return;
  auto divides = [this, &v](std::uint64_t k) {
    return k <= 19 ? mpz_divisible_ui_p(v.m, kTen[k]) != 0 : mpz_divisible_p(v.m, m_pow.Of(k)) != 0;
  };
  std::uint64_t k = most;
  if (!divides(most)) {
    std::uint64_t lo = 0, hi = most;  // 10^lo divides, 10^hi does not
    while (hi - lo > 1) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      (divides(mid) ? lo : hi) = mid;
    }
    k = lo;
  }
  if (k == 0) return;
  if (k <= 19) {
    mpz_divexact_ui(v.m, v.m, kTen[k]);
  } else {
    mpz_divexact(v.m, v.m, m_pow.Of(k));
  }
  v.scale -= k;
}

void Evaluator::RoundMantissa(mpz_t m, std::uint64_t from, std::uint64_t to) {
  const std::uint64_t k = from - to;
  if (k <= 19) {
    const unsigned long unit = kTen[k];
    const unsigned long rest = mpz_tdiv_q_ui(m, m, unit);
    if (rest >= unit - rest) mpz_add_ui(m, m, 1);
  } else {
    mpz_srcptr unit = m_pow.Of(k);
    mpz_tdiv_qr(m_q, m_r, m, unit);
    mpz_mul_2exp(m_r, m_r, 1);
    if (mpz_cmpabs(m_r, unit) >= 0) mpz_add_ui(m_q, m_q, 1);
    mpz_swap(m, m_q);
  }
}

void Evaluator::Round(Value& v) {
  if (v.scale > m_nRounding) {
    RoundMantissa(v.m, v.scale, m_nRounding);
    v.scale = m_nRounding;
  }
  Canonicalize(v);
}

// x^n of a base with a fraction, whose exact power would be long: bounds below and above at
// `precision` fraction digits (each product cut down and up), with twice the digits until both
// round alike; they enclose the exact power, so that rounding is the exact power's.
void Evaluator::PowerInIntervals(const Resolved& x, unsigned long n, Value& out) {
  std::uint64_t precision = (x.scale > m_nRounding ? x.scale : m_nRounding) + 16;
  mpz_t base, lo, hi, t;
  mpz_inits(base, lo, hi, t, nullptr);
  int top = 0;
  while (top < 63 && (n >> (top + 1)) != 0) ++top;
  for (;;) {
    mpz_mul(base, x.m, m_pow.Of(precision - x.scale));
    mpz_set(lo, base);
    mpz_set(hi, base);
    mpz_srcptr unit = m_pow.Of(precision);
    for (int i = top - 1; i >= 0; --i) {
      mpz_mul(t, lo, lo);
      mpz_fdiv_q(lo, t, unit);
      mpz_mul(t, hi, hi);
      mpz_cdiv_q(hi, t, unit);
      if ((n >> i) & 1) {
        mpz_mul(t, lo, base);
        mpz_fdiv_q(lo, t, unit);
        mpz_mul(t, hi, base);
        mpz_cdiv_q(hi, t, unit);
      }
    }
    RoundMantissa(lo, precision, m_nRounding);
    RoundMantissa(hi, precision, m_nRounding);
    if (mpz_cmp(lo, hi) == 0) break;
    precision *= 2;
  }
  mpz_swap(out.m, lo);
  out.scale = m_nRounding;
  Canonicalize(out);
  mpz_clears(base, lo, hi, t, nullptr);
}

bool Evaluator::Power(const Resolved& x, const Resolved& e, Value& out) {
  // n: the integer part of the exponent.
  mpz_srcptr en = e.m;
  if (e.scale > 0) {
    mpz_tdiv_q(m_u, e.m, m_pow.Of(e.scale));
    en = m_u;
  }
  const bool one = x.scale == 0 && mpz_cmp_ui(x.m, 1) == 0;
  if (mpz_sgn(en) == 0 || one) {
    mpz_set_ui(out.m, 1);
    out.scale = 0;
    return true;
  }
  if (mpz_sgn(x.m) == 0) {
    mpz_set_ui(out.m, 0);
    out.scale = 0;
    return true;
  }
  const std::uint64_t mantissaDigits = mpz_sizeinbase(x.m, 10);
  if (mpz_fits_ulong_p(en)) {
    const unsigned long n = mpz_get_ui(en);
    // A power of at most limit digits: formed exactly at once; x^(n-1) and x together have no
    // more integer digits than x^n's n * (digits of x) bound, so it cannot be refused.
    if (static_cast<double>(n) * static_cast<double>(mantissaDigits) <= static_cast<double>(m_nLimit)) {
      mpz_pow_ui(out.m, x.m, n);
      out.scale = x.scale * n;
      Round(out);
      return true;
    }
  }
  // log10 |x|, from the mantissa's leading bits.
  long exp2 = 0;
  const double mant = mpz_get_d_2exp(&exp2, x.m);
  const double log10x = std::log10(mant) + static_cast<double>(exp2) * std::log10(2.0) - static_cast<double>(x.scale);
  const bool belowOne = DigitCount(x.m) <= x.scale;
  const double nd = mpz_get_d(en);
  if (belowOne) {
    // Below half a unit of the rounding the power rounds to zero (with a margin for the
    // floating-point estimate).
    if (nd * log10x < -static_cast<double>(m_nRounding) - 2) {
      mpz_set_ui(out.m, 0);
      out.scale = 0;
      return true;
    }
  } else {
    // Refused when the integer digits of x^(n-1) and of x together exceed the limit.
    const double estimate = (nd - 1) * log10x + 1 + std::floor(log10x) + 1;
    if (estimate > static_cast<double>(m_nLimit) + 3) {
      m_failure = Failure::kOverflow;
      return false;
    }
  }
  if (!mpz_fits_ulong_p(en)) {
    m_failure = Failure::kTooLong;
    return false;
  }
  const unsigned long n = mpz_get_ui(en);
  // The exact power has n times the mantissa's digits. Where that is far more than the
  // result's integer digits and the rounding need, and the capacity cannot refuse it, the power
  // is formed in bounds at the digits the rounding needs instead.
  const double exactDigits = nd * static_cast<double>(DigitCount(x.m));
  const double resultDigits = std::max(0.0, nd * log10x) + static_cast<double>(std::max(x.scale, m_nRounding)) + 36;
  const bool refusable = !belowOne && (nd - 1) * log10x + std::floor(log10x) + 2 > static_cast<double>(m_nLimit) - 3;
  if (!refusable && exactDigits > 4 * resultDigits) {
    PowerInIntervals(x, n, out);
    return true;
  }
  if (exactDigits > 4e7) {
    m_failure = Failure::kTooLong;
    return false;
  }
  if (!belowOne) {
    mpz_pow_ui(m_t, x.m, n - 1);
    const std::uint64_t s = x.scale * (n - 1);
    if (IntegerDigits(m_t, s) + IntegerDigits(x.m, x.scale) > m_nLimit) {
      m_failure = Failure::kOverflow;
      return false;
    }
    mpz_mul(out.m, m_t, x.m);
  } else {
    mpz_pow_ui(out.m, x.m, n);
  }
  out.scale = x.scale * n;
  Round(out);
  return true;
}

bool Evaluator::Compute(bool negative, const Resolved& a, char op, const Resolved& b, Value& out) {
  if (TooLong(a) || TooLong(b)) {
    m_failure = Failure::kOverflow;
    return false;
  }
  bool resultNegative = negative;
  if (op == '+' || op == '-') {
    // Both on the larger scale.
    const std::uint64_t s = a.scale > b.scale ? a.scale : b.scale;
    mpz_srcptr x = a.m, y = b.m;
    if (a.scale < s) {
      mpz_mul(m_t, a.m, m_pow.Of(s - a.scale));
      x = m_t;
    } else if (b.scale < s) {
      mpz_mul(m_t, b.m, m_pow.Of(s - b.scale));
      y = m_t;
    }
    // |a| against |b|; an empty text is below every other.
    auto compareEqual = [&](const Resolved& p, const Resolved& q) { return p.empty == q.empty ? 0 : (p.empty ? -1 : 1); };
    if ((op == '+') != negative) {
      // a + b, or -(a + b) for -a - b (negative even when zero).
      mpz_add(out.m, x, y);
    } else {
      // a - b (op "-"), or b - a for -a + b.
      const Resolved& first = negative ? b : a;
      const Resolved& second = negative ? a : b;
      mpz_srcptr f = negative ? y : x;
      mpz_srcptr g = negative ? x : y;
      const int c = mpz_cmp(f, g);
      const int order = c != 0 ? c : compareEqual(first, second);
      if (order < 0) {
        mpz_sub(out.m, g, f);
        resultNegative = true;
      } else {
        mpz_sub(out.m, f, g);
        resultNegative = false;
      }
    }
    out.scale = s;
  } else if (op == '*') {
    auto bound = [](const Resolved& r) { return r.empty ? 0 : IntegerDigitsBound(r.m, r.scale); };
    auto integerDigits = [this](const Resolved& r) { return r.empty ? 0 : IntegerDigits(r.m, r.scale); };
    // Fewer than 20 digits per 64-bit limb: most products are far below the limit.
    const bool far = (mpz_size(a.m) + mpz_size(b.m)) * 20 + 2 <= m_nLimit;
    if (!far && bound(a) + bound(b) > m_nLimit && integerDigits(a) + integerDigits(b) > m_nLimit) {
      m_failure = Failure::kOverflow;
      return false;
    }
    mpz_mul(out.m, a.m, b.m);
    out.scale = a.scale + b.scale;
  } else if (op == '/') {
    if (mpz_sgn(b.m) == 0) {
      m_failure = Failure::kDivisionByZero;
      return false;
    }
    // a / b = A 10^(sb + r - sa) / B to r fraction digits, rounded half away from zero.
    const std::uint64_t r = m_nRounding;
    mpz_srcptr num = a.m, den = b.m;
    if (b.scale + r >= a.scale) {
      const std::uint64_t k = b.scale + r - a.scale;
      if (k > 0) {
        mpz_mul(m_t, a.m, m_pow.Of(k));
        num = m_t;
      }
    } else {
      mpz_mul(m_u, b.m, m_pow.Of(a.scale - b.scale - r));
      den = m_u;
    }
    mpz_tdiv_qr(out.m, m_r, num, den);
    mpz_mul_2exp(m_r, m_r, 1);
    if (mpz_cmpabs(m_r, den) >= 0) mpz_add_ui(out.m, out.m, 1);
    out.scale = r;
    Canonicalize(out);
    if (IntegerDigitsBound(out.m, out.scale) > m_nLimit && IntegerDigits(out.m, out.scale) > m_nLimit) {
      m_failure = Failure::kOverflow;
      return false;
    }
    out.negative = resultNegative;
    return true;
  } else {
    if (!Power(a, b, out)) return false;
    out.negative = resultNegative;
    return true;
  }
  Round(out);
  out.negative = resultNegative;
  return true;
}

bool Evaluator::Operate(bool negative, const Operand& a, char op, const Operand& b, Operand& out) {
  // A sum, difference or product changes a computed first operand in place (GMP's operations
  // may write over an input), so a running sum costs what its short operand costs; otherwise
  // the result gets a place of its own, taken first: a new one may move the pool, and the
  // operands point into it.
  const bool inPlace = a.isValue && a.value != kOne && op != '/' && op != '^';
  const std::uint32_t v = inPlace ? a.value : NewValue();
  const Resolved x = Resolve(a, m_a);
  const Resolved y = Resolve(b, m_b);
  if (!Compute(negative, x, op, y, m_pool[v])) {
    if (!inPlace) m_free.push_back(v);
    return false;
  }
  if (!inPlace) Release(a);
  Release(b);
  out = Operand();
  out.isValue = true;
  out.value = v;
  return true;
}

// The operand on top of the bracket's stack, if it is a negative bracket value, goes where its
// sign belongs, now that the operator after it (or the bracket's end, 0) is known.
bool Evaluator::ResolvePending(Frame& f, char next) {
  Operand& x = m_values.back();
  if (!x.pending) return true;
  x.pending = false;
  if (next == '^') {
    x.marked = true;
    return true;
  }
  if (m_ops.size() > f.ops && m_ops.back() == '^') {
    // A negative exponent: the base becomes its reciprocal, the exponent its magnitude.
    Operand& base = m_values[m_values.size() - 2];
    Operand reciprocal;
    if (!Operate(false, One(), '/', base, reciprocal)) return false;
    Value& r = m_pool[reciprocal.value];
    r.negative = false;
    reciprocal.marked = base.marked && mpz_sgn(r.m) != 0;
    base = reciprocal;
    return true;
  }
  // Its sign goes to its term: the sum operator in front of the term, or the bracket's sign.
  if (m_ops.size() > f.ops && IsSum(m_ops[f.ops])) {
    char& op = m_ops[f.ops];
    op = op == '+' ? '-' : '+';
  } else {
    f.sign = !f.sign;
  }
  return true;
}

bool Evaluator::Reduce(Frame& f) {
  const char op = m_ops.back();
  m_ops.pop_back();
  const Operand b = m_values.back();
  m_values.pop_back();
  Operand a = m_values.back();
  m_values.pop_back();
  Operand r;
  const bool inFirstTerm = !(m_ops.size() > f.ops && IsSum(m_ops[f.ops]));
  if (op == '^') {
    const bool firstOperand = m_ops.size() == f.ops;
    const bool withSign = firstOperand && f.sign;
    bool negative = withSign;
    if (a.marked) {
      // A negative base: the power's sign follows the parity of the exponent's integer part.
      const Resolved e = Resolve(b, m_b);
      bool odd;
      if (e.scale == 0) {
        odd = mpz_odd_p(e.m);
      } else {
        mpz_tdiv_q(m_u, e.m, m_pow.Of(e.scale));
        odd = mpz_odd_p(m_u);
      }
      negative = negative != odd;
    }
    if (withSign) f.sign = false;
    if (!Operate(negative, a, '^', b, r)) return false;
    Value& v = m_pool[r.value];
    const bool resultNegative = v.negative;
    v.negative = false;
    m_values.push_back(r);
    if (!resultNegative) return true;
    if (firstOperand) {
      f.sign = true;
    } else if (mpz_sgn(v.m) == 0) {
      // A zero carries no sign into the expression.
    } else if (IsSum(m_ops.back())) {
      char& before = m_ops.back();
      before = before == '+' ? '-' : '+';
    } else if (m_ops.back() != '^') {
      // The sign of a factor goes to the start of its term.
      if (inFirstTerm) {
        f.sign = !f.sign;
      } else {
        char& start = m_ops[f.ops];
        start = start == '+' ? '-' : '+';
      }
    } else {
      // The power is a negative exponent of the power to its left: that base becomes its
      // reciprocal.
      Operand& base = m_values[m_values.size() - 2];
      Operand reciprocal;
      if (!Operate(false, One(), '/', base, reciprocal)) return false;
      m_pool[reciprocal.value].negative = false;
      reciprocal.marked = base.marked;
      base = reciprocal;
    }
    return true;
  }
  if (op == '*' || op == '/') {
    // Only the bracket's first operand has the sign; the sign stays with the term.
    const bool negative = inFirstTerm && f.sign;
    if (!Operate(negative, a, op, b, r)) return false;
    m_pool[r.value].negative = false;
    m_values.push_back(r);
    return true;
  }
  if (!Operate(f.sign, a, op, b, r)) return false;
  Value& v = m_pool[r.value];
  f.sign = v.negative;
  v.negative = false;
  m_values.push_back(r);
  return true;
}

bool Evaluator::Finish(Frame& f, Operand& result, bool& negative) {
  if (m_values.size() <= f.values) {
    m_bSyntax = true;
    return false;
  }
  if (!ResolvePending(f, 0)) return false;
  while (m_ops.size() > f.ops) {
    if (m_values.size() < f.values + 2) {
      m_bSyntax = true;
      return false;
    }
    if (!Reduce(f)) return false;
  }
  if (m_values.size() != f.values + 1) {
    m_bSyntax = true;
    return false;
  }
  result = m_values.back();
  m_values.pop_back();
  result.marked = false;
  negative = f.sign;
  return true;
}

void Evaluator::AppendValue(const Value& v, bool negative, std::string& out) {
  if (negative) out.push_back('-');
  const std::size_t size = mpz_sizeinbase(v.m, 10) + 2;
  if (m_digits.size() < size) m_digits.resize(size);
  mpz_get_str(m_digits.data(), 10, v.m);
  const std::size_t n = std::strlen(m_digits.data());
  if (v.scale == 0) {
    out.append(m_digits.data(), n);
  } else if (n <= v.scale) {
    out.append("0,");
    out.append(v.scale - n, '0');
    out.append(m_digits.data(), n);
  } else {
    out.append(m_digits.data(), n - v.scale);
    out.push_back(',');
    out.append(m_digits.data() + (n - v.scale), v.scale);
  }
}

// A line with no binary operator: the number with its signs counted.
bool Evaluator::CanonicalNumber(std::string& out) {
  int minus = 0;
  std::uint64_t length = 0;
  bool comma = false;
  std::size_t first = m_nLength, end = 0;
  for (std::size_t i = 0; i < m_nLength; ++i) {
    const char c = m_text[i];
    if (c == '-') {
      ++minus;
    } else if (IsDigit(c) || c == ',') {
      if (IsDigit(c) || !comma) ++length;
      if (c == ',') comma = true;
      if (first == m_nLength) first = i;
      end = i + 1;
    }
  }
  if (length > m_nLimit) {
    m_failure = Failure::kOverflow;
    return false;
  }
  Operand x;
  if (first < end) {
    x.first = first;
    x.end = end;
  } else {
    x.first = x.end = 0;
  }
  const Resolved r = Resolve(x, m_number.m);
  m_number.scale = r.scale;
  AppendValue(m_number, minus % 2 == 1 && mpz_sgn(m_number.m) != 0, out);
  return true;
}

bool Evaluator::Run(const char* text, std::size_t length, std::string& out) {
  m_text = text;
  m_nLength = length;
  m_failure = Failure::kNone;
  m_bSyntax = false;
  if (m_pool.empty()) {
    m_pool.emplace_back();
    mpz_init_set_ui(m_pool[kOne].m, 1);
  }
  // Values of a line that failed go back to the pool.
  m_free.clear();
  for (std::uint32_t i = static_cast<std::uint32_t>(m_pool.size()); i-- > 1;) m_free.push_back(i);
  m_values.clear();
  m_ops.clear();
  m_frames.clear();

  std::uint64_t binary = 0;
  std::size_t i = 0;
  auto open = [&]() {
    Frame f;
    f.values = m_values.size();
    f.ops = m_ops.size();
    if (i < length && text[i] == '-') {
      f.sign = true;
      ++i;
    }
    m_frames.push_back(f);
  };
  open();
  // What the last token was: an operand (a number or a closed bracket) or not.
  bool afterOperand = false;
  while (i < length) {
    const char c = text[i];
    if (c == '(') {
      if (afterOperand) {
        m_bSyntax = true;
        return false;
      }
      ++i;
      open();
      afterOperand = false;
    } else if (c == ')') {
      if (m_frames.size() < 2 || !afterOperand) {
        m_bSyntax = true;
        return false;
      }
      Operand value;
      bool negative = false;
      if (!Finish(m_frames.back(), value, negative)) return false;
      m_frames.pop_back();
      // A value that reads "-0" carries no sign.
      value.pending = negative && !IsZeroText(value);
      m_values.push_back(value);
      ++i;
      afterOperand = true;
    } else if (IsOperator(c)) {
      if (!afterOperand) {
        m_bSyntax = true;
        return false;
      }
      Frame& f = m_frames.back();
      if (!ResolvePending(f, c)) return false;
      const int p = Precedence(c);
      while (m_ops.size() > f.ops) {
        const int q = Precedence(m_ops.back());
        if (q < p || (q == p && c == '^')) break;
        if (!Reduce(f)) return false;
      }
      m_ops.push_back(c);
      ++binary;
      ++i;
      afterOperand = false;
    } else {
      if (afterOperand) {
        m_bSyntax = true;
        return false;
      }
      // The number's end, and for a short one its digits as they pass.
      Operand x;
      x.first = i;
      std::uint64_t v = 0;
      std::uint32_t digits = 0, fraction = 0;
      bool comma = false;
      // The usual number: digits, a comma and digits.
      i = DigitRun(text, i, length, v, digits);
      if (i < length && text[i] == ',') {
        comma = true;
        const std::uint32_t whole = digits;
        i = DigitRun(text, i + 1, length, v, digits);
        fraction = digits - whole;
      }
      // Anything else up to the number's end: "%" skipped, a second comma dropped.
      for (; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned d = c - static_cast<unsigned>('0');
        if (d <= 9) {
          v = v * 10 + d;
          ++digits;
          fraction += comma;
        } else if (c == ',') {
          comma = true;
        } else if (kEndsNumber.of[c]) {
          break;
        }
      }
      x.end = i;
      if (digits <= 19) {
        x.small = true;
        x.magnitude = v;
        x.digits = digits;
        x.fraction = fraction;
        x.comma = comma;
      }
      m_values.push_back(x);
      afterOperand = true;
    }
  }
  if (m_frames.size() != 1 || !afterOperand) {
    m_bSyntax = true;
    return false;
  }
  if (binary == 0) return CanonicalNumber(out);
  Operand value;
  bool negative = false;
  if (!Finish(m_frames.back(), value, negative)) return false;
  if (value.isValue) {
    AppendValue(m_pool[value.value], negative, out);
  } else {
    if (negative) out.push_back('-');
    out.append(text + value.first, value.end - value.first);
  }
  return true;
}

const char* MessageOf(Failure f) {
  switch (f) {
    case Failure::kDivisionByZero:
      return "division by zero";
    case Failure::kOverflow:
      return "overflow";
    case Failure::kTooLong:
      return "power too long to form exactly";
    default:
      return "not an expression";
  }
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Standard output in large pieces.
bool WriteAll(const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

bool ParseNumber(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t rounding = 50, capacity = 10000, limit = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounding") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], rounding)) {
      ++i;
    } else if (std::strcmp(argv[i], "--capacity") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], capacity) &&
               capacity > 100) {
      ++i;
    } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], limit) && limit > 0) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: gmp_eval [--rounding N] [--capacity N] [--limit N] < expressions\n");
      return 2;
    }
  }
  Evaluator evaluator(rounding, limit != 0 ? limit : capacity - 100);
  // The input in one growing buffer (realloc moves large blocks by remapping, not copying);
  // each line is evaluated when its end has arrived.
  std::size_t capacityBytes = 1 << 20, filled = 0, start = 0, searched = 0;
  char* buffer = static_cast<char*>(std::malloc(capacityBytes));
  if (buffer == nullptr) return 1;
  std::string output, line;
  bool ok = true, end = false;
  long number = 0;
  while (!end || start < filled) {
    char* newline = static_cast<char*>(std::memchr(buffer + searched, '\n', filled - searched));
    if (newline == nullptr && !end) {
      // Keep the unfinished line at the front, then read more.
      if (start > 0) {
        std::memmove(buffer, buffer + start, filled - start);
        filled -= start;
        start = 0;
      }
      searched = filled;
      if (capacityBytes - filled < (1 << 16)) {
        capacityBytes *= 2;
        char* grown = static_cast<char*>(std::realloc(buffer, capacityBytes));
        if (grown == nullptr) {
          std::fprintf(stderr, "gmp_eval: out of memory\n");
          return 1;
        }
        buffer = grown;
      }
      const ssize_t n = read(STDIN_FILENO, buffer + filled, capacityBytes - filled);
      if (n > 0) {
        filled += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        end = true;
      }
      continue;
    }
    const std::size_t stop = newline != nullptr ? static_cast<std::size_t>(newline - buffer) : filled;
    const char* p = buffer + start;
    std::size_t n = stop - start;
    start = searched = newline != nullptr ? stop + 1 : filled;
    while (n > 0 && IsWhite(*p)) {
      ++p;
      --n;
    }
    while (n > 0 && IsWhite(p[n - 1])) --n;
    if (n == 0) continue;
    ++number;
    if (std::memchr(p, ' ', n) != nullptr) {
      line.clear();
      for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ') line.push_back(p[i]);
      p = line.data();
      n = line.size();
    }
    const std::size_t mark = output.size();
    if (!evaluator.Run(p, n, output)) {
      output.resize(mark);
      std::fprintf(stderr, "gmp_eval: %ld: %s\n", number,
                   evaluator.m_bSyntax ? "not an expression" : MessageOf(evaluator.m_failure));
      ok = false;
    }
    output.push_back('\n');
    if (output.size() >= (1 << 16)) {
      if (!WriteAll(output)) return 1;
      output.clear();
    }
  }
  std::free(buffer);
  if (!WriteAll(output)) return 1;
  return ok ? 0 : 1;
}
