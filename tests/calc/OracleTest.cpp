// The calculation command against an independent evaluator on random expressions. The oracle
// reads the expression with ordinary precedence (powers from the right, a leading minus
// negating its term) in exact rationals (GMP), rounding every operation half away from zero to
// the rounding setting; a negative exponent is the reciprocal of the base (rounded) raised to
// the exponent's whole magnitude, and an exponent's fraction is ignored.
//
// ZIFFRANT_SEED and ZIFFRANT_ITERATIONS change the seed and the number of expressions.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>

#include "calc/CalcTexts.h"
#include "tests/calc/CalcRun.h"
#include "tests/calc/RandomExpressions.h"

#ifndef ZIFFRANT_ORACLE_ITERATIONS
// Default number of expressions at the default capacity when the build defines no other;
// ZIFFRANT_ITERATIONS overrides it at run time.
#define ZIFFRANT_ORACLE_ITERATIONS 100000
#endif

namespace {

constexpr int kShards = 10;

// Thrown by Term and Factor, and an expected outcome for the test. It shares no base with the
// std::runtime_error thrown for unreadable text or huge exponents, so those escape the test's
// catch and fail it.
struct CDivisionByZero {};

// Recursive descent: Group calls Term, Term calls Factor, Factor calls Primary, and Primary calls
// Group again for a bracket. They share m_pos, and each leaves it on the first character it did
// not consume.
class COracle {
public:
  COracle(const std::string& text, unsigned rounding) : m_s(text), m_nRounding(rounding) {
    mpz_ui_pow_ui(m_scale.get_mpz_t(), 10, rounding);
  }
  mpq_class Value() {
    m_pos = 0;
    mpq_class v = Group();
    // Group stops at any character it cannot use, such as an unmatched ")", so leftover text means
    // the value covers only part of the expression.
    if (m_pos != m_s.size()) throw std::runtime_error("oracle: trailing text in " + m_s);
    return v;
  }

  // The canonical decimal text of a value: no trailing fraction zeros, "0" for zero.
  static std::string Text(const mpq_class& v) {
    mpq_class a = abs(v);
    mpz_class den = a.get_den();
    unsigned k = 0;
    mpz_class ten = 10;
    mpz_class num = a.get_num();
    // Finds the smallest k for which v * 10^k is whole. It ends only for denominators built from 2
    // and 5, which typed decimals and rounded results have. 1/8 stops at k = 3 with 125, giving
    // "0,125"; 1/3 would loop forever.
    while (num % den != 0) {
      num *= 10;
      ++k;
    }
    std::string digits = mpz_class(num / den).get_str();
    if (k > 0) {
      // Pads so that one digit stays in front of the comma: "5" with k = 3 becomes "0005", then
      // "0,005".
      if (digits.size() <= k) digits = std::string(k - digits.size() + 1, '0') + digits;
      digits.insert(digits.size() - k, ",");
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == ',') digits.pop_back();
    }
    return (sgn(v) < 0 ? "-" : "") + digits;
  }

private:
  // 2/3 at two digits: (2 * 100 * 2 + 3) / 6 = 403 / 6 = 67, so 0,67. The half case -1/8 gives 208
  // / 16 = 13, so -0,13.
  mpq_class Round(const mpq_class& x) const {
    // floor((2|n| * 10^r + d) / 2d) / 10^r, with the sign of x.
    mpz_class n = abs(x.get_num()) * m_scale * 2 + x.get_den();
    mpz_class q = n / (mpz_class(x.get_den()) * 2);
    mpq_class r(q, m_scale);
    // The constructor does not reduce the fraction, and GMP's rational arithmetic and comparisons
    // expect lowest terms.
    r.canonicalize();
    return sgn(x) < 0 ? mpq_class(-r) : r;
  }
  // The '\0' at the end matches no operator or bracket, so the loops stop there without a check of
  // their own.
  char Peek() const { return m_pos < m_s.size() ? m_s[m_pos] : '\0'; }

