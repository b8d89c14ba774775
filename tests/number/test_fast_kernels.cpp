// test_fast_kernels: the transform product and square (number/FastMultiply.h) and the division
// through a Newton reciprocal (number/FastDivide.h) against GMP, called directly at every
// length (also far below the thresholds where DigitKernels would use them) and through the
// DigitKernels hooks around the thresholds.
//
// Operands are random and edge-shaped: all 99999999, powers of the limb base, a single limb,
// zero limbs at the top or the bottom, sparse limbs; lengths whose product fills a power-of-two
// transform exactly, misses it by one or spills one over; divisors with the smallest and the
// largest top limb, and dividends one below or at a multiple of the divisor. Every output is
// followed by guard limbs that must stay untouched.
//
// ZIFFRANT_SEED changes the seed (printed at the start and with every failure). The million-
// digit operands run when ZIFFRANT_LONG=1 is set (a local run: a few seconds in the normal
// build); the default sizes keep the sanitizer build quick.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/FastDivide.h"
#include "number/FastMultiply.h"
#include "number/LargeValue.h"

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::Limb;
using Limbs = std::vector<Limb>;

constexpr Limb kGuard = 0xA5A5A5A5u;
constexpr std::size_t kGuardLimbs = 8;

std::uint64_t Seed() {
  const char* env = std::getenv("ZIFFRANT_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 20261219u;
}

bool LongRun() {
  const char* env = std::getenv("ZIFFRANT_LONG");
  return env != nullptr && std::strcmp(env, "1") == 0;
}

std::string SeedNote() { return " (ZIFFRANT_SEED=" + std::to_string(Seed()) + ")"; }

// The value of limbs through their decimal text.
mpz_class Value(const Limb* limbs, std::size_t count) {
  std::string text = "0";
  text.reserve(count * 8 + 1);
  char buf[16];
  for (std::size_t i = count; i-- > 0;) {
    std::snprintf(buf, sizeof buf, "%08u", static_cast<unsigned>(limbs[i]));
    text += buf;
  }
  return mpz_class(text, 10);
}
mpz_class Value(const Limbs& x) { return Value(x.data(), x.size()); }

// The value as exactly `count` limbs; fails when it needs more.
Limbs LimbsOf(const mpz_class& v, std::size_t count) {
  const std::string text = v.get_str();
  Limbs out(count, 0);
  std::size_t end = text.size();
  for (std::size_t k = 0; end > 0; ++k) {
    const std::size_t begin = end >= 8 ? end - 8 : 0;
    const Limb limb = static_cast<Limb>(std::stoul(text.substr(begin, end - begin)));
    if (k < count) out[k] = limb;
    else EXPECT_EQ(limb, 0u) << "more than " << count << " limbs";
    end = begin;
  }
  return out;
}

std::string Show(const Limbs& x) {
  std::string s = std::to_string(x.size()) + " limbs [";
  for (std::size_t i = 0; i < x.size() && i < 4; ++i) s += (i ? " " : "") + std::to_string(x[i]);
  if (x.size() > 4) s += " ... " + std::to_string(x.back());
  return s + "]";
}

// An output of `count` limbs followed by guard limbs.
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

enum class Shape { kRandom, kNines, kPowerOfBase, kOnes, kZeroTop, kZeroBottom, kSparse, kNinesUnderTop, kCount };

Limbs Make(Shape shape, std::size_t n, std::mt19937_64& rng) {
  Limbs x(n, 0);
  auto random = [&rng]() { return static_cast<Limb>(rng() % kLimbBase); };
  for (std::size_t i = 0; i < n; ++i) {
    switch (shape) {
      case Shape::kRandom: x[i] = random(); break;
      case Shape::kNines: x[i] = kLimbBase - 1; break;
      case Shape::kPowerOfBase: x[i] = i + 1 == n ? 1 : 0; break;
      case Shape::kOnes: x[i] = 1; break;
      case Shape::kZeroTop: x[i] = i + 1 >= n - n / 4 ? 0 : random(); break;
      case Shape::kZeroBottom: x[i] = i < n / 3 ? 0 : random(); break;
      case Shape::kSparse: x[i] = rng() % 7 == 0 ? random() : 0; break;
      case Shape::kNinesUnderTop: x[i] = i + 1 == n ? random() | 1 : kLimbBase - 1; break;
      case Shape::kCount: break;
    }
  }
  return x;
}

Shape AnyShape(std::mt19937_64& rng) { return static_cast<Shape>(rng() % static_cast<unsigned>(Shape::kCount)); }

// na >= nb >= 1 whose product fills a power-of-two transform exactly, by one less, or spills.
std::vector<std::pair<std::size_t, std::size_t>> TransformEdgeLengths(std::size_t maxLog) {
  std::vector<std::pair<std::size_t, std::size_t>> lengths;
  for (std::size_t k = 1; k <= maxLog; ++k) {
    const std::size_t t = std::size_t{1} << k;
    for (std::size_t terms : {t - 1, t, t + 1}) {
      // na + nb - 1 = terms, balanced and lopsided.
      const std::size_t sum = terms + 1;
      if (sum < 2) continue;
      lengths.emplace_back(sum - sum / 2, sum / 2);
      if (sum > 4) lengths.emplace_back(sum - 1 - sum / 8, 1 + sum / 8);
    }
  }
  return lengths;
}

::testing::AssertionResult ProductMatches(const Limbs& a, const Limbs& b, const COutput& out) {
  if (!out.Intact()) return out.Intact();
  if (Value(out.Result()) != Value(a) * Value(b))
    return ::testing::AssertionFailure() << Show(a) << " * " << Show(b) << SeedNote();
  return ::testing::AssertionSuccess();
}

TEST(FastKernelsSeed, Printed) { std::printf("ZIFFRANT_SEED=%llu\n", static_cast<unsigned long long>(Seed())); }

// ---------------------------------------------------------------------------------------------
// The transform product and square.

TEST(TransformMultiply, EveryTransformSizeEdge) {
  std::mt19937_64 rng(Seed());
  for (const auto& [na, nb] : TransformEdgeLengths(12)) {
    for (Shape shape : {Shape::kRandom, Shape::kNines, AnyShape(rng)}) {
      const Limbs a = Make(shape, na, rng);
      const Limbs b = Make(shape == Shape::kRandom ? Shape::kRandom : AnyShape(rng), nb, rng);
      COutput out(na + nb);
      FastMultiply::TransformMultiply(a.data(), na, b.data(), nb, out.data());
      ASSERT_TRUE(ProductMatches(a, b, out)) << "lengths " << na << ", " << nb;
    }
  }
}

TEST(TransformMultiply, PortableLoopsAgreeWithGmp) {
  // The loops for processors without AVX2, at the transform sizes where the lanes would run.
  std::mt19937_64 rng(Seed() + 10);
  FastMultiply::UseVectorLanes(false);
  for (std::size_t n : {7u, 8u, 9u, 63u, 64u, 65u, 700u}) {
    for (Shape shape : {Shape::kRandom, Shape::kNines}) {
      const Limbs a = Make(shape, n, rng);
      const Limbs b = Make(Shape::kRandom, n - n / 3, rng);
      COutput product(a.size() + b.size());
      FastMultiply::TransformMultiply(a.data(), a.size(), b.data(), b.size(), product.data());
      COutput square(2 * n);
      FastMultiply::TransformSquare(a.data(), n, square.data());
      EXPECT_TRUE(ProductMatches(a, b, product)) << "length " << n;
      EXPECT_TRUE(ProductMatches(a, a, square)) << "length " << n;
    }
  }
  FastMultiply::UseVectorLanes(true);
}

TEST(TransformMultiply, ShortOperandsAndEdgeShapes) {
  std::mt19937_64 rng(Seed() + 1);
  for (std::size_t na = 1; na <= 24; ++na) {
    for (std::size_t nb = 1; nb <= na; ++nb) {
      for (unsigned s = 0; s < static_cast<unsigned>(Shape::kCount); ++s) {
        const Limbs a = Make(static_cast<Shape>(s), na, rng);
        const Limbs b = Make(AnyShape(rng), nb, rng);
        COutput out(na + nb);
        FastMultiply::TransformMultiply(a.data(), na, b.data(), nb, out.data());
        ASSERT_TRUE(ProductMatches(a, b, out));
      }
    }
  }
}

TEST(TransformMultiply, LopsidedOperandsInPieces) {
  // A much longer a goes in pieces that share b's transforms: pieces that end exactly at a's
  // end, one limb short of it and one limb over, and a last piece of one limb.
  std::mt19937_64 rng(Seed() + 2);
  for (std::size_t nb : {3u, 17u, 64u, 300u}) {
    const std::size_t piece = std::bit_ceil(2 * nb);
    const std::size_t step = piece - nb + 1;
    for (std::size_t na : {5 * step, 5 * step - 1, 5 * step + 1, 9 * step + 1, 3 * step + nb}) {
      for (Shape shape : {Shape::kRandom, Shape::kNines, Shape::kZeroBottom}) {
        const Limbs a = Make(shape, na, rng);
        const Limbs b = Make(shape, nb, rng);
        COutput out(na + nb);
        FastMultiply::TransformMultiply(a.data(), na, b.data(), nb, out.data());
        ASSERT_TRUE(ProductMatches(a, b, out)) << "lengths " << na << ", " << nb;
      }
    }
  }
}

TEST(TransformSquare, EveryTransformSizeEdgeAndShape) {
  std::mt19937_64 rng(Seed() + 3);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 1; n <= 20; ++n) lengths.push_back(n);
  for (std::size_t k = 2; k <= 12; ++k) {
    const std::size_t half = std::size_t{1} << (k - 1);
    for (std::size_t n : {half - 1, half, half + 1}) lengths.push_back(n);  // 2n - 1 around 2^k
  }
  for (std::size_t n : lengths) {
    for (unsigned s = 0; s < static_cast<unsigned>(Shape::kCount); ++s) {
      const Limbs a = Make(static_cast<Shape>(s), n, rng);
      COutput out(2 * n);
      FastMultiply::TransformSquare(a.data(), n, out.data());
      ASSERT_TRUE(ProductMatches(a, a, out)) << "length " << n;
    }
  }
}

