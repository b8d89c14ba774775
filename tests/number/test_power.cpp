// test_power: the power of the calculation (Power::Raise) against GMP.
//
// Two oracles, both on GMP, neither sharing code with the power:
// - exact: X^n as a whole number (x = X / 10^s), then rounded half away from zero, and the
//   capacity rule on X^(n-1) itself; for every power whose digits GMP can hold;
// - bounded: the plain binary power on GMP binary fractions, both ends rounded outwards at P
//   bits, P doubled until both ends give the same rounding and the same capacity answer; for
//   exponents of any size (around 2^32, 2^33, 2^63 and of thousands of digits).
// Random cases draw from a fixed seed, printed at the start; ZIFFRANT_SEED changes it. Each power
// runs on an allocation budget, so one that never ends fails its case.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "number/LargeValue.h"
#include "number/Power.h"

// Allocations through operator new count down while a budget is armed (-1: none); at 0 the
// next one throws std::bad_alloc.
namespace {
thread_local long t_allocationsLeft = -1;

void* Allocate(std::size_t size) {
  if (t_allocationsLeft == 0) throw std::bad_alloc();
  if (t_allocationsLeft > 0) --t_allocationsLeft;
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::uint64_t kLimit = 9900;  // the limit of the default capacity
constexpr std::uint64_t kTinyLimit = 40;

std::uint64_t Seed() {
  const char* env = std::getenv("ZIFFRANT_SEED");
  return env != nullptr ? std::strtoull(env, nullptr, 10) : 20261219;
}

LargeValue Value(const std::string& text) {
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  return v;
}

// The allocations a power may make. Every power here ends after far fewer; a power that keeps
// refining an enclosure it can never decide runs out of them and throws, so such a loop fails the
// case instead of running until the test program is stopped.
constexpr long kAllocationBudget = 200000;

// What the power gives: its canonical text, "refused", or "no end within the allocation budget".
std::string Raised(const std::string& base, const std::string& exponent, std::uint64_t fraction, std::uint64_t limit) {
  const LargeValue x = Value(base), e = Value(exponent);
  LargeValue out;
  bool raised = false;
  t_allocationsLeft = kAllocationBudget;
  try {
    raised = Power::Raise(x, e, fraction, limit, out);
  } catch (const std::bad_alloc&) {
    t_allocationsLeft = -1;
    return "no end within the allocation budget";
  }
  t_allocationsLeft = -1;
  if (!raised) return "refused";
  std::string text;
  LargeValue::AppendText(out, text);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The oracles.

// A base as GMP sees it: x = X / 10^s with X not a multiple of 10 unless s = 0.
struct CRationalBase {
  mpz_class X;
  unsigned long s = 0;
};

CRationalBase BaseOf(const std::string& text) {
  CRationalBase b;
  std::string digits;
  bool comma = false;
  for (char c : text) {
    if (c == ',') {
      comma = true;
    } else {
      digits += c;
      if (comma) ++b.s;
    }
  }
  b.X = mpz_class(digits, 10);
  while (b.s > 0 && b.X % 10 == 0 && b.X != 0) {
    b.X /= 10;
    --b.s;
  }
  if (b.X == 0) b.s = 0;
  return b;
}

mpz_class PowerOfTen(unsigned long k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, k);
  return p;
}

// Decimal digits of v > 0, exactly (mpz_sizeinbase may count one more).
unsigned long DigitsOf(const mpz_class& v) {
  unsigned long k = mpz_sizeinbase(v.get_mpz_t(), 10);
  if (k > 1 && v < PowerOfTen(k - 1)) --k;
  return k;
}

// Integer digits of v / 10^scale, "0" counting as one.
unsigned long IntegerDigitsOf(const mpz_class& v, unsigned long scale) {
  if (v == 0) return 1;
  const unsigned long digits = DigitsOf(v);
  return digits > scale ? digits - scale : 1;
}

// The canonical text of q / 10^scale.
std::string TextOf(const mpz_class& q, unsigned long scale) {
  std::string digits = q.get_str();
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "," + fraction;
  return text;
}

// v / 10^scale rounded half away from zero to `fraction` digits, as a text.
std::string RoundedText(const mpz_class& v, unsigned long scale, unsigned long fraction) {
  if (scale <= fraction) return TextOf(v, scale);
  const mpz_class unit = PowerOfTen(scale - fraction);
  mpz_class q = v / unit;
  const mpz_class r = v - q * unit;
  if (2 * r >= unit) ++q;
  return TextOf(q, fraction);
}

bool IsOne(const CRationalBase& b) { return b.s == 0 && b.X == 1; }

// The exact oracle; n small enough for X^n to be held.
std::string ExactOracle(const std::string& baseText, unsigned long n, unsigned long fraction, std::uint64_t limit) {
  const CRationalBase b = BaseOf(baseText);
  if (n == 0 || IsOne(b)) return "1";
  if (b.X == 0) return "0";
  mpz_class m;
  mpz_pow_ui(m.get_mpz_t(), b.X.get_mpz_t(), n - 1);
  if (IntegerDigitsOf(m, (n - 1) * b.s) + IntegerDigitsOf(b.X, b.s) > limit) return "refused";
  return RoundedText(m * b.X, n * b.s, fraction);
}

// A positive number between lo * 2^e and hi * 2^e.
struct CBinaryBounds {
  mpz_class lo, hi;
  long e = 0;
};

void Cut(CBinaryBounds& v, unsigned long bits) {
  const unsigned long have = mpz_sizeinbase(v.hi.get_mpz_t(), 2);
  if (have <= bits) return;
  const unsigned long drop = have - bits;
  mpz_fdiv_q_2exp(v.lo.get_mpz_t(), v.lo.get_mpz_t(), drop);
  mpz_cdiv_q_2exp(v.hi.get_mpz_t(), v.hi.get_mpz_t(), drop);
  v.e += static_cast<long>(drop);
}

CBinaryBounds Times(const CBinaryBounds& a, const CBinaryBounds& b, unsigned long bits) {
  CBinaryBounds r{a.lo * b.lo, a.hi * b.hi, a.e + b.e};
  Cut(r, bits);
  return r;
}

// floor(M * 2^e * 10^fraction + 1/2): the rounding half away from zero at `fraction` digits.
mpz_class RoundEnd(const mpz_class& M, long e, unsigned long fraction) {
  mpz_class v = M * PowerOfTen(fraction);
  if (e >= 0) return v << static_cast<unsigned long>(e);
  v = 2 * v + (mpz_class(1) << static_cast<unsigned long>(-e));
  mpz_fdiv_q_2exp(v.get_mpz_t(), v.get_mpz_t(), static_cast<unsigned long>(-e) + 1);
  return v;
}

unsigned long IntegerDigitsOfBinary(const mpz_class& M, long e) {
  mpz_class v = M;
  if (e >= 0) {
    v <<= static_cast<unsigned long>(e);
  } else {
    mpz_fdiv_q_2exp(v.get_mpz_t(), v.get_mpz_t(), static_cast<unsigned long>(-e));
  }
  return v == 0 ? 1 : DigitsOf(v);
}

// a / b with `bits` bits, rounded outwards.
CBinaryBounds Over(const CBinaryBounds& a, const CBinaryBounds& b, unsigned long bits) {
  CBinaryBounds r;
  const mpz_class lo = a.lo << bits, hi = a.hi << bits;
  mpz_fdiv_q(r.lo.get_mpz_t(), lo.get_mpz_t(), b.hi.get_mpz_t());
  mpz_cdiv_q(r.hi.get_mpz_t(), hi.get_mpz_t(), b.lo.get_mpz_t());
  r.e = a.e - b.e - static_cast<long>(bits);
  return r;
}

// About |log2 x^n|, from doubles, for the first working precision (the loop corrects it).
double Log2OfPower(const CRationalBase& b, const mpz_class& n, bool above) {
  long exp = 0;
  const double nMantissa = mpz_get_d_2exp(&exp, n.get_mpz_t());
  const double log2N = std::log2(nMantissa) + static_cast<double>(exp);
  const mpz_class d = above ? mpz_class(b.X - PowerOfTen(b.s)) : mpz_class(PowerOfTen(b.s) - b.X);
  const double dMantissa = mpz_get_d_2exp(&exp, d.get_mpz_t());
  const double log2D = std::log2(dMantissa) + static_cast<double>(exp) - 3.3219280948873623 * static_cast<double>(b.s);
  double log2Log2X;  // log2 |log2 x|
  if (log2D < -20) {
    log2Log2X = log2D + 0.5287663729448977;  // |log2 x| = |ln x| / ln 2, |ln x| about d
  } else {
    const double xMantissa = mpz_get_d_2exp(&exp, b.X.get_mpz_t());
    log2Log2X = std::log2(std::fabs(std::log2(xMantissa) + static_cast<double>(exp) - 3.3219280948873623 * static_cast<double>(b.s)));
  }
  return std::exp2(std::min(log2N + log2Log2X, 40.0));
}

// The bounded oracle: x^n by plain binary powering on bounds of P bits; x^(n-1) = x^n / x for
// the capacity rule.
std::string BoundedOracle(const std::string& baseText, const mpz_class& n, unsigned long fraction, std::uint64_t limit) {
  const CRationalBase b = BaseOf(baseText);
  if (n == 0 || IsOne(b)) return "1";
  if (b.X == 0) return "0";
  const unsigned long nBits = mpz_sizeinbase(n.get_mpz_t(), 2);
  const unsigned long baseIntegerDigits = IntegerDigitsOf(b.X, b.s);
  const bool above = b.X > PowerOfTen(b.s);
  // Bits that decide the rounding: those of the integer part above 1, the fraction's less the
  // leading zeros below 1, and the bits of n that squaring loses.
  const double size = Log2OfPower(b, n, above);
  const double fractionBits = 3.33 * static_cast<double>(fraction);
  const double capacityBits = 3.33 * static_cast<double>(limit + baseIntegerDigits + 2);
  const double wanted = above ? std::min(size, capacityBits) + fractionBits : std::max(0.0, fractionBits - size);
  for (unsigned long bits = 64 + nBits + static_cast<unsigned long>(std::min(wanted, 1e7));; bits *= 2) {
    if (bits > 4000000) return "oracle undecided";
    CBinaryBounds x;
    const mpz_class scaled = b.X << bits;
    const mpz_class den = PowerOfTen(b.s);
    mpz_fdiv_q(x.lo.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
    mpz_cdiv_q(x.hi.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
    x.e = -static_cast<long>(bits);
    CBinaryBounds y = x;
    for (unsigned long i = nBits - 1; i-- > 0;) {
      y = Times(y, y, bits);
      if (mpz_tstbit(n.get_mpz_t(), i)) y = Times(y, x, bits);
      // Partial powers of a base above 1 only grow: x^(n-1) past the limit is a refusal. Those
      // of a base below 1 only shrink: below 2^-(4 fraction + 4) the power rounds to 0.
      if (above && IntegerDigitsOfBinary(y.lo, y.e) > limit + baseIntegerDigits) return "refused";
      if (!above && static_cast<long>(mpz_sizeinbase(y.hi.get_mpz_t(), 2)) + y.e < -4 * static_cast<long>(fraction) - 4)
        return "0";
    }
    const CBinaryBounds last = Over(y, x, bits);  // x^(n-1)
    const unsigned long intLo = IntegerDigitsOfBinary(last.lo, last.e), intHi = IntegerDigitsOfBinary(last.hi, last.e);
    if (intLo + baseIntegerDigits > limit) return "refused";
    if (intHi + baseIntegerDigits > limit) continue;
    const mpz_class lo = RoundEnd(y.lo, y.e, fraction), hi = RoundEnd(y.hi, y.e, fraction);
    if (lo == hi) return TextOf(lo, fraction);
  }
}

// ---------------------------------------------------------------------------------------------
// Cases.

struct CCase {
  std::string base, exponent;
  std::uint64_t fraction;
  std::uint64_t limit;
};

std::string Describe(const CCase& c) {
  const std::string base = c.base.size() > 60 ? c.base.substr(0, 30) + "...(" + std::to_string(c.base.size()) + " chars)" : c.base;
  const std::string exponent = c.exponent.size() > 60 ? "(" + std::to_string(c.exponent.size()) + "-digit exponent)" : c.exponent;
  return base + "^" + exponent + " at rounding " + std::to_string(c.fraction) + ", limit " + std::to_string(c.limit) +
         " (ZIFFRANT_SEED=" + std::to_string(Seed()) + ")";
}

// The integer part of the exponent text.
mpz_class ExponentOf(const std::string& text) {
  const std::string whole = text.substr(0, text.find(','));
  return mpz_class(whole.empty() ? "0" : whole, 10);
}

// The exact oracle where X^n stays below about a million digits, else the bounded one.
std::string Oracle(const CCase& c) {
  const mpz_class n = ExponentOf(c.exponent);
  const CRationalBase b = BaseOf(c.base);
  const double digits = mpz_sizeinbase(b.X.get_mpz_t(), 10) * n.get_d();
  if (n.fits_ulong_p() && digits < 1e6) return ExactOracle(c.base, n.get_ui(), c.fraction, c.limit);
  return BoundedOracle(c.base, n, c.fraction, c.limit);
}

void ExpectAsOracle(const CCase& c) {
  EXPECT_EQ(Raised(c.base, c.exponent, c.fraction, c.limit), Oracle(c)) << Describe(c);
}

std::string Zeros(std::size_t count) { return std::string(count, '0'); }
std::string Nines(std::size_t count) { return std::string(count, '9'); }

std::string PowerOfTwoText(unsigned long k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 2, k);
  return p.get_str();
}

// A random digit string of `count` digits, the first not zero.
std::string RandomDigits(std::mt19937_64& rng, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
  if (count > 0 && s[0] == '0') s[0] = static_cast<char>('1' + rng() % 9);
  return s;
}

// 1 + k 10^-j or 1 - k 10^-j with a k of `kDigits` digits.
std::string NearOne(std::mt19937_64& rng, bool above, std::size_t j, std::size_t kDigits) {
  mpz_class k(RandomDigits(rng, kDigits), 10);
  if (k % 10 == 0) ++k;
  const mpz_class v = above ? mpz_class(PowerOfTen(j) + k) : mpz_class(PowerOfTen(j) - k);
  return TextOf(v, j);
}

TEST(Power, SeedIsPrinted) { std::printf("[ seed     ] ZIFFRANT_SEED=%llu\n", static_cast<unsigned long long>(Seed())); }

// The rules as written, checked by hand: exponent 0, bases 0 and 1, the exponent's fraction and
// sign ignored, the capacity of the last multiplication.
TEST(Power, Rules) {
  const struct {
    const char* base;
    const char* exponent;
    std::uint64_t fraction;
    const char* expected;
  } cases[] = {
      {"2", "10", 50, "1024"},         {"3", "5", 50, "243"},        {"10", "3", 50, "1000"},
      {"1,5", "3", 50, "3,375"},       {"0,5", "3", 50, "0,125"},    {"0", "0", 50, "1"},
      {"123,45", "0", 50, "1"},        {"0", "5", 50, "0"},          {"1", "123456789012345678901234567890", 50, "1"},
      {"2", "3,9", 50, "8"},           {"9", "0,5", 50, "1"},        {"0,5", "3", 2, "0,13"},
      {"0,5", "10", 3, "0,001"},       {"0,5", "11", 3, "0"},        {"1,05", "30", 2, "4,32"},
      {"1,5", "17", 50, "985,26125335693359375"},                    {"0,999", "1", 2, "1"},
      {"2", "32885", 50, "refused"},   {"2", "32886", 50, "refused"}, {"2", "4294967297", 50, "refused"},
      {"0,5", "4294967297", 1000, "0"}, {"1,00000000001", "4294967297", 5, "1,04389"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Raised(c.base, c.exponent, c.fraction, kLimit), c.expected) << c.base << "^" << c.exponent;
  // 2^32884 is exact with 9900 digits; the last multiplication holds 9899 + 1.
  EXPECT_EQ(Raised("2", "32884", 50, kLimit), PowerOfTwoText(32884));
}

// Short random powers (the exact oracle): bases of up to 30 digits with and without fractions,
// below and above 1, exponents up to 400, roundings 1 to 1000, the default and a tiny limit.
TEST(Power, RandomShortPowers) {
  std::mt19937_64 rng(Seed());
  const std::uint64_t roundings[] = {1, 2, 3, 7, 50, 99, 500, 999, 1000};
  for (int i = 0; i < 3000; ++i) {
    const std::size_t digits = 1 + rng() % 30;
    std::string base = RandomDigits(rng, digits);
    const std::size_t scale = rng() % (digits + 4);
    if (scale >= digits) base.insert(0, scale - digits + 1, '0');
    if (scale > 0) base.insert(base.size() - scale, ",");
    const std::uint64_t n = rng() % 4 == 0 ? rng() % 400 : rng() % 40;
    const CCase c{base, std::to_string(n), roundings[rng() % std::size(roundings)], rng() % 3 == 0 ? kTinyLimit : kLimit};
    ExpectAsOracle(c);
  }
}

// Bases near 1 from both sides (fractions of up to 80 digits) with exponents that keep the result
// within the capacity or near 0, and long random bases to small exponents.
TEST(Power, NearOneAndLongBases) {
  std::mt19937_64 rng(Seed() + 1);
  for (int i = 0; i < 300; ++i) {
    const bool above = rng() % 2 == 0;
    const std::size_t j = 1 + rng() % 80;
    const std::string base = NearOne(rng, above, j, 1 + rng() % std::min<std::size_t>(j, 12));
    // n about 10^(j - a few), so n |ln x| spans results from near 1 to past the capacity.
    const std::size_t nDigits = j > 3 ? j - 3 + rng() % 7 : 1 + rng() % 3;
    const std::string n = RandomDigits(rng, nDigits);
    const std::uint64_t fraction = rng() % 2 == 0 ? 1 + rng() % 60 : 900 + rng() % 101;
    ExpectAsOracle({base, n, fraction, rng() % 4 == 0 ? kTinyLimit : kLimit});
  }
  for (int i = 0; i < 30; ++i) {
    const std::size_t digits = 500 + rng() % 4000;
    std::string base = RandomDigits(rng, digits);
    base.insert(1 + rng() % 3, ",");
    ExpectAsOracle({base, std::to_string(1 + rng() % 3), 1 + rng() % 1000, kLimit});
  }
}

// Exponents around 2^32, 2^33 and 2^63, with bases that neither overflow nor vanish: the exponent
// counts in full, it is not cut to 32 bits.
TEST(Power, ExponentsPastThirtyTwoBits) {
  std::mt19937_64 rng(Seed() + 2);
  const char* exponents[] = {"4294967295", "4294967296", "4294967297", "8589934591", "8589934592", "8589934593",
                             "9223372036854775807", "9223372036854775808", "9223372036854775809",
                             "18446744073709551617"};
  for (const char* e : exponents) {
    const std::size_t digits = std::string(e).size();
    for (int k = 0; k < 6; ++k) {
      const bool above = k % 2 == 0;
      const std::size_t j = digits + (k / 2) * 3;
      ExpectAsOracle({NearOne(rng, above, j, 1 + rng() % 4), e, 1 + rng() % 1000, kLimit});
    }
    ExpectAsOracle({"2", e, 50, kLimit});
    ExpectAsOracle({"0,5", e, 1000, kLimit});
    ExpectAsOracle({"1,00000000001", e, 50, kLimit});
  }
  EXPECT_NE(Raised("1,00000000001", "4294967297", 50, kLimit), "1,00000000001");
}

// The capacity rule at its edge: x^(n-1) and x holding exactly the limit, and one digit more,
// for bases whose powers come close to a power of ten.
TEST(Power, CapacityEdge) {
  const std::string near10 = "10," + Zeros(80) + "1";  // powers just above 10^k
  const std::string below10 = "9," + Nines(80);        // powers just below 10^k
  for (std::uint64_t limit : {kTinyLimit, std::uint64_t{200}, kLimit}) {
    for (const std::string& base : {std::string("1,5"), std::string("10,01"), near10, below10, std::string("31,6227766")}) {
      // The largest n that fits, from the exact oracle, then its neighbours.
      unsigned long n = 1, refused = 2;
      while (ExactOracle(base, refused, 10, limit) != "refused") refused *= 2;
      while (refused - n > 1) {
        const unsigned long mid = n + (refused - n) / 2;
        (ExactOracle(base, mid, 10, limit) == "refused" ? refused : n) = mid;
      }
      for (unsigned long k = n - std::min<unsigned long>(n - 1, 2); k <= n + 2; ++k)
        ExpectAsOracle({base, std::to_string(k), 10, limit});
    }
  }
  // A 9900-digit base is refused at the first multiplication; with one digit it is not.
  EXPECT_EQ(Raised("9" + Zeros(9899), "2", 50, kLimit), "refused");
  EXPECT_EQ(Raised("1," + Zeros(9897) + "1", "2", 50, kLimit), "1");
}

// Bases whose power lies within about 10^-40 of itself from a decision the logarithms cannot
// take: x^n at the half of the last place that decides between 0 and one unit, and x^(n-1) at the
// power of ten where the capacity refuses. Each base is a 40-digit root of the edge, taken from
// below and from above.
TEST(Power, DecisionsAtTheEdge) {
  constexpr unsigned long kDigits = 40;
  const auto text = [](const mpz_class& X) { return TextOf(X, kDigits); };
  for (const unsigned long fraction : {1ul, 3ul, 50ul, 1000ul}) {
    for (const unsigned long n : {2ul, 7ul, 30ul}) {
      // x^n = 5 10^-(fraction + 1): X = the n-th root of 5 10^(40 n - fraction - 1).
      if (kDigits * n < fraction + 1) continue;
      mpz_class X;
      const mpz_class edge = 5 * PowerOfTen(kDigits * n - fraction - 1);
      mpz_root(X.get_mpz_t(), edge.get_mpz_t(), n);
      for (const mpz_class& base : {X, mpz_class(X + 1)})
        ExpectAsOracle({text(base), std::to_string(n), fraction, kLimit});
    }
  }
  for (const std::uint64_t limit : {kTinyLimit, std::uint64_t{9900}}) {
    for (const unsigned long m : {1ul, 3ul, 5ul, 17ul}) {
      // x^m = 10^K with K = limit - (integer digits of x): the integer digits follow from K / m.
      unsigned long integerDigits = 1;
      while ((limit - integerDigits) / m + 1 != integerDigits && integerDigits < limit) ++integerDigits;
      const unsigned long K = limit - integerDigits;
      mpz_class X;
      const mpz_class edge = PowerOfTen(K + kDigits * m);
      mpz_root(X.get_mpz_t(), edge.get_mpz_t(), m);
      for (const mpz_class& base : {mpz_class(X - 1), X, mpz_class(X + 1)})
        ExpectAsOracle({text(base), std::to_string(m + 1), 50, limit});
    }
  }
}

// The smallest X with (X / 10^s)^n >= h, by Newton's method on GMP floats carrying 60 digits
// more than X (the start 1 + ln(h) / n is within 10^-16 / n, and each step squares the error).
mpz_class RootRoundedUp(const std::string& h, unsigned long n, unsigned long s) {
  const mp_bitcnt_t bits = static_cast<mp_bitcnt_t>(3.33 * static_cast<double>(s + 60)) + 64;
  const mpf_class half(h, bits, 10);
  mpf_class exponent(0, bits), y(std::log(half.get_d()), bits), power(0, bits), step(0, bits);
  mpf_set_ui(exponent.get_mpf_t(), n);
  y = y / exponent + 1;
  for (int i = 0; i < 12; ++i) {
    mpf_pow_ui(power.get_mpf_t(), y.get_mpf_t(), n - 1);  // y^(n-1)
    step = (power * y - half) / (exponent * power);
    y -= step;
  }
  mpf_class scaled(0, bits);
  mpf_set_z(scaled.get_mpf_t(), PowerOfTen(s).get_mpz_t());
  scaled = ceil(y * scaled);
  return mpz_class(scaled);
}

// Bases below 1 whose power lies a hair above or below half a unit of the rounding: x is the n-th
// root of the half rounded up at s digits (then one unit less), so x^n lies within n 10^-s of the
// half, far below what the first working precisions resolve. Exponents of 27 to 64 bits take the
// power as 1 / exp(m |ln x|) x, with the reciprocal's ends rounded outwards at every precision.
TEST(Power, BasesBelowOneToAHairFromAHalf) {
  const char* halves[] = {"0.45", "0.05", "0.125", "0.995", "0.3335", "0.00015", "0.71835", "0.1234567895",
                          "0.61803398874989484825"};
  const unsigned long exponents[] = {123456791ul, 987654323ul, 4294967297ul, 100000000003ul, 12345678901234567ul,
                                     18446744073709551615ul};
  for (const char* text : halves) {
    const std::string half(text);
    const unsigned long fraction = half.size() - 3;  // the 5 is the digit after the last kept one
    for (const unsigned long n : exponents) {
      const unsigned long s = fraction + std::to_string(n).size() + 120;
      const mpz_class X = RootRoundedUp(half, n, s);
      for (const mpz_class& base : {X, mpz_class(X - 1)})
        ExpectAsOracle({TextOf(base, s), std::to_string(n), fraction, kLimit});
    }
  }
}

// Powers whose digits past the rounding are a 5 or a 4 and then a long run of zeros or nines
// (m^n has n fraction digits and ends in 5 for m = 0,5, 1,5, 2,5; so at n - 1 digits it is a
// half, moved by 10^-j): the first bounds straddle the half, and only more digits decide.
TEST(Power, HalfDecidedByMoreDigits) {
  for (const std::size_t j : {std::size_t{60}, std::size_t{400}, std::size_t{3000}}) {
    for (const char* middle : {"1,5", "0,5", "2,5"}) {
      const std::string tiny = Zeros(j - 2) + "1";  // 10^-j, after the comma and one zero digit
      const std::string up = std::string(middle) + tiny;
      const std::string down = std::string(middle).substr(0, std::string(middle).size() - 1) + "4" + Nines(j - 1);
      for (const unsigned n : {2u, 3u, 5u}) {
        ExpectAsOracle({up, std::to_string(n), n - 1, kLimit});
        ExpectAsOracle({down, std::to_string(n), n - 1, kLimit});
      }
    }
  }
}

// Bases near 1 with fractions of hundreds of digits to exponents of as many digits, at a limit of
// 1000: the shapes of the longest powers at the default capacity, scaled down (results from near
// 1 to past the capacity, from both sides of 1, at roundings 1 to 1000).
TEST(Power, LongExponentsOfBasesNearOne) {
  std::mt19937_64 rng(Seed() + 3);
  constexpr std::uint64_t kLimit1000 = 1000;
  for (int i = 0; i < 40; ++i) {
    const bool above = rng() % 2 == 0;
    const std::size_t j = 20 + rng() % 970;
    const std::string base = NearOne(rng, above, j, 1 + rng() % 6);
    // n |ln x| from about 10^-3 to 10^4: n has j - 6 to j + 4 digits.
    const std::string n = RandomDigits(rng, j - 6 + rng() % 11);
    const std::uint64_t fraction = rng() % 3 == 0 ? 1 : 1 + rng() % 1000;
    ExpectAsOracle({base, n, fraction, kLimit1000});
  }
}

// The inputs that once cost minutes each: a 9900-character base near 1 to the power 2^32884, with
// a result of 9890 integer digits, one of six, and one below 1.
TEST(Power, HugeExponentsOfBasesNearOne) {
  const std::string exponent = PowerOfTwoText(32884);
  const CCase cases[] = {
      {"1," + Zeros(9894) + "1938", exponent, 50, kLimit},
      {"1," + Zeros(9897) + "1", exponent, 1, kLimit},
      {"0," + Nines(9897) + "7", exponent, 1000, kLimit},
  };
  for (const CCase& c : cases) ExpectAsOracle(c);
  // Past the capacity, and rounding to 0: decided without digits.
  EXPECT_EQ(Raised("1," + Zeros(9894) + "2", exponent, 50, kLimit), "refused");
  EXPECT_EQ(Raised("0," + Nines(9894) + "1", exponent, 50, kLimit), "0");
}

}  // namespace
