#pragma once
// LargeValue: an exact decimal number, the one number type of the calculator. The magnitude
// is a whole number in base 10^8 limbs (DigitKernels), least significant first, with no zero
// limb at the top (zero has no limbs); m_nScale of its digits are fraction digits. The sign is
// a flag of its own, so a zero may be negative, as a result text "-0" is.
//
// The operations work on magnitudes and ignore the signs of their operands; the caller decides
// the sign of a result. Results are canonical (no zero fraction digit at the end) unless a
// contract says otherwise. An output never aliases an input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "number/DigitKernels.h"

struct LargeValue {
  std::vector<DigitKernels::Limb> m_limbs;
  std::uint64_t m_nScale = 0;
  bool m_bNegative = false;

  // From `count` digit characters ('0'..'9', most significant first) of which the last `fraction`
  // are fraction digits; canonical, positive.
  static void FromDigits(const char* digits, std::size_t count, std::uint64_t fraction, LargeValue& out);
  // What a number text holds besides its value.
  struct CNumberText {
    std::uint64_t digits = 0;    // its digits
    std::uint64_t fraction = 0;  // digits after its first comma
    bool comma = false;          // it has a comma
  };
  // From a number text: digits, and commas and other characters that are skipped; the digits
  // after the first comma are the fraction. Canonical, positive.
  static void FromNumberText(const char* text, std::size_t length, LargeValue& out, CNumberText& info);
  // The value 1.
  static void SetOne(LargeValue& out);

  static bool IsZero(const LargeValue& x) { return x.m_limbs.empty(); }
  // Digits of the magnitude as a whole number (0 for zero).
  static std::uint64_t DigitCount(const LargeValue& x);
  // Digits before the comma in the canonical text ("0" counts as one).
  static std::uint64_t IntegerDigits(const LargeValue& x);
  // Length of the canonical text of the magnitude (digits and comma, no sign).
  static std::uint64_t TextLength(const LargeValue& x);
  // Whether the integer part is odd.
  static bool IsIntegerPartOdd(const LargeValue& x);

  // -1, 0, 1 as |a| < |b|, |a| = |b|, |a| > |b|.
  static int CompareMagnitudes(const LargeValue& a, const LargeValue& b);
  // out = |a| + |b|.
  static void Add(const LargeValue& a, const LargeValue& b, LargeValue& out);
  // out = |a| - |b|; |a| >= |b|.
  static void Subtract(const LargeValue& a, const LargeValue& b, LargeValue& out);
  // out = |a| * |b|, exact.
  static void Multiply(const LargeValue& a, const LargeValue& b, LargeValue& out);
  // |a| / |b| rounded half away from zero to `fraction` digits; b is not zero.
  static void Quotient(const LargeValue& a, const LargeValue& b, std::uint64_t fraction, LargeValue& out);
  // x rounded half away from zero to `fraction` fraction digits (the sign is kept).
  static void Round(LargeValue& x, std::uint64_t fraction);
  // Drops the zero fraction digits at the end; a zero gets scale 0.
  static void Canonicalize(LargeValue& x);

  // |x| to the power of the integer part of |e|, the exact value rounded half away from zero to
  // `fraction` digits. Refused (false) when the integer digits of |x|^(n-1) and of |x| together
  // exceed `limit`, n > 0, |x| neither 0 nor 1 (the capacity of the last multiplication).
  // Power::Raise (number/Power.h) computes it.
  static bool Power(const LargeValue& x, const LargeValue& e, std::uint64_t fraction, std::uint64_t limit, LargeValue& out);

  // Appends the canonical text: "-" when negative, the integer digits ("0" below 1), then "," and
  // the fraction digits when there are any.
  static void AppendText(const LargeValue& x, std::string& out);
};