TEST(TransformMultiply, HooksAroundTheThresholds) {
  // DigitKernels picks Karatsuba or the transform by the shorter length; both sides of each
  // threshold, with a longer second factor too.
  std::mt19937_64 rng(Seed() + 4);
  const std::size_t tm = FastMultiply::kTransformThreshold;
  const std::size_t ts = FastMultiply::kTransformSquareThreshold;
  for (std::size_t n : {tm - 1, tm, tm + 1, 2 * tm + 3}) {
    for (std::size_t extra : {std::size_t{0}, std::size_t{1}, 5 * tm}) {
      const Limbs a = Make(AnyShape(rng), n + extra, rng);
      const Limbs b = Make(Shape::kRandom, n, rng);
      COutput out(a.size() + b.size());
      DigitKernels::Multiply(b.data(), b.size(), a.data(), a.size(), out.data());
      ASSERT_TRUE(ProductMatches(a, b, out)) << "lengths " << a.size() << ", " << b.size();
    }
  }
  for (std::size_t n : {ts - 1, ts, ts + 1}) {
    for (Shape shape : {Shape::kRandom, Shape::kNines, Shape::kZeroTop}) {
      const Limbs a = Make(shape, n, rng);
      COutput out(2 * n);
      DigitKernels::Square(a.data(), n, out.data());
      ASSERT_TRUE(ProductMatches(a, a, out)) << "length " << n;
    }
  }
}

