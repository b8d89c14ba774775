// bench_fast_kernels: the long-operand kernels (transform product and square, division through
// a Newton reciprocal) at and around their thresholds, and long LargeValue operations side by
// side with GMP in one run.
//
// BM_Kernel* rows time limbs in and limbs out: DigitKernels' own choice (schoolbook, Karatsuba,
// long division below the thresholds) against the fast kernel called directly at the same
// length, which is how the thresholds were chosen.
//
// The *Text pairs do the same work on both sides: the operands read from decimal text
// (FromNumberText, mpz_set_str), the operation with the same rounding (half away from zero), the
// result written as decimal text (AppendText, mpz_get_str). bench/number/peer_decimal.py times
// python's decimal module on the same rows.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/FastDivide.h"
#include "number/FastMultiply.h"
#include "number/LargeValue.h"

namespace {

using DigitKernels::Limb;

// Pseudo-random digits, the first one non-zero.
std::string Digits(std::size_t count, unsigned seed) {
  std::string s(count, '0');
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < count; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    s[i] = static_cast<char>('0' + (x >> 33) % 10);
  }
  if (count > 0 && s[0] == '0') s[0] = '7';
  return s;
}

std::vector<Limb> RandomLimbs(std::size_t n, unsigned seed) {
  std::vector<Limb> x(n);
  std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& limb : x) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    limb = static_cast<Limb>((s >> 20) % DigitKernels::kLimbBase);
  }
  if (n > 0 && x.back() == 0) x.back() = 1;
  return x;
}

void Read(const std::string& text, LargeValue& out) {
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), out, info);
}