  // The minus applies to the whole first term, so "-2^2" is -4. Only operations round: a lone
  // "1,239" keeps its three fraction digits at rounding 2.
  mpq_class Group() {
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      ++m_pos;
    }
    mpq_class v = Term();
    if (negative) v = -v;
    while (Peek() == '+' || Peek() == '-') {
      const char op = m_s[m_pos++];
      const mpq_class t = Term();
      // The sum and the difference are different expression types in gmpxx, so both arms are
      // converted to mpq_class to give the conditional one type.
      v = Round(op == '+' ? mpq_class(v + t) : mpq_class(v - t));
    }
    return v;
  }
  // Works from the left and rounds after each step, so the order shows in the result: "2/3*3" at
  // rounding 2 is 0,67 * 3 = 2,01, not 2.
  mpq_class Term() {
    mpq_class v = Factor();
    while (Peek() == '*' || Peek() == '/') {
      const char op = m_s[m_pos++];
      const mpq_class f = Factor();
      if (op == '*') {
        v = Round(v * f);
      } else {
        // Must come before the division, since GMP raises a fatal arithmetic error on a zero
        // divisor.
        if (sgn(f) == 0) throw CDivisionByZero();
        v = Round(v / f);
      }
    }
    return v;
  }
  mpq_class Factor() {
    mpq_class base = Primary();
    if (Peek() != '^') return base;
    ++m_pos;
    // Recursing here groups powers from the right: "2^3^2" is 2^9 = 512.
    const mpq_class exponent = Factor();
    mpz_class whole = abs(exponent.get_num()) / exponent.get_den();
    // Tests the exponent itself, not its whole part: -0,5 has whole part 0 but still inverts the
    // base, so 0^(-0,5) is a division by zero.
    if (sgn(exponent) < 0) {
      if (sgn(base) == 0) throw CDivisionByZero();
      // Rounding before the power matters: 3^(-2) at rounding 2 is 0,33^2 = 0,1089, then 0,11.
      base = Round(1 / base);
    }
    // Keeps the power's size bounded and ensures get_ui below returns the full value rather than
    // its low bits.
    if (whole > 10000) throw std::runtime_error("oracle: exponent too large");
    mpq_class p;
    mpz_pow_ui(p.get_num_mpz_t(), base.get_num_mpz_t(), whole.get_ui());
    mpz_pow_ui(p.get_den_mpz_t(), base.get_den_mpz_t(), whole.get_ui());
    p.canonicalize();
    return Round(p);
  }
  mpq_class Primary() {
    if (Peek() == '(') {
      ++m_pos;
      mpq_class v = Group();
      if (Peek() != ')') throw std::runtime_error("oracle: missing bracket in " + m_s);
      ++m_pos;
      return v;
    }
    std::string intPart, fracPart;
    bool comma = false;
    // "%" is skipped, so "1%2" reads as 12, and ",5" leaves intPart empty and reads as 0,5.
    while (m_pos < m_s.size()) {
      const char c = m_s[m_pos];
      if (c >= '0' && c <= '9') {
        (comma ? fracPart : intPart) += c;
      } else if (c == ',') {
        comma = true;
      } else if (c != '%') {
        break;
      }
      ++m_pos;
    }
    const std::string digits = intPart + fracPart;
    // The explicit base is needed because "0,25" gives the digits "025", which GMP's automatic
    // base would read as octal.
    mpz_class n(digits.empty() ? std::string("0") : digits, 10);
    mpz_class d;
    mpz_ui_pow_ui(d.get_mpz_t(), 10, fracPart.size());
    mpq_class v(n, d);
    v.canonicalize();
    return v;
  }

  std::string m_s;
  size_t m_pos = 0;
  unsigned m_nRounding;
  mpz_class m_scale;
};

// Shards of the random expressions, at the default capacity and at the largest (a tenth of the
// expressions there).
class COracleTest : public ::testing::TestWithParam<std::tuple<int, std::uint32_t>> {};