TEST(TransformMultiply, LongOperands) {
  // All nines give the largest coefficients; a random factor checks the carries between them.
  std::mt19937_64 rng(Seed() + 5);
  const std::vector<std::size_t> lengths =
      LongRun() ? std::vector<std::size_t>{12500, 62375, 125000, 250000} : std::vector<std::size_t>{4100, 8192};
  for (std::size_t n : lengths) {
    for (Shape shape : {Shape::kNines, Shape::kRandom}) {
      const Limbs a = Make(shape, n, rng);
      const Limbs b = Make(Shape::kRandom, n - n / 3, rng);
      COutput product(a.size() + b.size());
      DigitKernels::Multiply(a.data(), a.size(), b.data(), b.size(), product.data());
      ASSERT_TRUE(ProductMatches(a, b, product)) << "length " << n;
      COutput square(2 * n);
      DigitKernels::Square(a.data(), n, square.data());
      ASSERT_TRUE(ProductMatches(a, a, square)) << "length " << n;
    }
  }
}

TEST(TransformMultiply, BeyondTheLongestTransform) {
  // Operands past a quarter of the longest transform go in parts (only in the long run: a
  // product of 3.4 * 10^7 digits).
  if (!LongRun()) GTEST_SKIP() << "ZIFFRANT_LONG=1 runs it";
  std::mt19937_64 rng(Seed() + 13);
  const std::size_t n = FastMultiply::kMaxTransformLimbs / 4 + 3;
  const Limbs a = Make(Shape::kNines, n, rng);
  const Limbs b = Make(Shape::kRandom, n, rng);
  COutput product(2 * n);
  DigitKernels::Multiply(a.data(), n, b.data(), n, product.data());
  ASSERT_TRUE(ProductMatches(a, b, product));
  COutput square(2 * n);
  DigitKernels::Square(b.data(), n, square.data());
  ASSERT_TRUE(ProductMatches(b, b, square));
}

