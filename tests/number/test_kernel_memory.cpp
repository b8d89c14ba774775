// test_kernel_memory: the heap that long LargeValue operations need at their peak, and what a
// refused allocation does in the middle of one. This program replaces the global operator new
// to count bytes and to refuse on demand, so it stays a program of its own.
//
// The peak of a product, a quotient and a power of long operands, text in and every digit out,
// stays within 64 bytes per digit of the longest operand (the operand texts not counted). A
// refusal at any allocation of a transform product or a Newton division ends it with
// std::bad_alloc, and the next operation is exact again. ZIFFRANT_LONG=1 adds operands of
// 10^6 digits.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "number/LargeValue.h"

namespace {

std::size_t g_nNow = 0;
std::size_t g_nPeak = 0;
long g_nRefuseAfter = -1;  // allocations still granted before one is refused; -1: never

void* Allocate(std::size_t n) {
  if (g_nRefuseAfter == 0) throw std::bad_alloc();
  if (g_nRefuseAfter > 0) --g_nRefuseAfter;
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  g_nNow += malloc_usable_size(p);
  if (g_nNow > g_nPeak) g_nPeak = g_nNow;
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  g_nNow -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

bool LongRun() {
  const char* env = std::getenv("ZIFFRANT_LONG");
  return env != nullptr && std::strcmp(env, "1") == 0;
}

std::string RandomDigits(std::size_t count, std::mt19937_64& rng) {
  std::string s(count, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  s[0] = '7';
  return s;
}

LargeValue Read(const std::string& text) {
  LargeValue v;
  LargeValue::CNumberText info;
  LargeValue::FromNumberText(text.data(), text.size(), v, info);
  return v;
}

enum class Operation { kProduct, kQuotient, kPower };

// Text in, the operation, text out; returns the result text.
std::string Calculate(Operation op, const std::string& a, const std::string& b) {
  LargeValue x = Read(a), y = Read(b), z;
  switch (op) {
    case Operation::kProduct: LargeValue::Multiply(x, y, z); break;
    case Operation::kQuotient: LargeValue::Quotient(x, y, 1, z); break;
    case Operation::kPower: LargeValue::Power(x, y, 0, 4000000, z); break;
  }
  std::string out;
  LargeValue::AppendText(z, out);
  return out;
}

struct CCase {
  const char* name;
  Operation op;
  std::string a, b;
  std::size_t longest;  // digits of the longest operand (of the result, for a power)
};

std::vector<CCase> Cases() {
  std::mt19937_64 rng(20261219u);
  std::vector<std::size_t> sizes = {100000};
  if (LongRun()) sizes.push_back(1000000);
  std::vector<CCase> cases;
  for (std::size_t n : sizes) {
    cases.push_back({"product", Operation::kProduct, RandomDigits(n, rng), RandomDigits(n, rng), n});
    std::string fraction = RandomDigits(2 * n, rng);
    fraction.insert(n, ",");
    cases.push_back({"product with fractions", Operation::kProduct, fraction, RandomDigits(2 * n - 3, rng), 2 * n});
    cases.push_back({"quotient", Operation::kQuotient, RandomDigits(n - n / 1000, rng), RandomDigits(n / 2, rng), n});
    cases.push_back({"long quotient by a short divisor", Operation::kQuotient, RandomDigits(n, rng), RandomDigits(n / 50, rng), n});
    // 2^e with about n digits.
    const std::size_t e = static_cast<std::size_t>(static_cast<double>(n) / 0.30103);
    cases.push_back({"power", Operation::kPower, "2", std::to_string(e), n});
  }
  return cases;
}

TEST(KernelMemory, RefusedAllocationEndsWithBadAllocAndLeavesNoDamage) {
  // Every allocation of one long product and one long quotient refused in turn (the first
  // 40 and then every 7th): each attempt ends with std::bad_alloc, and the same operation
  // right after is exact. It runs first, so that the transform's tables of roots grow (and are
  // refused) within it.
  std::mt19937_64 rng(20261220u);
  const std::string a = RandomDigits(30000, rng), b = RandomDigits(25000, rng);
  const std::string c = RandomDigits(60000, rng), d = RandomDigits(20000, rng);
  const std::string product = mpz_class(mpz_class(a, 10) * mpz_class(b, 10)).get_str();
  mpz_class q = mpz_class(c, 10) * 10 / mpz_class(d, 10);
  if (2 * (mpz_class(c, 10) * 10 - q * mpz_class(d, 10)) >= mpz_class(d, 10)) q += 1;
  std::string quotient = q.get_str();
  quotient.insert(quotient.size() - 1, ",");
  if (quotient.back() == '0') quotient.resize(quotient.size() - 2);
  for (Operation op : {Operation::kProduct, Operation::kQuotient}) {
    const std::string& x = op == Operation::kProduct ? a : c;
    const std::string& y = op == Operation::kProduct ? b : d;
    const std::string& expected = op == Operation::kProduct ? product : quotient;
    for (long refuse = 0; refuse < 400; refuse += refuse < 40 ? 1 : 7) {
      g_nRefuseAfter = refuse;
      bool refused = false;
      try {
        Calculate(op, x, y);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      g_nRefuseAfter = -1;
      if (!refused) break;  // fewer allocations than that: every one was refused once
      ASSERT_EQ(Calculate(op, x, y), expected) << "after refusing allocation " << refuse;
    }
  }
}

TEST(KernelMemory, PeakWithinSixtyFourBytesPerDigit) {
  for (const CCase& c : Cases()) {
    Calculate(c.op, "12345678901234567", "1234567");  // warm the scratch of short operations
    const std::size_t before = g_nNow;
    g_nPeak = g_nNow;
    const std::string result = Calculate(c.op, c.a, c.b);
    const double perDigit = static_cast<double>(g_nPeak - before) / static_cast<double>(c.longest);
    EXPECT_LE(perDigit, 64.0) << c.name << ", " << c.longest << " digits";
    std::printf("%-34s %8zu digits: %6.1f bytes per digit at the peak\n", c.name, c.longest, perDigit);
    EXPECT_FALSE(result.empty());
  }
}

}  // namespace
