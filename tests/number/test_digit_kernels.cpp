// test_digit_kernels: the limb kernels of LargeValue against GMP, through the contracts written
// above each kernel (lengths of inputs and outputs, zero limbs, no writes past the output), and
// the word-wise digit scans of number texts against their byte-by-byte meaning.
//
// Operands are random and edge-shaped limb arrays: all 99999999, all 50000000, alternating
// patterns, a single limb, zero limbs at the top or the bottom, a power of the limb base, and
// lengths around the Karatsuba threshold and its multiples (one, two, three and four levels of
// splitting). Every output buffer is followed by guard limbs that must stay untouched, and the
// inputs must be unchanged afterwards. ZIFFRANT_SEED changes the seed (printed at the start and
// with every failure), ZIFFRANT_ITERATIONS the number of random cases per kernel.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "number/DigitKernels.h"
#include "number/PowersOfTen.h"
#include "number/TextScan.h"

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::kLimbDigits;
using DigitKernels::Limb;
using Limbs = std::vector<Limb>;

// A value no kernel writes as a limb (it is not below the base).
constexpr Limb kGuard = 0xA5A5A5A5u;
constexpr std::size_t kGuardLimbs = 8;
// Lengths in limbs that reach the schoolbook product, then one to four levels of splitting.
constexpr std::size_t kThresholdLengths[] = {1, 2, 3, 39, 40, 41, 42, 78, 79, 80, 81, 82, 120, 154, 155, 160, 161, 320, 321, 640};

std::uint64_t Seed() {
  const char* env = std::getenv("ZIFFRANT_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 20261219u;
}

int Iterations() {
  const char* env = std::getenv("ZIFFRANT_ITERATIONS");
  if (env) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__)
  return 400;
#else
  return 5000;
#endif
}

std::string SeedNote() { return " (ZIFFRANT_SEED=" + std::to_string(Seed()) + ")"; }

mpz_class Value(const Limb* limbs, std::size_t count) {
  std::string text = "0";
  char buf[16];
  for (std::size_t i = count; i-- > 0;) {
    std::snprintf(buf, sizeof buf, "%08u", static_cast<unsigned>(limbs[i]));
    text += buf;
  }
  return mpz_class(text, 10);
}
mpz_class Value(const Limbs& x) { return Value(x.data(), x.size()); }

// The value as exactly `count` limbs (the caller makes count large enough).
Limbs LimbsOf(const mpz_class& v, std::size_t count) {
  std::string text = v.get_str();
  Limbs out(count, 0);
  for (std::size_t k = 0; k < count && !text.empty(); ++k) {
    const std::size_t take = std::min<std::size_t>(kLimbDigits, text.size());
    out[k] = static_cast<Limb>(std::stoul(text.substr(text.size() - take)));
    text.resize(text.size() - take);
  }
  EXPECT_TRUE(text.empty() || text.find_first_not_of('0') == std::string::npos) << "more than " << count << " limbs";
  return out;
}

std::string Show(const Limbs& x) {
  std::string s = std::to_string(x.size()) + " limbs [";
  for (std::size_t i = 0; i < x.size() && i < 6; ++i) s += (i ? " " : "") + std::to_string(x[i]);
  if (x.size() > 6) s += " ... " + std::to_string(x.back());
  return s + "]";
}

// An output buffer of `count` limbs followed by guard limbs; every limb starts as the guard.
struct COutput {
  explicit COutput(std::size_t count) : m_nCount(count), m_limbs(count + kGuardLimbs, kGuard) {}
  Limb* data() { return m_limbs.data(); }
  Limbs Result() const { return Limbs(m_limbs.begin(), m_limbs.begin() + static_cast<std::ptrdiff_t>(m_nCount)); }
  ::testing::AssertionResult Intact() const {
    for (std::size_t i = m_nCount; i < m_limbs.size(); ++i)
      if (m_limbs[i] != kGuard) return ::testing::AssertionFailure() << "wrote limb " << i << " past " << m_nCount;
    for (std::size_t i = 0; i < m_nCount; ++i)
      if (m_limbs[i] >= kLimbBase) return ::testing::AssertionFailure() << "limb " << i << " is " << m_limbs[i];
    return ::testing::AssertionSuccess();
  }
  std::size_t m_nCount;
  Limbs m_limbs;
};

// Edge shapes of limb arrays.
enum class Shape { kRandom, kNines, kHalves, kOnes, kNinesZeros, kHalfPairs, kNinesUnderTop, kPowerOfBase, kZeroTop, kZeroBottom, kSparse, kCount };

