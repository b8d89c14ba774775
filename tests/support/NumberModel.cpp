/*
 * Computes with decimal numbers as a GMP integer and a count of fraction digits. Read builds the
 * pair and Text prints it; sums, differences and comparisons first go through Align, while Rounded
 * and Quotient share RoundedQuotient. The other operations are exact, and zeros at the end of a
 * fraction stay in n until Text drops them.
 */
#include "tests/support/NumberModel.h"

mpz_class Pow10(std::uint64_t k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return p;
}

mpz_class RoundedQuotient(const mpz_class& n, const mpz_class& d) {
  mpz_class q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  // Doubling the remainder avoids fractions: 5/2 leaves 1, and 2 >= 2 lifts 2 to 3.
  if (2 * r >= d) ++q;
  return q;
}

CNumberModel CNumberModel::Read(const std::string& text) {
  CNumberModel m;
  std::string digits;
  bool comma = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (comma) ++m.scale;
    } else if (c == ',') {
      comma = true;
    }
  }
  // "1,50" gives n 150, scale 2. No digits means zero, since mpz_class rejects an empty string.
  m.n = digits.empty() ? mpz_class(0) : mpz_class(digits, 10);
  return m;
}

std::string CNumberModel::Text() const {
  std::string digits = n.get_str();
  // Pads so that one integer digit remains: n 5 with scale 3 becomes "0005", then "0,005".
  if (digits.size() < scale + 1) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "," + fraction;
  return text;
}

std::uint64_t CNumberModel::IntegerDigits() const {
  const std::uint64_t digits = n == 0 ? 0 : n.get_str().size();
  // n 1234 with scale 2 has two; n 5 with scale 3 has only the written "0".
  return digits > scale ? digits - scale : 1;
}

mpz_class CNumberModel::IntegerPart() const { return n / Pow10(scale); }

CNumberModel CNumberModel::Rounded(std::uint64_t fraction) const {
  if (scale <= fraction) return *this;
  // 1,25 to one digit: 125/10 rounds to 13, read as 1,3.
  return CNumberModel{RoundedQuotient(n, Pow10(scale - fraction)), fraction};
}

void CNumberModel::Align(const CNumberModel& a, const CNumberModel& b, mpz_class& x, mpz_class& y,
                         std::uint64_t& scale) {
  scale = a.scale > b.scale ? a.scale : b.scale;
  // 1,5 and 0,25 meet at scale 2 as 150 and 25.
  x = a.n * Pow10(scale - a.scale);
  y = b.n * Pow10(scale - b.scale);
}

CNumberModel CNumberModel::Sum(const CNumberModel& a, const CNumberModel& b) {
  CNumberModel r;
  mpz_class x, y;
  Align(a, b, x, y, r.scale);
  r.n = x + y;
  return r;
}

CNumberModel CNumberModel::Difference(const CNumberModel& a, const CNumberModel& b) {
  CNumberModel r;
  mpz_class x, y;
  Align(a, b, x, y, r.scale);
  r.n = x - y;
  return r;
}

int CNumberModel::Compare(const CNumberModel& a, const CNumberModel& b) {
  mpz_class x, y;
  std::uint64_t scale;
  Align(a, b, x, y, scale);
  const int c = cmp(x, y);
  // cmp promises only a sign, reduced here to -1, 0 or 1.
  return (c > 0) - (c < 0);
}

CNumberModel CNumberModel::Product(const CNumberModel& a, const CNumberModel& b) {
  return CNumberModel{a.n * b.n, a.scale + b.scale};
}

CNumberModel CNumberModel::Quotient(const CNumberModel& a, const CNumberModel& b, std::uint64_t fraction) {
  // a / b * 10^r = (A * 10^(sb + r)) / (B * 10^sa).
  return CNumberModel{RoundedQuotient(a.n * Pow10(b.scale + fraction), b.n * Pow10(a.scale)), fraction};
}

CNumberModel CNumberModel::Power(const CNumberModel& a, unsigned long e) {
  CNumberModel r;
  mpz_pow_ui(r.n.get_mpz_t(), a.n.get_mpz_t(), e);
  // 1,5 squared is 225 with scale 2; an exponent of 0 gives 1 with scale 0.
  r.scale = a.scale * e;
  return r;
}
