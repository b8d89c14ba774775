#pragma once
// The power of the calculation: a decimal base to a whole exponent, exactly rounded, at a cost
// bounded for every exponent the calculation can hold.

#include <cstdint>

#include "number/LargeValue.h"

namespace Power {

// out = |x|^n with n the integer part of |e|: the exact value rounded half away from zero to
// `fraction` fraction digits (canonical, positive). x^0 is 1 for every x, 0^n is 0 and 1^n is 1.
// Refused (false, out unspecified) when n > 0, |x| is neither 0 nor 1 and the integer digits of
// |x|^(n-1) and of |x| together exceed `limit`: the capacity of the last multiplication of n
// factors. out must not alias x or e.
//
// Short powers and whole bases are computed exactly by squaring and rounded once. Other powers
// are enclosed between two bounds at a working precision taken from the size of the result, by
// squaring for a short exponent and as exp(n ln x) for a long one, with twice the digits until
// both bounds round alike; logarithms decide a certain refusal or a result that rounds to 0
// before any digit is computed.
bool Raise(const LargeValue& x, const LargeValue& e, std::uint64_t fraction, std::uint64_t limit, LargeValue& out);

}  // namespace Power