// --- Kernels: limbs per operand as the argument.
void BM_KernelMultiply(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 1), b = RandomLimbs(n, 2);
  std::vector<Limb> out(2 * n);
  for (auto _ : state) {
    DigitKernels::Multiply(a.data(), n, b.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_KernelTransformMultiply(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 1), b = RandomLimbs(n, 2);
  std::vector<Limb> out(2 * n);
  for (auto _ : state) {
    FastMultiply::TransformMultiply(a.data(), n, b.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_KernelSquare(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 1);
  std::vector<Limb> out(2 * n);
  for (auto _ : state) {
    DigitKernels::Square(a.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_KernelTransformSquare(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 1);
  std::vector<Limb> out(2 * n);
  for (auto _ : state) {
    FastMultiply::TransformSquare(a.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
#define ZIFFRANT_AROUND_TRANSFORM ->Arg(300)->Arg(400)->Arg(500)->Arg(600)->Arg(640)->Arg(720)->Arg(800)->Arg(1000)
BENCHMARK(BM_KernelMultiply) ZIFFRANT_AROUND_TRANSFORM->Arg(12500)->Arg(62375)->Arg(125000);
BENCHMARK(BM_KernelTransformMultiply) ZIFFRANT_AROUND_TRANSFORM;
BENCHMARK(BM_KernelSquare) ZIFFRANT_AROUND_TRANSFORM->Arg(62375)->Arg(125000);
BENCHMARK(BM_KernelTransformSquare) ZIFFRANT_AROUND_TRANSFORM;

// Dividend of 2n limbs by a divisor of n limbs.
void BM_KernelDivide(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto num = RandomLimbs(2 * n, 3), den = RandomLimbs(n, 4);
  std::vector<Limb> q(n + 1), rem(n);
  for (auto _ : state) {
    DigitKernels::DivideLimbs(num.data(), 2 * n, den.data(), n, q.data(), rem.data());
    benchmark::DoNotOptimize(q.data());
  }
}
void BM_KernelNewtonDivide(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto num = RandomLimbs(2 * n, 3), den = RandomLimbs(n, 4);
  std::vector<Limb> q(n + 1), rem(n);
  for (auto _ : state) {
    FastDivide::Divide(num.data(), 2 * n, den.data(), n, q.data(), rem.data());
    benchmark::DoNotOptimize(q.data());
  }
}
#define ZIFFRANT_AROUND_DIVIDE ->Arg(800)->Arg(1200)->Arg(1600)->Arg(2000)->Arg(2400)->Arg(4800)
BENCHMARK(BM_KernelDivide) ZIFFRANT_AROUND_DIVIDE->Arg(62500);
BENCHMARK(BM_KernelNewtonDivide) ZIFFRANT_AROUND_DIVIDE;

// --- Product of two n-digit whole numbers, text in and every digit out.
void BM_MultiplyText(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::string a = Digits(n, 13), b = Digits(n, 14);
  LargeValue x, y, z;
  std::string text;
  for (auto _ : state) {
    Read(a, x);
    Read(b, y);
    LargeValue::Multiply(x, y, z);
    text.clear();
    LargeValue::AppendText(z, text);
    benchmark::DoNotOptimize(text.data());
  }
}
void BM_GmpMultiplyText(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::string a = Digits(n, 13), b = Digits(n, 14);
  mpz_t x, y, z;
  mpz_inits(x, y, z, nullptr);
  std::vector<char> text(2 * n + 8);
  for (auto _ : state) {
    mpz_set_str(x, a.c_str(), 10);
    mpz_set_str(y, b.c_str(), 10);
    mpz_mul(z, x, y);
    mpz_get_str(text.data(), 10, z);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(x, y, z, nullptr);
}
#define ZIFFRANT_PRODUCT_CURVE \
  ->Arg(10)->Arg(100)->Arg(1000)->Arg(4950)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(300000)->Arg(499000)->Arg(1000000)
BENCHMARK(BM_MultiplyText) ZIFFRANT_PRODUCT_CURVE->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpMultiplyText) ZIFFRANT_PRODUCT_CURVE->Unit(benchmark::kMicrosecond);

// --- base ^ exponent * factor for whole numbers, every digit out.
void BM_PowerText(benchmark::State& state) {
  const std::string base = std::to_string(state.range(0));
  const std::string exponent = std::to_string(state.range(1));
  const std::string factor = std::to_string(state.range(2));
  LargeValue x, e, f, p, z;
  std::string text;
  for (auto _ : state) {
    Read(base, x);
    Read(exponent, e);
    Read(factor, f);
    benchmark::DoNotOptimize(LargeValue::Power(x, e, 0, 2000000, p));
    LargeValue::Multiply(p, f, z);
    text.clear();
    LargeValue::AppendText(z, text);
    benchmark::DoNotOptimize(text.data());
  }
}
void BM_GmpPowerText(benchmark::State& state) {
  const std::string base = std::to_string(state.range(0));
  const std::string exponent = std::to_string(state.range(1));
  const std::string factor = std::to_string(state.range(2));
  mpz_t b, e, f, c;
  mpz_inits(b, e, f, c, nullptr);
  std::vector<char> text(1100000);
  for (auto _ : state) {
    mpz_set_str(b, base.c_str(), 10);
    mpz_set_str(e, exponent.c_str(), 10);
    mpz_set_str(f, factor.c_str(), 10);
    mpz_pow_ui(c, b, mpz_get_ui(e));
    mpz_mul(c, c, f);
    mpz_get_str(text.data(), 10, c);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(b, e, f, c, nullptr);
}
// 2 ^ 32884 (9900 digits), 2 ^ 3321500 (999872 digits), 3 ^ 2000000 * 7 (954243 digits).
BENCHMARK(BM_PowerText)->Args({2, 32884, 1})->Args({2, 3321500, 1})->Args({3, 2000000, 7})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmpPowerText)->Args({2, 32884, 1})->Args({2, 3321500, 1})->Args({3, 2000000, 7})->Unit(benchmark::kMillisecond);

// --- Quotient of whole numbers of a and b digits to r fraction digits, half away from zero.
void BM_QuotientText(benchmark::State& state) {
  const std::string a = state.range(0) == 1 ? std::string("1") : Digits(static_cast<std::size_t>(state.range(0)), 16);
  const std::string b = state.range(1) == 1 ? std::string("7") : Digits(static_cast<std::size_t>(state.range(1)), 17);
  const std::uint64_t r = static_cast<std::uint64_t>(state.range(2));
  LargeValue x, y, z;
  std::string text;
  for (auto _ : state) {
    Read(a, x);
    Read(b, y);
    LargeValue::Quotient(x, y, r, z);
    text.clear();
    LargeValue::AppendText(z, text);
    benchmark::DoNotOptimize(text.data());
  }
}
void BM_GmpQuotientText(benchmark::State& state) {
  const std::string a = state.range(0) == 1 ? std::string("1") : Digits(static_cast<std::size_t>(state.range(0)), 16);
  const std::string b = state.range(1) == 1 ? std::string("7") : Digits(static_cast<std::size_t>(state.range(1)), 17);
  const unsigned long r = static_cast<unsigned long>(state.range(2));
  mpz_t x, y, p, q, rem;
  mpz_inits(x, y, p, q, rem, nullptr);
  std::vector<char> text(a.size() + r + 8);
  for (auto _ : state) {
    mpz_set_str(x, a.c_str(), 10);
    mpz_set_str(y, b.c_str(), 10);
    mpz_ui_pow_ui(p, 10, r);
    mpz_mul(x, x, p);
    mpz_tdiv_qr(q, rem, x, y);
    mpz_mul_2exp(rem, rem, 1);
    if (mpz_cmp(rem, y) >= 0) mpz_add_ui(q, q, 1);
    mpz_get_str(text.data(), 10, q);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(x, y, p, q, rem, nullptr);
}
// 999000 / 500000 digits to one fraction digit; 1 / 7 to 10^5 fraction digits; one of today's
// default-capacity rows.
BENCHMARK(BM_QuotientText)->Args({999000, 500000, 1})->Args({1, 1, 100000})->Args({4000, 3000, 999})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpQuotientText)->Args({999000, 500000, 1})->Args({1, 1, 100000})->Args({4000, 3000, 999})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