// ---------------------------------------------------------------------------------------------
// The reciprocal and the division.

// A divisor of m limbs with an eight-digit top limb.
Limbs NormalDivisor(Shape shape, std::size_t m, std::mt19937_64& rng) {
  Limbs d = Make(shape, m, rng);
  const Limb tops[] = {10000000u, 99999999u, 10000000u + static_cast<Limb>(rng() % 90000000u)};
  d[m - 1] = tops[rng() % 3];
  return d;
}

TEST(FastDivideReciprocal, WithinFourOfTheFloor) {
  std::mt19937_64 rng(Seed() + 6);
  std::vector<std::size_t> lengths = {1, 2, 3, 149, 150, 151, 152, 153, 301, 302, 603, 1000};
  if (LongRun()) lengths.insert(lengths.end(), {62378, 125001});
  for (std::size_t m : lengths) {
    for (Shape shape : {Shape::kRandom, Shape::kNines, Shape::kPowerOfBase, Shape::kSparse}) {
      const Limbs d = NormalDivisor(shape, m, rng);
      COutput v(m + 1);
      FastDivide::Reciprocal(d.data(), m, v.data());
      ASSERT_TRUE(v.Intact());
      mpz_class power;
      mpz_ui_pow_ui(power.get_mpz_t(), 10, 16 * m);
      const mpz_class error = Value(v.Result()) - power / Value(d);
      ASSERT_LE(abs(error), 4) << "m " << m << ", " << Show(d) << ", error " << error.get_str() << SeedNote();
    }
  }
}

// Checks q and rem of one division against GMP, called through `divide`.
template <typename Divide>
::testing::AssertionResult DivisionMatches(const Limbs& n, const Limbs& d, Divide divide) {
  const std::size_t nq = n.size() - d.size() + 1;
  COutput q(nq), rem(d.size());
  const Limbs nCopy = n, dCopy = d;
  divide(n.data(), n.size(), d.data(), d.size(), q.data(), rem.data());
  if (!q.Intact()) return q.Intact();
  if (!rem.Intact()) return rem.Intact();
  if (n != nCopy || d != dCopy) return ::testing::AssertionFailure() << "an input changed";
  const mpz_class nv = Value(n), dv = Value(d);
  if (Value(q.Result()) != nv / dv || Value(rem.Result()) != nv % dv)
    return ::testing::AssertionFailure() << Show(n) << " / " << Show(d) << SeedNote();
  return ::testing::AssertionSuccess();
}

// A dividend of nn limbs from one of the edge cases for a divisor d.
Limbs Dividend(unsigned kind, std::size_t nn, const Limbs& d, std::mt19937_64& rng) {
  const std::size_t nq = nn - d.size() + 1;
  if (kind < 3) {
    // A multiple of d, one below it, and the largest with that quotient (remainder d - 1);
    // the quotient has nq - 1 limbs, so that the dividend fits nn.
    Limbs q = nq > 1 ? Make(Shape::kRandom, nq - 1, rng) : Limbs{0};
    q.back() = nq > 1 ? q.back() | 1 : 0;
    mpz_class v = Value(q) * Value(d);
    if (kind == 1) v -= 1;
    if (kind == 2) v += Value(d) - 1;
    if (v < 0) v = 0;
    return LimbsOf(v, nn);
  }
  return Make(kind == 3 ? Shape::kNines : AnyShape(rng), nn, rng);
}

TEST(FastDivide, DirectAgainstGmp) {
  // Divisors longer than the quotient (their top limbs decide it) and shorter (padded below),
  // top limbs from 1 (scaled by 10^7) to 99999999.
  std::mt19937_64 rng(Seed() + 7);
  const std::size_t lengths[] = {2, 3, 5, 40, 151, 152, 400};
  for (std::size_t nd : lengths) {
    for (std::size_t nq : lengths) {
      for (unsigned kind = 0; kind < 5; ++kind) {
        Limbs d = Make(kind == 3 ? Shape::kNines : AnyShape(rng), nd, rng);
        const Limb tops[] = {1u, 9u, 10000000u, 99999999u, 1u + static_cast<Limb>(rng() % 99999999u)};
        d[nd - 1] = tops[rng() % 5];
        const Limbs n = Dividend(kind, nd + nq - 1, d, rng);
        ASSERT_TRUE(DivisionMatches(n, d, FastDivide::Divide)) << "nd " << nd << ", nq " << nq << ", kind " << kind;
      }
    }
  }
}

