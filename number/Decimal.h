#pragma once
// CDecimal: an exact decimal number of any length, the value type of the calculation. The
// magnitude is a whole number in base 10^8 limbs (DigitKernels), least significant first, with
// no zero limb at the top (zero has no limbs); m_nScale of its digits are fraction digits. The
// sign is a flag of its own, so a zero may be negative, as a result text "-0" is.
//
// The functions work on magnitudes and ignore the signs of their operands, like the digit
// routines of LargeValue; the caller decides the sign of a result. Results are canonical (no
// zero fraction digit at the end) unless a contract says otherwise. An output never aliases an
// input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"

struct CDecimal {
  std::vector<DigitKernels::Limb> m_limbs;
  std::uint64_t m_nScale = 0;
  bool m_bNegative = false;
};

namespace Decimal {

// From `count` digit characters ('0'..'9', most significant first) of which the last `fraction`
// are fraction digits; canonical, positive.
void FromDigits(const char* digits, std::size_t count, std::uint64_t fraction, CDecimal& out);
// What a number text holds besides its value.
struct CNumberText {
  std::uint64_t digits = 0;    // its digits
  std::uint64_t fraction = 0;  // digits after its first comma
  bool comma = false;          // it has a comma
};
// From a number text: digits, and commas and other characters that are skipped; the digits
// after the first comma are the fraction. Canonical, positive.
void FromNumberText(const char* text, std::size_t length, CDecimal& out, CNumberText& info);
// The value 1.
void SetOne(CDecimal& out);

inline bool IsZero(const CDecimal& x) { return x.m_limbs.empty(); }
// Digits of the magnitude as a whole number (0 for zero).
std::uint64_t DigitCount(const CDecimal& x);
// Digits before the comma in the canonical text ("0" counts as one).
std::uint64_t IntegerDigits(const CDecimal& x);
// Length of the canonical text of the magnitude (digits and comma, no sign).
std::uint64_t TextLength(const CDecimal& x);
// Whether the integer part is odd.
bool IsIntegerPartOdd(const CDecimal& x);

// -1, 0, 1 as |a| < |b|, |a| = |b|, |a| > |b|.
int CompareMagnitudes(const CDecimal& a, const CDecimal& b);
// out = |a| + |b|.
void Add(const CDecimal& a, const CDecimal& b, CDecimal& out);
// out = |a| - |b|; |a| >= |b|.
void Subtract(const CDecimal& a, const CDecimal& b, CDecimal& out);
// out = |a| * |b|, exact.
void Multiply(const CDecimal& a, const CDecimal& b, CDecimal& out);
// |a| / |b| rounded half away from zero to `fraction` digits; b is not zero.
void Quotient(const CDecimal& a, const CDecimal& b, std::uint64_t fraction, CDecimal& out);
// x rounded half away from zero to `fraction` fraction digits (the sign is kept).
void Round(CDecimal& x, std::uint64_t fraction);
// Drops the zero fraction digits at the end; a zero gets scale 0.
void Canonicalize(CDecimal& x);

// |x| to the power of the integer part of |e|, the exact value rounded half away from zero to
// `fraction` digits. Refused (false) when the integer digits of |x|^(n-1) and of |x| together
// exceed `limit`, n > 0, |x| neither 0 nor 1 (the capacity of the last multiplication).
// Huge exponents and fractions are computed with guard digits in intervals, with more digits
// until the rounding is decided, so the result is the one the exact value gives.
bool Power(const CDecimal& x, const CDecimal& e, std::uint64_t fraction, std::uint64_t limit, CDecimal& out);

// Appends the canonical text: "-" when negative, the integer digits ("0" below 1), then "," and
// the fraction digits when there are any.
void AppendText(const CDecimal& x, std::string& out);

}  // namespace Decimal
