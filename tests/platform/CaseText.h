#pragma once
// A short, readable form of a case's text for the names of parameterised tests: printable
// ASCII as it is, other bytes as \xNN, cut after 24 characters.
#include <cstdio>
#include <string>
#include <string_view>

inline std::string CaseText(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    if (out.size() >= 24) return out + "...";
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      out += ch;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out.empty() ? "(empty)" : out;
}
