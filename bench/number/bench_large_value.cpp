// bench_large_value: LargeValue and its digit kernels side by side with GMP in one run.
//
// The peers: mpz_mul, mpz_pow_ui, mpz_tdiv_q(r) of the same operands. The *Text pairs time the
// whole road on both sides: the operands parsed from decimal text (mpz_set_str, Parse), the
// operation, the result printed as decimal text (mpz_get_str, ToString). The cell-level pairs
// (BM_Multiply, BM_Power, BM_Divide) let GMP start from parsed operands but still print its
// result, since ours ends in decimal digit cells. The additive operations and the text
// conversions are measured against one copy of a LargeValue, the floor of the by-value
// interface. Messages are silenced; overflow cases are timed with their message call.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/LargeValue.h"
#include "platform/core/MessageBox.h"

namespace {

// Pseudo-random digits, the first one non-zero.
std::string Digits(size_t count, unsigned seed) {
  std::string s(count, '0');
  unsigned x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>('0' + (x >> 16) % 10);
  }
  if (count > 0 && s[0] == '0') s[0] = '7';
  return s;
}

LargeValue Parsed(const std::string& text) {
  LargeValue v;
  v.Parse(CString(text.c_str()));
  return v;
}

void SilenceMessages() {
  static bool done = false;
  if (!done) {
    SetMessageBoxPresenter([](const CString&, UINT) { return IDOK; });
    done = true;
  }
}

