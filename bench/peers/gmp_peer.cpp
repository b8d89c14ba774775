// gmp_peer: the GMP side of bench/peers/compare.py. Reads one calculation per line from
// standard input, each a single operation on two whole numbers in decimal text ("A*B", "A^B"
// or "A/B"), and prints each result as decimal text, one line each, written once at the end
// as ziffrant-calc writes a batch. A quotient is rounded half away from zero to --rounding
// fraction digits and printed with a comma, without trailing zeros, as ziffrant-calc prints
// it. So GMP does the work ziffrant-calc does for these lines: decimal text in, the
// operation, decimal text out.
//
//     gmp_peer [--rounding N] < calculations

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The result of one line, or false for a line that is not one of the three forms.
bool Calculate(const std::string& line, unsigned long rounding, std::string& out, mpz_t a, mpz_t b, mpz_t c,
               mpz_t r) {
  const std::size_t op = line.find_first_of("*^/");
  if (op == std::string::npos || op == 0 || op + 1 >= line.size()) return false;
  const std::string left = line.substr(0, op);
  const std::string right = line.substr(op + 1);
  if (mpz_set_str(a, left.c_str(), 10) != 0 || mpz_set_str(b, right.c_str(), 10) != 0) return false;
  const char kind = line[op];
  std::size_t point = 0;  // fraction digits of the printed result
  if (kind == '*') {
    mpz_mul(c, a, b);
  } else if (kind == '^') {
    if (!mpz_fits_ulong_p(b)) return false;
    mpz_pow_ui(c, a, mpz_get_ui(b));
  } else {
    if (mpz_sgn(b) == 0) return false;
    mpz_ui_pow_ui(c, 10, rounding);
    mpz_mul(a, a, c);
    mpz_tdiv_qr(c, r, a, b);
    mpz_mul_2exp(r, r, 1);
    if (mpz_cmpabs(r, b) >= 0) mpz_add_ui(c, c, 1);
    point = rounding;
  }
  std::vector<char> text(mpz_sizeinbase(c, 10) + 2);
  mpz_get_str(text.data(), 10, c);
  out.assign(text.data());
  if (point > 0) {
    if (out.size() <= point) out.insert(0, point + 1 - out.size(), '0');
    out.insert(out.size() - point, 1, ',');
    while (out.back() == '0') out.pop_back();
    if (out.back() == ',') out.pop_back();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long rounding = 50;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounding") == 0 && i + 1 < argc) {
      rounding = std::strtoul(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: gmp_peer [--rounding N] < calculations\n");
      return 2;
    }
  }
  std::ios::sync_with_stdio(false);
  mpz_t a, b, c, r;
  mpz_inits(a, b, c, r, nullptr);
  std::string line;
  std::string result;
  std::string output;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (Calculate(line, rounding, result, a, b, c, r)) {
      output += result;
    } else {
      std::fprintf(stderr, "gmp_peer: not a calculation of the form A*B, A^B or A/B\n");
      status = 1;
    }
    output += '\n';
  }
  mpz_clears(a, b, c, r, nullptr);
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) return 1;
  return status;
}