Limbs Make(Shape shape, std::size_t n, std::mt19937_64& rng) {
  Limbs x(n, 0);
  auto random = [&rng]() { return static_cast<Limb>(rng() % kLimbBase); };
  for (std::size_t i = 0; i < n; ++i) {
    switch (shape) {
      case Shape::kRandom: x[i] = random(); break;
      case Shape::kNines: x[i] = kLimbBase - 1; break;
      case Shape::kHalves: x[i] = kLimbBase / 2; break;
      case Shape::kOnes: x[i] = 1; break;
      case Shape::kNinesZeros: x[i] = i % 2 == 0 ? kLimbBase - 1 : 0; break;
      case Shape::kHalfPairs: x[i] = i % 2 == 0 ? kLimbBase / 2 : kLimbBase / 2 - 1; break;
      case Shape::kNinesUnderTop: x[i] = i + 1 == n ? random() | 1 : kLimbBase - 1; break;
      case Shape::kPowerOfBase: x[i] = i + 1 == n ? 1 : 0; break;
      case Shape::kZeroTop: x[i] = i + 1 >= n - n / 4 ? 0 : random(); break;
      case Shape::kZeroBottom: x[i] = i < n / 3 ? 0 : random(); break;
      case Shape::kSparse: x[i] = rng() % 7 == 0 ? random() : 0; break;
      case Shape::kCount: break;
    }
  }
  return x;
}

Shape AnyShape(std::mt19937_64& rng) { return static_cast<Shape>(rng() % static_cast<unsigned>(Shape::kCount)); }

std::size_t AnyLength(std::mt19937_64& rng) {
  if (rng() % 3 == 0) return kThresholdLengths[rng() % std::size(kThresholdLengths)] + rng() % 3;
  return 1 + rng() % (rng() % 4 == 0 ? 700 : 90);
}

// ---------------------------------------------------------------------------------------------
// The word-wise digit scans of number texts against their byte-by-byte meaning.

// Bytes mostly digits, with the neighbours of the digit range and bytes whose + 6 carries
// (0xFA..0xFF).
std::string RandomBytes(std::mt19937_64& rng, std::size_t n) {
  static const char kPool[] = "0123456789012345678901234567890123456789/:,+-*^()% \x80\xC3\xFA\xFF\xF9\x7F";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(kPool[rng() % (sizeof kPool - 1)]);
  return text;
}

TEST(DigitScan, DigitRunAgreesWithByteLoop) {
  std::mt19937_64 rng(Seed() + 10);
  for (int round = 0; round < 4 * Iterations(); ++round) {
    const std::string text = RandomBytes(rng, rng() % 40);
    // Runs of a single digit, so that the word loop sees whole words of digits.
    const std::string runs = std::string(rng() % 30, static_cast<char>('0' + rng() % 10)) + text;
    for (const std::string* t : {&text, &runs}) {
      for (std::size_t start = 0; start <= t->size(); ++start) {
        const char* p = t->data() + start;
        const std::size_t n = t->size() - start;
        std::size_t digits = 0;
        while (digits < n && p[digits] >= '0' && p[digits] <= '9') ++digits;
        ASSERT_EQ(TextScan::DigitRun(p, n), digits) << "round " << round << " start " << start << SeedNote();
      }
    }
  }
}

