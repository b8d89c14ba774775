#pragma once
// CNumberModel: the exact value of a number text on GMP, N / 10^scale, with the rules the number
// type follows written out plainly: how a text is read, the canonical text, rounding half away
// from zero. The number tests and the fuzz target compare LargeValue with it; it shares no code
// with the type it checks.

#include <gmpxx.h>

#include <cstdint>
#include <string>

struct CNumberModel {
  mpz_class n;             // the digits as a whole number
  std::uint64_t scale = 0; // how many of them are fraction digits

  // The value of a number text: its digits, the ones after its first comma the fraction; any
  // other byte is skipped.
  static CNumberModel Read(const std::string& text);

  // The canonical text: integer digits ("0" below 1), then "," and the fraction without its
  // zeros at the end when any fraction digit is left. No sign.
  std::string Text() const;
  // Digits before the comma of the canonical text ("0" counts as one).
  std::uint64_t IntegerDigits() const;
  // The integer part (the fraction cut off).
  mpz_class IntegerPart() const;
  bool IsZero() const { return n == 0; }

  // The value rounded half away from zero to `fraction` digits (unchanged when it has fewer).
  CNumberModel Rounded(std::uint64_t fraction) const;
  // The magnitudes on the finer of the two scales.
  static void Align(const CNumberModel& a, const CNumberModel& b, mpz_class& x, mpz_class& y, std::uint64_t& scale);
  static CNumberModel Sum(const CNumberModel& a, const CNumberModel& b);
  // |a| - |b| for |a| >= |b|.
  static CNumberModel Difference(const CNumberModel& a, const CNumberModel& b);
  static int Compare(const CNumberModel& a, const CNumberModel& b);
  static CNumberModel Product(const CNumberModel& a, const CNumberModel& b);
  // a / b rounded half away from zero to `fraction` digits; b is not zero.
  static CNumberModel Quotient(const CNumberModel& a, const CNumberModel& b, std::uint64_t fraction);
  // The exact power a^e (e whole and small enough for the memory).
  static CNumberModel Power(const CNumberModel& a, unsigned long e);
};

// 10^k.
mpz_class Pow10(std::uint64_t k);
// n / d rounded half away from zero (n >= 0, d > 0).
mpz_class RoundedQuotient(const mpz_class& n, const mpz_class& d);
