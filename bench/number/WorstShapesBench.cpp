// bench_worst_shapes: the slowest single operations of the calculation at the default capacity
// (operands of up to 9900 characters, 9900 integer digits in a result, roundings up to 1000),
// each timed as the calculation runs it: the operation on parsed operands, then the rounding.
// The shapes are the worst found by a search over each operation (bench/README.md holds the
// table): powers of long bases near 1 from both sides to exponents of up to 9900 digits, with
// results near the capacity and below 1, by every way the power has; long quotients, products,
// sums and differences; and the shortest powers, for scale. Every operand is made from a fixed
// pseudo-random sequence.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "number/LargeValue.h"

namespace {

constexpr std::uint64_t kLimit = 9900;

// Pseudo-random digits, the first and the last not zero.
std::string Digits(std::size_t count, unsigned seed) {
  std::string s(count, '0');
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s[i] = static_cast<char>('0' + x % 10);
  }
  if (count > 0 && s[0] == '0') s[0] = '7';
  if (count > 0 && s.back() == '0') s.back() = '3';
  return s;
}

std::string Zeros(std::size_t n) { return std::string(n, '0'); }
std::string Nines(std::size_t n) { return std::string(n, '9'); }

// 2^k as decimal text.
std::string PowerOfTwo(unsigned k) {
  std::vector<std::uint32_t> v{1};  // base 10^9, least significant first
  for (unsigned i = 0; i < k; ++i) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : v) {
      const std::uint64_t t = 2ull * limb + carry;
      limb = static_cast<std::uint32_t>(t % 1000000000u);
      carry = static_cast<std::uint32_t>(t / 1000000000u);
    }
    if (carry != 0) v.push_back(carry);
  }
  std::string s = std::to_string(v.back());
  for (std::size_t i = v.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(v[i]);
    s += std::string(9 - part.size(), '0') + part;
  }
  return s;
}

LargeValue Value(const std::string& text) {
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  return v;
}

struct CShape {
  std::string name;
  char op;
  std::string a, b;
  std::uint64_t fraction;
};

// One operation as the calculation computes it: the capacity checks it makes on its operands,
// the operation, the rounding.
bool Operate(const CShape& s, const LargeValue& a, const LargeValue& b, LargeValue& out) {
  switch (s.op) {
    case '+':
      LargeValue::Add(a, b, out);
      break;
    case '-':
      LargeValue::Subtract(a, b, out);
      break;
    case '*':
      if (LargeValue::IntegerDigits(a) + LargeValue::IntegerDigits(b) > kLimit) return false;
      LargeValue::Multiply(a, b, out);
      break;
    case '/':
      LargeValue::Quotient(a, b, s.fraction, out);
      if (LargeValue::IntegerDigits(out) > kLimit) return false;
      break;
    default:
      if (!LargeValue::Power(a, b, s.fraction, kLimit, out)) return false;
      break;
  }
  LargeValue::Round(out, s.fraction);
  return true;
}

// A 9900-character base 1 + d or 1 - d with z zeros after the comma, and the power of two that
// takes it near 10^target (above 1) or 10^-target (below 1): an exponent of all ones less one.
CShape NearOnePower(bool above, std::size_t z, double target, std::uint64_t fraction, unsigned seed) {
  const std::size_t fractionDigits = 9898;
  const std::string tail = Digits(fractionDigits - z, seed);
  std::string base;
  if (above) {
    base = "1," + Zeros(z) + tail;
  } else {
    // 1 - 0.(z zeros)tail: the nines' complement plus one in the last place.
    std::string c = Zeros(z) + tail;
    for (char& ch : c) ch = static_cast<char>('9' - (ch - '0'));
    for (std::size_t i = c.size(); i-- > 0;) {
      if (c[i] == '9') {
        c[i] = '0';
        continue;
      }
      ++c[i];
      break;
    }
    base = "0," + c;
  }
  // d about (first digit of tail, tenths) * 10^-(z + 1); 2^k d ln-scale near target ln 10.
  const double log2D = std::log2((tail[0] - '0') + (tail[1] - '0') / 10.0) - (z + 1) * std::log2(10.0);
  const unsigned k = static_cast<unsigned>(std::floor(std::log2(target * std::log(10.0)) - log2D));
  const std::string name = std::string(above ? "1+d" : "1-d") + ", d=10^-" + std::to_string(z + 1) + "*r, ^2^" +
                           std::to_string(k) + " (about 10^" + (above ? "" : "-") + std::to_string(static_cast<int>(target)) +
                           "), rounding " + std::to_string(fraction);
  return {name, '^', base, PowerOfTwo(k), fraction};
}