TEST(DigitScan, DigitValuesBothWays) {
  std::mt19937_64 rng(Seed() + 11);
  for (int round = 0; round < 4 * Iterations(); ++round) {
    char text[16];
    for (char& c : text) c = static_cast<char>('0' + rng() % 10);
    if (round < 10) std::fill(text, text + 8, static_cast<char>('0' + round));  // 00000000 .. 99999999
    std::uint32_t eight = 0;
    for (int i = 0; i < 8; ++i) eight = eight * 10 + static_cast<std::uint32_t>(text[i] - '0');
    ASSERT_EQ(TextScan::EightDigits(text), eight);
    for (std::size_t count = 0; count <= 8; ++count) {
      std::uint32_t few = 0;
      for (std::size_t i = 0; i < count; ++i) few = few * 10 + static_cast<std::uint32_t>(text[i] - '0');
      ASSERT_EQ(TextScan::FewDigits(text, count), few) << count;
    }
    char written[9], expected[9];
    TextScan::WriteEightDigits(eight, written);
    written[8] = '\0';
    std::snprintf(expected, sizeof expected, "%08u", static_cast<unsigned>(eight));
    ASSERT_STREQ(written, expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The powers of ten in every width, and the limb base among them.

template <typename T>
void CheckPowers(std::size_t expectedCount) {
  ASSERT_EQ(CPowersOfTen<T>::kCount, expectedCount);
  for (std::size_t k = 0; k < expectedCount; ++k) {
    T v = kPowersOfTen<T>[k];
    std::string text;
    for (; v != 0; v /= 10) text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    ASSERT_EQ(text, "1" + std::string(k, '0')) << "10^" << k;
  }
}

TEST(PowersOfTen, EveryWidthHoldsExactlyThePowersThatFit) {
  CheckPowers<std::uint32_t>(10);
  CheckPowers<std::uint64_t>(20);
  __extension__ typedef unsigned __int128 CWide;
  CheckPowers<CWide>(39);
  EXPECT_EQ(kLimbBase, kPowersOfTen<std::uint32_t>[kLimbDigits]);
}

// ---------------------------------------------------------------------------------------------
// Products.

::testing::AssertionResult CheckProduct(const Limbs& a, const Limbs& b) {
  const Limbs a0 = a;
  const Limbs b0 = b;
  COutput out(a.size() + b.size());
  DigitKernels::Multiply(a.data(), a.size(), b.data(), b.size(), out.data());
  if (!out.Intact()) return out.Intact() << " in " << Show(a) << " x " << Show(b);
  if (a != a0 || b != b0) return ::testing::AssertionFailure() << "an operand changed";
  const Limbs expected = LimbsOf(Value(a) * Value(b), a.size() + b.size());
  const Limbs got = out.Result();
  if (got != expected) {
    std::size_t k = 0;
    while (got[k] == expected[k]) ++k;
    return ::testing::AssertionFailure() << Show(a) << " x " << Show(b) << ": limb " << k << " is " << got[k]
                                         << ", GMP says " << expected[k] << SeedNote();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckSquare(const Limbs& a) {
  const Limbs a0 = a;
  COutput out(2 * a.size());
  DigitKernels::Square(a.data(), a.size(), out.data());
  if (!out.Intact()) return out.Intact() << " in the square of " << Show(a);
  if (a != a0) return ::testing::AssertionFailure() << "the operand changed";
  const Limbs expected = LimbsOf(Value(a) * Value(a), 2 * a.size());
  const Limbs got = out.Result();
  if (got != expected) {
    std::size_t k = 0;
    while (got[k] == expected[k]) ++k;
    return ::testing::AssertionFailure() << "square of " << Show(a) << ": limb " << k << " is " << got[k]
                                         << ", GMP says " << expected[k] << SeedNote();
  }
  return ::testing::AssertionSuccess();
}

TEST(DigitKernelsMultiply, PatternedLimbsAtEveryKaratsubaLevel) {
  // Limb sums of exactly the base (50000000 + 50000000) and long carries (99999999) inside the
  // splitting, where random limbs almost never go.
  std::mt19937_64 rng(Seed() + 3);
  const Shape patterns[] = {Shape::kHalves, Shape::kNines, Shape::kOnes, Shape::kNinesZeros, Shape::kHalfPairs, Shape::kNinesUnderTop, Shape::kPowerOfBase};
  for (std::size_t n : kThresholdLengths) {
    for (Shape p : patterns) {
      const Limbs a = Make(p, n, rng);
      EXPECT_TRUE(CheckSquare(a)) << "pattern " << static_cast<int>(p);
      EXPECT_TRUE(CheckProduct(a, a)) << "pattern " << static_cast<int>(p);
      for (Shape q : patterns) EXPECT_TRUE(CheckProduct(a, Make(q, n, rng)));
      // Unbalanced: the longer operand in pieces of the shorter one's length.
      EXPECT_TRUE(CheckProduct(Make(p, 3 * n + 1, rng), a));
    }
  }
}

TEST(DigitKernelsMultiply, ZeroLimbsAndEmptyOperands) {
  std::mt19937_64 rng(Seed() + 4);
  const Limbs empty;
  const Limbs one = {1};
  const Limbs zeros(50, 0);
  Limbs topZeros = Make(Shape::kRandom, 90, rng);
  std::fill(topZeros.begin() + 45, topZeros.end(), 0);
  for (const Limbs& x : {empty, one, zeros, topZeros, Make(Shape::kZeroBottom, 85, rng), Make(Shape::kNines, 41, rng)}) {
    EXPECT_TRUE(CheckProduct(x, empty));
    EXPECT_TRUE(CheckProduct(empty, x));
    EXPECT_TRUE(CheckProduct(x, zeros));
    EXPECT_TRUE(CheckProduct(x, topZeros));
    EXPECT_TRUE(CheckProduct(topZeros, x));
    EXPECT_TRUE(CheckProduct(x, one));
    if (!x.empty()) {
      EXPECT_TRUE(CheckSquare(x));
    }
  }
}

// A one-limb factor (after its zero limbs at the top) on either side of every shape and of
// lengths around the vector widths, the largest limb included.
TEST(DigitKernelsMultiply, OneLimbFactor) {
  std::mt19937_64 rng(Seed() + 6);
  const Shape shapes[] = {Shape::kRandom, Shape::kNines, Shape::kZeroBottom, Shape::kHalves, Shape::kOnes};
  for (Shape p : shapes) {
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 17u, 129u, 300u}) {
      const Limbs a = Make(p, n, rng);
      for (Limb m : {Limb{1}, Limb{2}, Limb{99}, Limb{99999999}, static_cast<Limb>(rng() % 100000000)}) {
        EXPECT_TRUE(CheckProduct(a, Limbs{m}));
        EXPECT_TRUE(CheckProduct(Limbs{m}, a));
        EXPECT_TRUE(CheckProduct(a, Limbs{m, 0, 0}));
      }
    }
  }
}

TEST(DigitKernelsMultiply, RandomShapesAgainstGmp) {
  std::mt19937_64 rng(Seed() + 5);
  for (int round = 0; round < Iterations(); ++round) {
    const Limbs a = Make(AnyShape(rng), AnyLength(rng), rng);
    const Limbs b = Make(AnyShape(rng), rng() % 4 == 0 ? a.size() : AnyLength(rng), rng);
    ASSERT_TRUE(CheckProduct(a, b)) << "round " << round;
    ASSERT_TRUE(CheckSquare(a)) << "round " << round;
  }
}

TEST(DigitKernelsMultiply, MultiplySmall) {
  std::mt19937_64 rng(Seed() + 6);
  const std::uint32_t factors[] = {0, 1, 2, 10, 99999999, 100000000, 100000001, 4294967295u};
  for (int round = 0; round < Iterations(); ++round) {
    const Limbs a = Make(AnyShape(rng), 1 + rng() % 60, rng);
    const std::uint32_t m = round < 8 ? factors[round % 8] : (rng() % 2 ? factors[rng() % 8] : static_cast<std::uint32_t>(rng()));
    Limbs x = a;
    x.push_back(kGuard);
    const Limb carry = DigitKernels::MultiplySmall(x.data(), a.size(), m);
    ASSERT_EQ(x.back(), kGuard) << "wrote past the limbs";
    x.pop_back();
    for (Limb limb : x) ASSERT_LT(limb, kLimbBase);
    mpz_class top = carry;
    for (std::size_t i = 0; i < a.size(); ++i) top *= kLimbBase;
    ASSERT_EQ(Value(x) + top, Value(a) * m) << Show(a) << " x " << m << SeedNote();
    if (m < kLimbBase) {
      ASSERT_LT(carry, kLimbBase);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Quotients.

::testing::AssertionResult CheckDivision(const Limbs& n, const Limbs& d) {
  const Limbs n0 = n;
  const Limbs d0 = d;
  COutput q(n.size() - d.size() + 1);
  COutput rem(d.size());
  DigitKernels::DivideLimbs(n.data(), n.size(), d.data(), d.size(), q.data(), rem.data());
  if (!q.Intact()) return q.Intact() << " (quotient of " << Show(n) << " / " << Show(d) << ")";
  if (!rem.Intact()) return rem.Intact() << " (remainder of " << Show(n) << " / " << Show(d) << ")";
  if (n != n0 || d != d0) return ::testing::AssertionFailure() << "an operand changed";
  const mpz_class nv = Value(n);
  const mpz_class dv = Value(d);
  if (Value(q.Result()) != nv / dv || Value(rem.Result()) != nv % dv)
    return ::testing::AssertionFailure() << Show(n) << " / " << Show(d) << ": quotient " << Show(q.Result())
                                         << ", remainder " << Show(rem.Result()) << "; GMP says "
                                         << mpz_class(nv / dv).get_str() << " rest " << mpz_class(nv % dv).get_str()
                                         << SeedNote();
  return ::testing::AssertionSuccess();
}

// A divisor of nd >= 2 limbs with a non-zero top limb.
Limbs Divisor(Shape shape, std::size_t nd, std::mt19937_64& rng) {
  Limbs d = Make(shape, nd, rng);
  if (d.back() == 0) d.back() = 1 + static_cast<Limb>(rng() % (kLimbBase - 1));
  return d;
}

TEST(DigitKernelsDivide, DivideLimbsAgainstGmp) {
  // Dividends made as q * d + r with r = 0, 1, d - 1, d / 2 and random, so the remainder's
  // final correction meets every case (too low by a divisor, too high, equal to the divisor).
  std::mt19937_64 rng(Seed() + 8);
  for (int round = 0; round < Iterations(); ++round) {
    const std::size_t nd = 2 + rng() % (rng() % 4 == 0 ? 60 : 6);
    const Limbs d = Divisor(AnyShape(rng), nd, rng);
    const mpz_class dv = Value(d);
    const Limbs ql = Make(AnyShape(rng), 1 + rng() % 40, rng);
    mpz_class r;
    switch (rng() % 5) {
      case 0: r = 0; break;
      case 1: r = 1; break;
      case 2: r = dv - 1; break;
      case 3: r = dv / 2; break;
      default: r = Value(Make(Shape::kRandom, nd, rng)) % dv; break;
    }
    const mpz_class nv = Value(ql) * dv + r;
    const std::size_t digits = nv.get_str().size();
    std::size_t nn = std::max(nd, (digits + kLimbDigits - 1) / kLimbDigits);
    nn += rng() % 3 == 0 ? rng() % 3 : 0;  // zero limbs at the top of the dividend
    ASSERT_TRUE(CheckDivision(LimbsOf(nv, nn), d)) << "round " << round;
  }
}

TEST(DigitKernelsDivide, DivideLimbsEdgeShapes) {
  std::mt19937_64 rng(Seed() + 9);
  const Shape shapes[] = {Shape::kNines, Shape::kHalves, Shape::kOnes, Shape::kNinesUnderTop, Shape::kPowerOfBase, Shape::kZeroBottom, Shape::kHalfPairs};
  for (std::size_t nd : {2u, 3u, 7u, 41u}) {
    for (Shape ds : shapes) {
      const Limbs d = Divisor(ds, nd, rng);
      for (Shape ns : shapes) {
        for (std::size_t extra : {0u, 1u, 5u, 90u}) {
          ASSERT_TRUE(CheckDivision(Make(ns, nd + extra, rng), d));
        }
      }
      // The dividend equal to the divisor, one less, one more, and the divisor times the base.
      const mpz_class dv = Value(d);
      for (const mpz_class& nv : {dv, mpz_class(dv - 1), mpz_class(dv + 1), mpz_class(dv * kLimbBase), mpz_class(dv * dv)})
        ASSERT_TRUE(CheckDivision(LimbsOf(nv, std::max(nd, (nv.get_str().size() + kLimbDigits - 1) / kLimbDigits)), d));
    }
  }
}

TEST(DigitKernelsDivide, FinalCorrectionCases) {
  // Exact quotients whose estimates come out one low, so that the remainder equals the divisor
  // before the final correction; the correction must take it to zero and the quotient up.
  const char* const kDivisions[][2] = {
      {"5301962599999999469803740000000000000000", "530196260000000000000000"},
      {"798831384821725071899610000000000000000", "999999990000000000000000"},
      {"83524857795023258684548600000001", "16140631799999999"},
      {"78189344091312295100000000", "899999999900000000"},
  };
  for (const auto& c : kDivisions) {
    const mpz_class n(c[0], 10);
    const mpz_class d(c[1], 10);
    const std::size_t nd = (d.get_str().size() + kLimbDigits - 1) / kLimbDigits;
    const std::size_t nn = (n.get_str().size() + kLimbDigits - 1) / kLimbDigits;
    EXPECT_TRUE(CheckDivision(LimbsOf(n, nn), LimbsOf(d, nd))) << c[0] << " / " << c[1];
  }
  // The same for powers of ten over powers of five, which are exact.
  const std::pair<unsigned, unsigned> kPowers[] = {{17, 14}, {100, 18}, {43, 17}, {33, 28}, {51, 17}};
  for (const auto& [e, k] : kPowers) {
    mpz_class d, pow;
    mpz_ui_pow_ui(d.get_mpz_t(), 5, k);
    mpz_ui_pow_ui(pow.get_mpz_t(), 10, e);
    const std::size_t nd = (d.get_str().size() + kLimbDigits - 1) / kLimbDigits;
    const std::size_t nn = (pow.get_str().size() + kLimbDigits - 1) / kLimbDigits;
    EXPECT_TRUE(CheckDivision(LimbsOf(pow, nn), LimbsOf(d, nd))) << "10^" << e << " / 5^" << k;
  }
}

TEST(DigitKernelsSeed, Printed) {
  std::printf("[ seed     ] ZIFFRANT_SEED=%llu, %d random cases per kernel\n", static_cast<unsigned long long>(Seed()),
              Iterations());
  ::testing::Test::RecordProperty("seed", std::to_string(Seed()));
}

}  // namespace
