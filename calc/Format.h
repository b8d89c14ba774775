#pragma once
// The formatting: a result text shortened to a digit count, the digits left out written as a
// power of ten. The digits kept are copied, never rounded. Works on the canonical text of a value.

#include <cstdint>
#include <string>

// The short form (the field beside the input box): " e+k" for k integer digits left out,
// "e-k" for a value below 1 whose first significant digit is the k-th after the comma.
std::string FormatShortResult(const std::string& text, std::uint64_t digits);
// The full form (the input box): " *10^k" and " *10^(-k)".
std::string FormatFullResult(const std::string& text, std::uint64_t digits);
// The same into `out` (another string than `text`), which keeps its memory.
void FormatShortResult(const std::string& text, std::uint64_t digits, std::string& out);
void FormatFullResult(const std::string& text, std::uint64_t digits, std::string& out);
