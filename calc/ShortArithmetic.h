#pragma once
// Exact decimal operations on short values: a magnitude M below 2^128 and a scale s, the value
// M * 10^-s. Each operation gives exactly what the general operation on LargeValue gives (the
// exact result rounded half away from zero to `fraction` fraction digits, canonical), or says
// that its operands or its result do not fit, and the caller takes the general operation. Signs
// and the capacity stay with the caller: an operation here never fails.

#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/LargeValue.h"

namespace ShortArithmetic {

__extension__ typedef unsigned __int128 CWide;

struct CDecimal {
  CWide magnitude = 0;
  std::uint64_t scale = 0;
};

// Digits of m (0 for 0).
unsigned Digits(CWide m);
// Digits before the comma of the canonical text of v ("0" counts as one).
std::uint64_t IntegerDigits(const CDecimal& v);
// v without zero fraction digits at the end; zero has scale 0.
CDecimal Canonical(CDecimal v);
// v rounded half away from zero to `fraction` fraction digits, canonical.
CDecimal Round(CDecimal v, std::uint64_t fraction);

// a * b rounded to `fraction` digits; false when the exact product reaches 2^128.
bool Multiply(const CDecimal& a, const CDecimal& b, std::uint64_t fraction, CDecimal& out);

// x^n rounded to `fraction` digits, for n >= 1 and x not zero, by squaring; `partialDigits` gets
// the integer digits of x^(n-1) (the capacity of the last multiplication is the caller's).
// False when X^n reaches 2^128 or n is 2^32 or more.
bool Power(const CDecimal& x, std::uint64_t n, std::uint64_t fraction, CDecimal& out, std::uint64_t& partialDigits);

// x^n exactly (not rounded) into out, for n >= 1 and 0 < X < kFactorLimit, whose power has at
// most kPowerDigits digits: in passes over the limbs, each multiplying by the largest power of X
// below kFactorLimit; `partialDigits` as for Power. False for any other x and n.
inline constexpr std::uint64_t kPowerDigits = 256;
bool PowerOnLimbs(const CDecimal& x, std::uint64_t n, LargeValue& out, std::uint64_t& partialDigits);

// a / b rounded to `fraction` digits into out (canonical, positive), by long division of
// A * 10^(b.scale + fraction - a.scale) by B on 64 bits: for 0 < B < 2^32 and a.scale <= b.scale +
// fraction, else false. The quotient may be as long as the rounding makes it.
bool Quotient(const CDecimal& a, const CDecimal& b, std::uint64_t fraction, LargeValue& out);

// v as a LargeValue (positive); out's memory is reused.
void ToValue(const CDecimal& v, LargeValue& out);
// Appends the text LargeValue::AppendText gives for ToValue(v) with the sign `negative` ("-0"
// included); returns the digits before the comma in it.
std::uint64_t AppendText(const CDecimal& v, bool negative, std::string& out);

// x = x * f for a whole factor 0 < f < kFactorLimit, in one pass over x's limbs (no zero limb
// at the top before or after).
inline constexpr std::uint64_t kFactorLimit = 100000000000ull;  // 10^11: x[i] * f + carry < 2^64
void MultiplyInPlace(std::vector<DigitKernels::Limb>& x, std::uint64_t f);

}  // namespace ShortArithmetic