std::vector<CShape> Shapes() {
  std::vector<CShape> shapes;
  const std::string huge = PowerOfTwo(32884);
  // Powers with a 9900-digit exponent: the inputs that once took minutes.
  for (std::uint64_t f : {1, 50, 1000}) {
    shapes.push_back({"1,(9894 zeros)1938^2^32884, rounding " + std::to_string(f), '^', "1," + Zeros(9894) + "1938", huge, f});
    shapes.push_back({"1,(9897 zeros)1^2^32884, rounding " + std::to_string(f), '^', "1," + Zeros(9897) + "1", huge, f});
  }
  shapes.push_back({"0,(9897 nines)7^2^32884, rounding 1000", '^', "0," + Nines(9897) + "7", huge, 1000});
  shapes.push_back({"1,(9894 zeros)2^2^32884 (past the capacity)", '^', "1," + Zeros(9894) + "2", huge, 50});
  shapes.push_back({"1,5^(9900-digit exponent with a fraction)", '^', "1,5", Digits(5000, 3) + "," + Digits(4899, 4), 1000});
  // Long bases near 1 to long exponents, at every distance from 1: where the squaring gives way
  // to exp(m ln x), results near the capacity or in the fraction.
  for (std::size_t z : {5, 20, 60, 100, 130, 160, 200, 300, 1000, 9000}) {
    shapes.push_back(NearOnePower(true, z, 9880, 1000, 10 + static_cast<unsigned>(z)));
    shapes.push_back(NearOnePower(false, z, 0.2, 1000, 20 + static_cast<unsigned>(z)));
  }
  shapes.push_back(NearOnePower(true, 130, 9880, 1, 140));
  // Long bases to short exponents: a base with an integer part to a result near the capacity,
  // one just below a power of ten, whole bases.
  shapes.push_back({"12,(9897 digits)^8000, rounding 1000", '^', "12," + Digits(9897, 5), "8000", 1000});
  shapes.push_back({"0,(9898 digits)^3, rounding 1000", '^', "0," + Digits(9898, 6), "3", 1000});
  shapes.push_back({"9,(9898 nines)^9899, rounding 1000", '^', "9," + Nines(9898), "9899", 1000});
  shapes.push_back({"2^32884", '^', "2", "32884", 50});
  shapes.push_back({"99999989^1237", '^', "99999989", "1237", 50});
  // Quotients, products, sums and differences of the longest operands.
  const std::string whole = Digits(9900, 7), whole2 = Digits(9900, 8);
  const std::string fraction = "0," + Digits(9898, 9), fraction2 = "0," + Digits(9898, 10);
  for (std::uint64_t f : {1, 1000}) {
    const std::string r = ", rounding " + std::to_string(f);
    shapes.push_back({"9900 digits / 9900 digits" + r, '/', whole, whole2, f});
    shapes.push_back({"9900 digits / 7" + r, '/', whole, "7", f});
    shapes.push_back({"1 / 0,(9898)" + r, '/', "1", fraction2, f});
    shapes.push_back({"0,(9898) / 0,(9898)" + r, '/', fraction, fraction2, f});
    shapes.push_back({"9899 digits / 0,(9898)" + r, '/', whole.substr(1), fraction2, f});
    shapes.push_back({"0,(9898) * 0,(9898)" + r, '*', fraction, fraction2, f});
  }
  shapes.push_back({"4950 digits * 4950 digits", '*', Digits(4950, 11), Digits(4950, 12), 1000});
  shapes.push_back({"9899 digits * 0,(9898)", '*', whole.substr(1), fraction2, 1000});
  shapes.push_back({"9899 digits + 0,(9898)", '+', whole.substr(1), fraction2, 1000});
  shapes.push_back({"9899 digits - 0,(9898)", '-', whole.substr(1), fraction2, 1000});
  // The shortest powers, for scale: exact by squaring on the stack.
  shapes.push_back({"short: 0,5^10", '^', "0,5", "10", 50});
  shapes.push_back({"short: 1,5^17", '^', "1,5", "17", 50});
  shapes.push_back({"short: 1,05^30, rounding 2", '^', "1,05", "30", 2});
  shapes.push_back({"short: 100,5^3", '^', "100,5", "3", 50});
  return shapes;
}

void Run(benchmark::State& state, const CShape& shape) {
  const LargeValue a = Value(shape.a), b = Value(shape.b);
  LargeValue out;
  bool ok = true;
  for (auto _ : state) {
    ok = Operate(shape, a, b, out);
    benchmark::DoNotOptimize(out.m_limbs.data());
  }
  state.SetLabel(ok ? std::to_string(LargeValue::TextLength(out)) + " characters" : "refused");
}

const bool kRegistered = [] {
  static const std::vector<CShape> shapes = Shapes();
  for (const CShape& shape : shapes)
    benchmark::RegisterBenchmark(shape.name.c_str(), [&shape](benchmark::State& state) { Run(state, shape); })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