TEST(FastDivide, LongQuotientsInBlocks) {
  // Quotients many times the divisor's length: the long division of short divisors (its
  // periodic carries over hundreds of rows) and the blocks of the Newton division, whose first
  // block takes one to two divisor lengths of the dividend.
  std::mt19937_64 rng(Seed() + 16);
  for (std::size_t nd : {2u, 3u, 50u, 333u}) {
    for (std::size_t nq : {9 * nd, 9 * nd + 1, 10 * nd - 1, 5000 + nd / 2}) {
      for (unsigned kind : {0u, 2u, 3u, 4u}) {
        Limbs d = Make(kind == 3 ? Shape::kNines : AnyShape(rng), nd, rng);
        d[nd - 1] = 1 + static_cast<Limb>(rng() % 99999999u);
        const Limbs n = Dividend(kind, nd + nq - 1, d, rng);
        ASSERT_TRUE(DivisionMatches(n, d, DigitKernels::DivideLimbs)) << "nd " << nd << ", nq " << nq;
        ASSERT_TRUE(DivisionMatches(n, d, FastDivide::Divide)) << "nd " << nd << ", nq " << nq;
      }
    }
  }
}

TEST(FastDivide, HookAroundTheThreshold) {
  // Each side of the shorter length's threshold and of the sum's.
  std::mt19937_64 rng(Seed() + 8);
  const std::size_t t = FastDivide::kDivideThreshold;
  const std::size_t sum = FastDivide::kDivideSumThreshold;
  for (std::size_t nd : {t - 1, t, t + 1, sum / 2}) {
    for (std::size_t nq : {t - 1, t, t + 1, sum - nd - 1, sum - nd, 3 * t}) {
      for (unsigned kind = 0; kind < 5; ++kind) {
        Limbs d = Make(AnyShape(rng), nd, rng);
        d[nd - 1] = 1 + static_cast<Limb>(rng() % 99999999u);
        const Limbs n = Dividend(kind, nd + nq - 1, d, rng);
        ASSERT_TRUE(DivisionMatches(n, d, DigitKernels::DivideLimbs)) << "nd " << nd << ", nq " << nq;
      }
    }
  }
}