TEST_P(COracleTest, MatchesExactRationals) {
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261219);
  const int shard = std::get<0>(GetParam());
  const std::uint32_t capacity = std::get<1>(GetParam());
  const std::uint64_t all = EnvNumber("ZIFFRANT_ITERATIONS", ZIFFRANT_ORACLE_ITERATIONS);
  // Rounded up so that a small ZIFFRANT_ITERATIONS still leaves at least one expression at the
  // largest capacity.
  const std::uint64_t iterations = capacity == CalcLimits::kCapacityDefault ? all : (all + 9) / 10;
  // The first shards take the remainder: 23 iterations give shards 0 to 2 three each and the other
  // seven two each, 23 in all.
  const std::uint64_t count = iterations / kShards + (static_cast<std::uint64_t>(shard) < iterations % kShards ? 1 : 0);
  CGenerator generator(seed * 1000003u + static_cast<std::uint64_t>(shard));
  // A separate engine, so drawing a rounding does not shift the sequence of expressions.
  std::mt19937_64 settings(seed + static_cast<std::uint64_t>(shard));
  static const unsigned kRoundings[] = {0, 1, 2, 3, 5, 8, 20, 50};
  int failures = 0;
  std::uint64_t divisionsByZero = 0;
  // Stops after five mismatches to keep a broken run's output readable.
  for (std::uint64_t i = 0; i < count && failures < 5; ++i) {
    const std::string expression = generator.Expression();
    const unsigned rounding = kRoundings[settings() % 8];
    std::string expected;
    bool refused = false;
    try {
      expected = COracle::Text(COracle(expression, rounding).Value());
    } catch (const CDivisionByZero&) {
      refused = true;
      ++divisionsByZero;
    }
    const CCalcOutcome outcome = Calc(expression, rounding, CCalcSettings::kAllDigits, capacity);
    const std::string got = outcome.Succeeded() ? outcome.m_strFull : std::string(outcome.m_strMessage);
    bool ok;
    if (refused) {
      // Both the failure kind and its message must match, so a refusal for another reason counts
      // as a mismatch.
      ok = outcome.m_failure == CCalcFailure::kDivisionByZero && outcome.m_strMessage == CalcTexts::kDivisionByZero;
    } else {
      // A zero may come out as "-0" where a negative operand met a zero.
      ok = outcome.Succeeded() && (got == expected || (expected == "0" && got == "-0"));
    }
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " (ZIFFRANT_SEED), capacity " << capacity << ", shard " << shard
                    << ", expression " << i << ": «"
                    << expression << "» with rounding " << rounding << "\n  expected: "
                    << (refused ? "division by zero" : expected) << "\n  got:      " << got;
    }
  }
  RecordProperty("divisions_by_zero", static_cast<int>(divisionsByZero));
}

INSTANTIATE_TEST_SUITE_P(Shards, COracleTest,
                         ::testing::Combine(::testing::Range(0, kShards),
                                            ::testing::Values(CalcLimits::kCapacityDefault, CalcLimits::kCapacityMax)));

// A random integer of exactly n digits.
std::string Digits(std::mt19937_64& rng, std::uint32_t n) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  // A nonzero first digit keeps the number at its full length and, for the operands used as
  // divisors, rules out zero.
  if (n > 0) s[0] = static_cast<char>('1' + rng() % 9);
  return s;
}

// The decimal text of round(x, r) with no trailing fraction zeros, computed once on integers.
std::string RoundedText(const mpq_class& x, std::uint32_t r) {
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, r);
  const mpz_class num = abs(x.get_num()) * scale * 2 + x.get_den();
  const mpz_class q = num / (mpz_class(x.get_den()) * 2);
  std::string digits = q.get_str();
  if (r > 0) {
    if (digits.size() <= r) digits = std::string(r - digits.size() + 1, '0') + digits;
    digits.insert(digits.size() - r, ",");
    while (digits.back() == '0') digits.pop_back();
    // The zero stripping above stops at the comma at the latest, so whole-number zeros survive:
    // "100,00" becomes "100," and then "100".
    if (digits.back() == ',') digits.pop_back();
  }
  // Tests q as well as x, so a negative value that rounds to zero prints as "0".
  return (sgn(x) < 0 && q != 0 ? "-" : "") + digits;
}

