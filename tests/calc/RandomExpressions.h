#pragma once
// Random valid expressions for the differential tests, and the environment overrides of their
// seed and count.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

// Random valid expressions of short numbers, brackets, signs and small exponents.
class CGenerator {
public:
  // leadingMark: whether a text may start with "%" (the literal model does not read one there).
  explicit CGenerator(std::uint64_t seed, bool leadingMark = true) : m_rng(seed), m_bLeadingMark(leadingMark) {}
  std::string Expression() {
    std::string s = Group(0, false);
    // The forms only the text's ends may hold: a "%" before everything (not before a bracket),
    // a comma after a last number (its second one where it has a comma).
    if (m_bLeadingMark && s[0] != '(' && Chance(5)) s.insert(0, Chance(50) ? "%" : "%%");
    if ((IsDigit(s.back()) || s.back() == '%') && Chance(5)) s += ",";
    return s;
  }

private:
  int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string Number() {
    std::string s;
    const int kind = Pick(20);
    if (kind == 0) s = "0";
    else if (kind == 1) s = std::string(1 + Pick(3), '0') + std::to_string(Pick(10));  // leading zeros
    else if (kind == 2) s = "";                                                       // ",5"
    else s = std::to_string(Pick(kind < 10 ? 10 : 10000));
    if (kind == 2 || Chance(35)) {
      s += ",";
      const int digits = 1 + Pick(3);
      for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + Pick(10));
    }
    // "%" stands for nothing after any digit: between digits, before the comma, last, and
    // more than one.
    if (Chance(12)) {
      const int marks = 1 + Pick(2);
      for (int m = 0; m < marks; ++m) {
        std::size_t at = static_cast<std::size_t>(Pick(static_cast<int>(s.size()) + 1));
        while (at > 0 && !IsDigit(s[at - 1]) && s[at - 1] != '%') --at;
        if (at > 0) s.insert(at, "%");
      }
    }
    return s;
  }
  std::string Exponent() {
    const int k = Pick(4);
    switch (Pick(9)) {
      case 0: return "(0-" + std::to_string(k) + ")";
      case 1: return "(-" + std::to_string(k) + ")";
      case 2: return "(" + std::to_string(k) + "-1)";
      case 3: return "(2*(0-" + std::to_string(k % 2) + "))";
      case 4: return std::to_string(k) + ",5";
      case 5: return "(0-1)^" + std::to_string(k);
      default: return std::to_string(k);
    }
  }
  std::string Primary(int depth, bool noPower) {
    if (depth < 3 && Chance(30)) return "(" + Group(depth + 1, noPower) + ")";
    return Number();
  }
  std::string Factor(int depth, bool noPower) {
    if (noPower || !Chance(25)) return Primary(depth, noPower);
    std::string s = Primary(depth, true) + "^" + Exponent();
    if (Chance(20)) s += "^" + std::to_string(Pick(3));
    return s;
  }
  std::string Term(int depth, bool noPower) {
    std::string s = Factor(depth, noPower);
    const int more = Pick(3);
    for (int i = 0; i < more; ++i) s += (Chance(60) ? "*" : "/") + Factor(depth, noPower);
    return s;
  }
  std::string Group(int depth, bool noPower) {
    std::string s = Chance(20) ? "-" : "";
    s += Term(depth, noPower);
    const int more = Pick(depth == 0 ? 4 : 3);
    for (int i = 0; i < more; ++i) s += (Chance(50) ? "+" : "-") + Term(depth, noPower);
    return s;
  }

  std::mt19937_64 m_rng;
  bool m_bLeadingMark;
};

inline std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}