TEST(FastDivide, LongOperands) {
  // The quotient of a 10^6-digit dividend by a 5 * 10^5-digit divisor in the long run; in CI a
  // few thousand limbs, past two levels of the reciprocal's recursion.
  std::mt19937_64 rng(Seed() + 9);
  const std::vector<std::size_t> divisors = LongRun() ? std::vector<std::size_t>{62500, 125000} : std::vector<std::size_t>{2600};
  for (std::size_t nd : divisors) {
    for (unsigned kind : {0u, 2u, 3u, 4u}) {
      Limbs d = Make(kind == 3 ? Shape::kNines : Shape::kRandom, nd, rng);
      d[nd - 1] = 1 + static_cast<Limb>(rng() % 99999999u);
      const Limbs n = Dividend(kind, 2 * nd - 125, d, rng);
      ASSERT_TRUE(DivisionMatches(n, d, DigitKernels::DivideLimbs)) << "nd " << nd << ", kind " << kind;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// LargeValue on the fast kernels: long products, quotients and powers as texts, against GMP.

std::string RandomDigits(std::size_t count, std::mt19937_64& rng) {
  std::string s(count, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  if (count > 0 && s[0] == '0') s[0] = '4';
  return s;
}

LargeValue Read(const std::string& text) {
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  return v;
}

std::string Text(const LargeValue& v) {
  std::string out;
  LargeValue::AppendText(v, out);
  return out;
}

// The canonical text of q * 10^-fraction: no zero at the end of the fraction, no bare comma.
std::string CanonicalText(const mpz_class& q, std::size_t fraction) {
  std::string s = q.get_str();
  if (fraction == 0) return s;
  if (s.size() < fraction + 1) s.insert(0, fraction + 1 - s.size(), '0');
  s.insert(s.size() - fraction, ",");
  while (s.back() == '0') s.pop_back();
  if (s.back() == ',') s.pop_back();
  return s;
}

mpz_class PowerOfTen(std::size_t e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
  return p;
}

// The digits of a text without its comma, and how many follow the comma.
std::pair<mpz_class, std::size_t> Scaled(std::string text) {
  const std::size_t comma = text.find(',');
  std::size_t fraction = 0;
  if (comma != std::string::npos) {
    fraction = text.size() - comma - 1;
    text.erase(comma, 1);
  }
  return {mpz_class(text, 10), fraction};
}

// |a| / |b| to `fraction` digits, half away from zero, as the canonical text.
std::string ExpectedQuotient(const std::string& a, const std::string& b, std::size_t fraction) {
  const auto [x, fa] = Scaled(a);
  const auto [y, fb] = Scaled(b);
  const mpz_class num = x * PowerOfTen(fb + fraction);
  const mpz_class den = y * PowerOfTen(fa);
  mpz_class q = num / den;
  const mpz_class rem = num - q * den;
  if (2 * rem >= den) q += 1;
  return CanonicalText(q, fraction);
}

TEST(LargeValueOnFastKernels, LongQuotientsRoundHalfAwayFromZero) {
  // Dividends of twice the divisor's length past the Newton thresholds, with fractions; and
  // exact ties: a = b * Q / 10^(r+1) with Q ending in 5 (rounds up) or 4 (rounds down).
  std::mt19937_64 rng(Seed() + 11);
  const std::size_t divisorDigits = FastDivide::kDivideSumThreshold * 4 + 1000;
  for (std::size_t fraction : {0u, 1u, 7u, 30u}) {
    std::string a = RandomDigits(2 * divisorDigits + 3000, rng);
    std::string b = RandomDigits(divisorDigits, rng);
    a.insert(a.size() - 1234, ",");
    b.insert(b.size() - 77, ",");
    LargeValue out;
    LargeValue::Quotient(Read(a), Read(b), fraction, out);
    ASSERT_EQ(Text(out), ExpectedQuotient(a, b, fraction)) << "fraction " << fraction << SeedNote();
    for (char last : {'5', '4'}) {
      const std::string b2 = RandomDigits(divisorDigits, rng);
      std::string q = RandomDigits(divisorDigits + 9, rng);
      q.back() = last;
      std::string a2 = mpz_class(mpz_class(b2, 10) * mpz_class(q, 10)).get_str();
      a2.insert(a2.size() - (fraction + 1), ",");
      LargeValue::Quotient(Read(a2), Read(b2), fraction, out);
      std::string expected = q.substr(0, q.size() - 1);
      if (last == '5') expected = mpz_class(mpz_class(expected, 10) + 1).get_str();
      ASSERT_EQ(Text(out), CanonicalText(mpz_class(expected, 10), fraction)) << "tie " << last << SeedNote();
      ASSERT_EQ(Text(out), ExpectedQuotient(a2, b2, fraction));
    }
  }
}

TEST(LargeValueOnFastKernels, LongProductsWithFractions) {
  std::mt19937_64 rng(Seed() + 12);
  for (std::size_t digits : {6000u, 30000u}) {
    std::string a = RandomDigits(digits, rng) + "000";
    std::string b = RandomDigits(digits - 1111, rng);
    a.insert(a.size() - 1234, ",");
    b.insert(b.size() - 77, ",");
    LargeValue out;
    LargeValue::Multiply(Read(a), Read(b), out);
    const auto [x, fa] = Scaled(a);
    const auto [y, fb] = Scaled(b);
    ASSERT_EQ(Text(out), CanonicalText(x * y, fa + fb)) << digits << " digits" << SeedNote();
  }
}

TEST(LargeValueOnFastKernels, LongPowersOfWholeBases) {
  // Squares and products of the power's steps on the transform; 2^3321500 and 3^2000000 * 7
  // (about 10^6 digits) in the long run.
  struct CCase {
    unsigned long base, exponent;
  };
  const std::vector<CCase> cases = LongRun() ? std::vector<CCase>{{2, 3321500}, {3, 2000000}, {99999999, 30001}}
                                             : std::vector<CCase>{{2, 200000}, {3, 65537}, {99999999, 3001}};
  for (const CCase& c : cases) {
    LargeValue out;
    ASSERT_TRUE(LargeValue::Power(Read(std::to_string(c.base)), Read(std::to_string(c.exponent)), 0, 2000000, out));
    mpz_class expected;
    mpz_ui_pow_ui(expected.get_mpz_t(), c.base, c.exponent);
    ASSERT_EQ(Text(out), expected.get_str()) << c.base << "^" << c.exponent;
  }
}

}  // namespace
