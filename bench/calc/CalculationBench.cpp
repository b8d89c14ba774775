// Whole calculations through the calculation function, as "=" and ziffrant-calc run them: long
// powers, products and quotients, and expressions of many operations (whose cost must grow
// linearly).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "calc/Calculate.h"

namespace {

// The first digit is drawn from 1 to 9, so the number has no leading zero and is exactly n digits
// long for n of at least 1. The generator is taken by reference, so successive calls continue one
// sequence.
std::string Digits(std::mt19937_64& rng, int n) {
  std::string s(1, static_cast<char>('1' + rng() % 9));
  for (int i = 1; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

void Run(benchmark::State& state, const std::string& expression, std::uint32_t rounding) {
  CCalcSettings settings;
  settings.m_nRounding = rounding;
  settings.m_nVisibleDigits = 1000;
  bool succeeded = true;
  for (auto _ : state) {
    const CCalcOutcome outcome = Calculate(expression, settings);
    // One failed pass marks the whole run: a refused expression could return early and pass for a
    // fast time.
    succeeded &= outcome.Succeeded();
    benchmark::DoNotOptimize(outcome.m_strFull);
  }
  if (!succeeded) state.SkipWithError("the calculation failed");
}

// The fixed seed gives the same text in every run, so timings stay comparable. Each term has 12
// integer and 6 fraction digits: 2 terms make 39 characters.
std::string Sum(int terms) {
  std::mt19937_64 rng(1);
  std::string s;
  for (int i = 0; i < terms; ++i) {
    if (i) s += '+';
    s += Digits(rng, 12);
    s += ',';
    s += Digits(rng, 6);
  }
  return s;
}
// Factors run from 2 to 99, so each adds at most two digits to the product: 1000 factors stay
// within 2000 digits.
std::string Chain(int factors) {
  std::mt19937_64 rng(2);
  std::string s;
  for (int i = 0; i < factors; ++i) {
    if (i) s += '*';
    s += std::to_string(2 + rng() % 98);
  }
  return s;
}
// Each bracket is worth between -998 and 998, so even 10000 of them total under 10 million: the
// operands stay short and the number of operations dominates.
std::string BracketSum(int terms) {
  std::mt19937_64 rng(3);
  std::string s;
  for (int i = 0; i < terms; ++i) {
    if (i) s += '+';
    s += '(';
    s += std::to_string(1 + rng() % 999);
    s += '-';
    s += std::to_string(1 + rng() % 999);
    s += ')';
  }
  return s;
}

void BM_PowerOfTwo(benchmark::State& state) { Run(state, "2^32884", 50); }
void BM_Product4950(benchmark::State& state) {
  std::mt19937_64 rng(4);
  std::string s = Digits(rng, 4950);
  s += '*';
  s += Digits(rng, 4950);
  Run(state, s, 50);
}
void BM_OneSeventh(benchmark::State& state) { Run(state, "1/7", 1000); }
// The exact result has 8092 digits, since 1000 * log10(123456789) is about 8091.5.
void BM_Power1000(benchmark::State& state) { Run(state, "123456789^1000", 50); }
void BM_Quotient4000by3000(benchmark::State& state) {
  std::mt19937_64 rng(5);
  std::string s = Digits(rng, 4000);
  s += '/';
  s += Digits(rng, 3000);
  Run(state, s, 1000);
}
void BM_Sum(benchmark::State& state) {
  Run(state, Sum(static_cast<int>(state.range(0))), 50);
  // Complexity() fits its curve against this count, so it must be the number of terms.
  state.SetComplexityN(state.range(0));
}
void BM_ProductChain(benchmark::State& state) {
  Run(state, Chain(static_cast<int>(state.range(0))), 50);
  state.SetComplexityN(state.range(0));
}
void BM_BracketSum(benchmark::State& state) {
  Run(state, BracketSum(static_cast<int>(state.range(0))), 50);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PowerOfTwo)->Unit(benchmark::kMillisecond);
// Iterations(1) fixes the loop at a single pass, so the reported time is not an average over many.
BENCHMARK(BM_Product4950)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OneSeventh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Power1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quotient4000by3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sum)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ProductChain)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_BracketSum)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

BENCHMARK_MAIN();
