// bench_large_value: LargeValue and its digit kernels side by side with GMP in one run.
//
// Every pair does the same work on both sides: the operands read from decimal text
// (FromNumberText, mpz_set_str), the operation with the same rounding (half away from zero for
// quotients and fractional powers), the result written as decimal text (AppendText,
// mpz_get_str). The BM_Kernel* rows time the limb kernels alone, limbs in and limbs out.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/LargeValue.h"

namespace {

// Pseudo-random digits, the first one non-zero.
std::string Digits(std::size_t count, unsigned seed) {
  std::string s(count, '0');
  unsigned x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>('0' + (x >> 16) % 10);
  }
  if (count > 0 && s[0] == '0') s[0] = '7';
  return s;
}

void Read(const std::string& text, LargeValue& out) {
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), out, info);
}

// --- Sum and difference of two 9900-digit whole numbers.
void BM_AddText(benchmark::State& state) {
  const std::string a = Digits(9900, 3), b = Digits(9900, 4);
  LargeValue x, y, z;
  std::string text;
  for (auto _ : state) {
    Read(a, x);
    Read(b, y);
    LargeValue::Add(x, y, z);
    text.clear();
    LargeValue::AppendText(z, text);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_AddText);

void BM_GmpAddText(benchmark::State& state) {
  const std::string a = Digits(9900, 3), b = Digits(9900, 4);
  mpz_t x, y, z;
  mpz_inits(x, y, z, nullptr);
  std::vector<char> text(9910);
  for (auto _ : state) {
    mpz_set_str(x, a.c_str(), 10);
    mpz_set_str(y, b.c_str(), 10);
    mpz_add(z, x, y);
    mpz_get_str(text.data(), 10, z);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(x, y, z, nullptr);
}
BENCHMARK(BM_GmpAddText);

// --- Product: digits per operand as the argument.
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
BENCHMARK(BM_MultiplyText)->Arg(10)->Arg(100)->Arg(1000)->Arg(4950);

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
BENCHMARK(BM_GmpMultiplyText)->Arg(10)->Arg(100)->Arg(1000)->Arg(4950);

// --- Quotient of two whole numbers to r fraction digits, rounded half away from zero:
// arguments are the digits of dividend and divisor and r.
void BM_QuotientText(benchmark::State& state) {
  const std::string a = Digits(static_cast<std::size_t>(state.range(0)), 16);
  const std::string b = Digits(static_cast<std::size_t>(state.range(1)), 17);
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
BENCHMARK(BM_QuotientText)->Args({4000, 3000, 999})->Args({1, 1, 1000})->Args({9900, 1, 1000});

void BM_GmpQuotientText(benchmark::State& state) {
  const std::string a = Digits(static_cast<std::size_t>(state.range(0)), 16);
  const std::string b = Digits(static_cast<std::size_t>(state.range(1)), 17);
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
BENCHMARK(BM_GmpQuotientText)->Args({4000, 3000, 999})->Args({1, 1, 1000})->Args({9900, 1, 1000});

// --- Power of a whole base: 2 ^ 32884 has 9900 digits, the longest exact power of two.
void BM_PowerText(benchmark::State& state) {
  const std::string exponent = std::to_string(state.range(0));
  LargeValue x, e, z;
  std::string text;
  for (auto _ : state) {
    Read("2", x);
    Read(exponent, e);
    benchmark::DoNotOptimize(LargeValue::Power(x, e, 50, 9900, z));
    text.clear();
    LargeValue::AppendText(z, text);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_PowerText)->Arg(32884);

void BM_GmpPowerText(benchmark::State& state) {
  const std::string exponent = std::to_string(state.range(0));
  mpz_t b, e, c;
  mpz_inits(b, e, c, nullptr);
  std::vector<char> text(10010);
  for (auto _ : state) {
    mpz_set_str(b, "2", 10);
    mpz_set_str(e, exponent.c_str(), 10);
    mpz_pow_ui(c, b, mpz_get_ui(e));
    mpz_get_str(text.data(), 10, c);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(b, e, c, nullptr);
}
BENCHMARK(BM_GmpPowerText)->Arg(32884);

// --- The limb kernels alone, limbs per operand as the argument.
std::vector<DigitKernels::Limb> RandomLimbs(std::size_t n, unsigned seed) {
  std::vector<DigitKernels::Limb> x(n);
  std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& limb : x) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    limb = static_cast<DigitKernels::Limb>((s >> 33) % DigitKernels::kLimbBase);
  }
  return x;
}

void BM_KernelMultiply(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 1);
  const auto b = RandomLimbs(n, 2);
  std::vector<DigitKernels::Limb> out(2 * n);
  for (auto _ : state) {
    DigitKernels::Multiply(a.data(), n, b.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_KernelMultiply)->Arg(40)->Arg(64)->Arg(128)->Arg(619);

void BM_KernelSquare(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const auto a = RandomLimbs(n, 3);
  std::vector<DigitKernels::Limb> out(2 * n);
  for (auto _ : state) {
    DigitKernels::Square(a.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_KernelSquare)->Arg(40)->Arg(64)->Arg(128)->Arg(619);

void BM_KernelDivide(benchmark::State& state) {
  const std::size_t nn = static_cast<std::size_t>(state.range(0));
  const std::size_t nd = static_cast<std::size_t>(state.range(1));
  const auto n = RandomLimbs(nn, 4);
  auto d = RandomLimbs(nd, 5);
  d.back() |= 1;
  std::vector<DigitKernels::Limb> q(nn - nd + 1), rem(nd);
  for (auto _ : state) {
    DigitKernels::DivideLimbs(n.data(), nn, d.data(), nd, q.data(), rem.data());
    benchmark::DoNotOptimize(q.data());
  }
}
BENCHMARK(BM_KernelDivide)->Args({1000, 500})->Args({1250, 2});

}  // namespace

BENCHMARK_MAIN();