// --- The floor: one copy.
void BM_CopyLargeValue(benchmark::State& state) {
  const LargeValue a = Parsed(Digits(4950, 1) + "," + Digits(4949, 2));
  for (auto _ : state) {
    LargeValue copy(a);
    benchmark::DoNotOptimize(&copy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyLargeValue);

// --- Additive operations and text conversion on 9900-digit operands.
void BM_Add9900(benchmark::State& state) {
  const LargeValue a = Parsed(Digits(9900, 3));
  const LargeValue b = Parsed(Digits(9900, 4));
  for (auto _ : state) {
    LargeValue r = a.Add(b);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_Add9900);

void BM_Subtract9900(benchmark::State& state) {
  const LargeValue a = Parsed(Digits(9900, 5));
  const LargeValue b = Parsed(Digits(9900, 6));
  for (auto _ : state) {
    LargeValue r = a.Subtract(b);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_Subtract9900);

void BM_AddFraction9900(benchmark::State& state) {
  const LargeValue a = Parsed("0," + Digits(9898, 7));
  const LargeValue b = Parsed("0," + Digits(9898, 8));
  for (auto _ : state) {
    LargeValue r = a.Add(b);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_AddFraction9900);

void BM_Parse9900(benchmark::State& state) {
  const CString text(Digits(4950, 9) + "," + Digits(4949, 10));
  LargeValue v;
  for (auto _ : state) {
    v.Parse(text);
    benchmark::DoNotOptimize(&v);
  }
}
BENCHMARK(BM_Parse9900);

void BM_ToString9900(benchmark::State& state) {
  const LargeValue v = Parsed(Digits(4950, 11) + "," + Digits(4949, 12));
  for (auto _ : state) {
    CString s = v.ToString();
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(BM_ToString9900);

// --- Multiplication: digits per operand as the argument.
void BM_Multiply(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const LargeValue a = Parsed(Digits(n, 13));
  const LargeValue b = Parsed(Digits(n, 14));
  for (auto _ : state) {
    LargeValue r = a.Multiply(b);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_Multiply)->Arg(10)->Arg(100)->Arg(1000)->Arg(4950);

void BM_GmpMultiply(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  mpz_t a, b, c;
  mpz_inits(a, b, c, nullptr);
  mpz_set_str(a, Digits(n, 13).c_str(), 10);
  mpz_set_str(b, Digits(n, 14).c_str(), 10);
  std::vector<char> text(2 * n + 8);
  for (auto _ : state) {
    mpz_mul(c, a, b);
    mpz_get_str(text.data(), 10, c);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(a, b, c, nullptr);
}
BENCHMARK(BM_GmpMultiply)->Arg(10)->Arg(100)->Arg(1000)->Arg(4950);

// --- Text in, text out: the operands parsed from decimal text, the result printed as decimal
// text, on both sides. These are the figures that compare with GMP fairly.
void BM_MultiplyText(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const CString a(Digits(n, 13).c_str());
  const CString b(Digits(n, 14).c_str());
  LargeValue x;
  LargeValue y;
  for (auto _ : state) {
    x.Parse(a);
    y.Parse(b);
    CString s = x.Multiply(y).ToString();
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(BM_MultiplyText)->Arg(4950);

void BM_GmpMultiplyText(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string a = Digits(n, 13);
  const std::string b = Digits(n, 14);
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
BENCHMARK(BM_GmpMultiplyText)->Arg(4950);

void BM_PowerText(benchmark::State& state) {
  const CString exponentText(std::to_string(state.range(0)).c_str());
  LargeValue base;
  LargeValue exponent;
  for (auto _ : state) {
    base.Parse("2");
    exponent.Parse(exponentText);
    CString s = base.Power(exponent).ToString();
    benchmark::DoNotOptimize(s.GetString());
  }
}
BENCHMARK(BM_PowerText)->Arg(32884);

void BM_GmpPowerText(benchmark::State& state) {
  const std::string exponentText = std::to_string(state.range(0));
  mpz_t b, e, c;
  mpz_inits(b, e, c, nullptr);
  std::vector<char> text(10010);
  for (auto _ : state) {
    mpz_set_str(b, "2", 10);
    mpz_set_str(e, exponentText.c_str(), 10);
    mpz_pow_ui(c, b, mpz_get_ui(e));
    mpz_get_str(text.data(), 10, c);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clears(b, e, c, nullptr);
}
BENCHMARK(BM_GmpPowerText)->Arg(32884);

// The quotient of two whole numbers to r fraction digits, rounded half away from zero, the way
// the calculation forms a quotient: the dividend with r zeros appended, divided by the limb
// kernels' long division, one added when twice the remainder reaches the divisor. Text in,
// text out (the digits of the quotient times 10^r).
std::string KernelQuotientText(const std::string& a, const std::string& b, size_t r) {
  using DigitKernels::Limb;
  std::vector<unsigned char> ad(a.size() + r, 0);
  for (size_t i = 0; i < a.size(); ++i) ad[r + i] = static_cast<unsigned char>(a[a.size() - 1 - i] - '0');
  std::vector<unsigned char> bd(b.size());
  for (size_t i = 0; i < b.size(); ++i) bd[i] = static_cast<unsigned char>(b[b.size() - 1 - i] - '0');
  std::vector<Limb> n(DigitKernels::LimbsFor(ad.size()));
  std::vector<Limb> d(DigitKernels::LimbsFor(bd.size()));
  DigitKernels::DigitsToLimbs(ad.data(), ad.size(), n.data());
  DigitKernels::DigitsToLimbs(bd.data(), bd.size(), d.data());
  std::vector<Limb> q(n.size() - d.size() + 2, 0);
  std::vector<Limb> rem(d.size(), 0);
  DigitKernels::DivideLimbs(n.data(), n.size(), d.data(), d.size(), q.data(), rem.data());
  const Limb carry = DigitKernels::MultiplySmall(rem.data(), rem.size(), 2);
  int cmp = carry != 0 ? 1 : 0;
  for (size_t i = d.size(); cmp == 0 && i-- > 0;)
    if (rem[i] != d[i]) cmp = rem[i] > d[i] ? 1 : -1;
  if (cmp >= 0)
    for (size_t i = 0; i < q.size() && ++q[i] == DigitKernels::kLimbBase; ++i) q[i] = 0;
  const size_t count = std::max<size_t>(DigitKernels::DecimalDigits(q.data(), q.size()), 1);
  std::vector<unsigned char> digits(count);
  DigitKernels::LimbsToDigits(q.data(), q.size(), digits.data(), count);
  std::string s(count, '0');
  for (size_t i = 0; i < count; ++i) s[i] = static_cast<char>('0' + digits[count - 1 - i]);
  return s;
}

void BM_KernelQuotientText(benchmark::State& state) {
  const std::string a = Digits(static_cast<size_t>(state.range(0)), 16);
  const std::string b = Digits(static_cast<size_t>(state.range(1)), 17);
  const size_t r = static_cast<size_t>(state.range(2));
  for (auto _ : state) {
    std::string s = KernelQuotientText(a, b, r);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_KernelQuotientText)->Args({4000, 3000, 999});

void BM_GmpQuotientText(benchmark::State& state) {
  const std::string a = Digits(static_cast<size_t>(state.range(0)), 16);
  const std::string b = Digits(static_cast<size_t>(state.range(1)), 17);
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
BENCHMARK(BM_GmpQuotientText)->Args({4000, 3000, 999});

// --- The limb kernels alone (limbs of eight digits in, limbs out), limbs per operand as the
// argument: where the products' time goes without the cells around them.
std::vector<DigitKernels::Limb> RandomLimbs(size_t n, unsigned seed) {
  std::vector<DigitKernels::Limb> x(n);
  std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& limb : x) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    limb = static_cast<DigitKernels::Limb>((s >> 33) % DigitKernels::kLimbBase);
  }
  return x;
}

void BM_KernelMultiply(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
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
  const size_t n = static_cast<size_t>(state.range(0));
  const auto a = RandomLimbs(n, 3);
  std::vector<DigitKernels::Limb> out(2 * n);
  for (auto _ : state) {
    DigitKernels::Square(a.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_KernelSquare)->Arg(40)->Arg(64)->Arg(128)->Arg(619);

// --- Powers.
void BM_Power(benchmark::State& state) {
  SilenceMessages();
  const LargeValue base = Parsed("2");
  const LargeValue exponent = Parsed(std::to_string(state.range(0)));
  for (auto _ : state) {
    LargeValue r = base.Power(exponent);
    benchmark::DoNotOptimize(&r);
  }
}
// 2^32884 is exact (9900 digits); 2^32885 is the first power of two whose n-fold product
// overflows (its last step would need 9900 + 1 digits); 2^32886 overflows too.
BENCHMARK(BM_Power)->Arg(32884)->Arg(32885)->Arg(32886);

void BM_PowerOfOneHugeExponent(benchmark::State& state) {
  const LargeValue base = Parsed("1");
  const LargeValue exponent = Parsed("4000000000");
  for (auto _ : state) {
    LargeValue r = base.Power(exponent);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_PowerOfOneHugeExponent);

void BM_GmpPower(benchmark::State& state) {
  mpz_t c;
  mpz_init(c);
  std::vector<char> text(10010);
  for (auto _ : state) {
    mpz_ui_pow_ui(c, 2, static_cast<unsigned long>(state.range(0)));
    mpz_get_str(text.data(), 10, c);
    benchmark::DoNotOptimize(text.data());
  }
  mpz_clear(c);
}
BENCHMARK(BM_GmpPower)->Arg(32884);

// --- Reciprocals: our Divide on 1 with the divisor's m_nPrecision, against GMP's quotient of
// 10^k by the divisor for the same number k of digits, plus its conversion.
std::string DivisorText(int digits) { return digits == 1 ? std::string("7") : Digits(static_cast<size_t>(digits), 15); }

void BM_Divide(benchmark::State& state) {
  const LargeValue one = Parsed("1");
  LargeValue divisor = Parsed(DivisorText(static_cast<int>(state.range(0))));
  divisor.m_nPrecision = static_cast<int>(state.range(1));
  for (auto _ : state) {
    LargeValue r = one.Divide(divisor);
    benchmark::DoNotOptimize(&r);
  }
  state.counters["digits"] = one.Divide(divisor).m_nFracLen;
}
BENCHMARK(BM_Divide)->Args({3000, 1000})->Args({1, 1000});

void BM_GmpDivide(benchmark::State& state) {
  const LargeValue one = Parsed("1");
  LargeValue divisor = Parsed(DivisorText(static_cast<int>(state.range(0))));
  divisor.m_nPrecision = static_cast<int>(state.range(1));
  const unsigned long k = one.Divide(divisor).m_nFracLen;
  mpz_t p, d, q;
  mpz_inits(p, d, q, nullptr);
  mpz_ui_pow_ui(p, 10, k);
  const std::string divisorText = DivisorText(static_cast<int>(state.range(0)));
  std::vector<char> text(k + 8);
  for (auto _ : state) {
    mpz_set_str(d, divisorText.c_str(), 10);
    mpz_tdiv_q(q, p, d);
    mpz_get_str(text.data(), 10, q);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["digits"] = static_cast<double>(k);
  mpz_clears(p, d, q, nullptr);
}
BENCHMARK(BM_GmpDivide)->Args({3000, 1000})->Args({1, 1000});

}  // namespace

BENCHMARK_MAIN();