// The digits are joined and divided by 10 to the fraction's length: "0" and "25" give 25/100 =
// 1/4. An empty fraction divides by 1.
mpq_class Exact(const std::string& intDigits, const std::string& fracDigits) {
  mpz_class d;
  mpz_ui_pow_ui(d.get_mpz_t(), 10, fracDigits.size());
  mpq_class v(mpz_class(intDigits + fracDigits, 10), d);
  v.canonicalize();
  return v;
}

// Operands at the operand limit of the largest capacity in sums, differences, products and
// quotients, against the exact value rounded once.
TEST(COracleLongOperandsTest, OperandsAtTheLargestCapacity) {
  const std::uint32_t capacity = CalcLimits::kCapacityMax;
  const std::uint32_t limit = CalcLimits::OperandLimit(capacity);
  const std::uint64_t seed = EnvNumber("ZIFFRANT_SEED", 20261223);
  std::mt19937_64 rng(seed);
  // A typed number has at most `limit` characters, and the two operands of a product at most
  // `limit` digits together.
  const std::string a = Digits(rng, limit), b = Digits(rng, limit);
  const std::string shortOne = Digits(rng, 99), rest = Digits(rng, limit - 99);
  const std::string half = Digits(rng, limit / 2), half2 = Digits(rng, limit / 2);
  // Two digits short of the limit because the "0," in front takes two characters.
  const std::string fa = Digits(rng, limit - 2), fb = Digits(rng, limit - 2);
  const std::string ha = Digits(rng, limit / 2 - 1), hb = Digits(rng, limit / 2 - 1);
  struct CCase {
    std::string text;
    mpq_class exact;
    std::uint32_t rounding;
  };
  const mpq_class qa = Exact(a, ""), qb = Exact(b, ""), qh = Exact(half, ""), qh2 = Exact(half2, "");
  const mpq_class qs = Exact(shortOne, ""), qr = Exact(rest, "");
  const mpq_class qfa = Exact("0", fa), qfb = Exact("0", fb), qha = Exact("0", ha), qhb = Exact("0", hb);
  // The roundings suit the sizes: shortOne / a starts with roughly limit - 99 fraction zeros, so
  // only a rounding near the limit leaves significant digits to compare.
  const CCase cases[] = {
      {a + "+" + b, qa + qb, 50},
      {a + "-" + b, qa - qb, 50},
      {rest + "*" + shortOne, qr * qs, 50},
      {half + "*" + half2, qh * qh2, 50},
      {a + "/" + half, qa / qh, 1},
      {shortOne + "/" + a, qs / qa, limit},
      {"0," + ha + "*0," + hb, qha * qhb, limit / 3},
      {"0," + fa + "+0," + fb, qfa + qfb, limit},
      {"0," + fa + "/0," + ha, qfa / qha, limit},
  };
  for (const CCase& c : cases) {
    const CCalcOutcome outcome = Calc(c.text, c.rounding, CCalcSettings::kAllDigits, capacity);
    const std::string expected = RoundedText(c.exact, c.rounding);
    const std::string got = outcome.Succeeded() ? outcome.m_strFull : std::string(outcome.m_strMessage);
    const std::string shown = c.text.size() > 60 ? c.text.substr(0, 30) + "…" + c.text.substr(c.text.size() - 30) : c.text;
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both huge strings; the message
    // shows an excerpt, the lengths and the first differing position instead.
    EXPECT_TRUE(got == expected) << "seed " << seed << " (ZIFFRANT_SEED): «" << shown << "» with rounding "
                                 << c.rounding << ": " << got.substr(0, 80) << " (" << got.size() << " characters), expected " << expected.size()
                                 << "; first difference at "
                                 << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
                                        got.begin();
  }
}

}  // namespace
