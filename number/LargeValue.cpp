// Exact decimal arithmetic on limbs for the calculation. Every routine sizes its output from
// its operands; scratch vectors are reused between calls, so short operations allocate nothing
// once they have warmed up.
#include "number/LargeValue.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "number/LimbVectors.h"
#include "number/Power.h"
#include "number/TextScan.h"

namespace {

using DigitKernels::kLimbBase;
using DigitKernels::Limb;
using DigitKernels::kLimbDigits;
using Limbs = std::vector<Limb>;
using LimbVectors::Compare;
using LimbVectors::DigitAt;
using LimbVectors::Digits;
using LimbVectors::Increment;
using LimbVectors::LimbDigits;
using LimbVectors::ShiftDown;
using LimbVectors::ShiftUp;
using LimbVectors::Trim;

constexpr const CPowersOfTen<Limb>& kPow10 = kPowersOfTen<Limb>;
// A limb is read and written as one word of eight digit characters (TextScan).
static_assert(kLimbDigits == 8, "a limb is one word of digit characters");

// out = a + b.
void AddLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
  // The loops below read both sizes through these references, so out must be neither operand:
  // resizing it would change longer.size() in mid-sum and push the final carry past the end.
  const Limbs& longer = a.size() >= b.size() ? a : b;
  const Limbs& shorter = a.size() >= b.size() ? b : a;
  out.resize(longer.size() + 1);
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < shorter.size(); ++i) {
    // Two limbs and a carry come to at most 199,999,999, so one conditional subtraction of the
    // base brings the sum back into range.
    const Limb s = longer[i] + shorter[i] + carry;
    carry = s >= kLimbBase ? 1 : 0;
    out[i] = s - (carry ? kLimbBase : 0);
  }
  for (; i < longer.size(); ++i) {
    const Limb s = longer[i] + carry;
    carry = s >= kLimbBase ? 1 : 0;
    out[i] = s - (carry ? kLimbBase : 0);
  }
  // The extra top limb takes the last carry; when that is 0, Trim drops it, and two empty operands
  // (zero) give an empty sum.
  out[i] = carry;
  Trim(out);
}

// out = a - b, a >= b.
void SubtractLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
  // With a smaller than b, the borrow out of the top limb would be lost and the result would wrap
  // around the base.
  assert(Compare(a, b) >= 0);
  out.resize(a.size());
  Limb borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // t can reach the base itself: for a[i] = 0, b[i] = 99,999,999 and a borrow of 1, t is 10^8,
    // the new borrow is 1 and the limb becomes 0 + 10^8 - 10^8 = 0.
    const Limb t = (i < b.size() ? b[i] : 0) + borrow;
    borrow = a[i] < t ? 1 : 0;
    out[i] = a[i] + (borrow ? kLimbBase : 0) - t;
  }
  Trim(out);
}

// out = a * b.
void MultiplyLimbs(const Limbs& a, const Limbs& b, Limbs& out) {
  if (a.empty() || b.empty()) {
    out.clear();
    return;
  }
  // The product of two limbs is below 10^16, so it fits 64 bits and splits into two limbs without
  // the kernels. p is taken before out is written.
  if (a.size() == 1 && b.size() == 1) {
    const std::uint64_t p = static_cast<std::uint64_t>(a[0]) * b[0];
    out.assign(1, static_cast<Limb>(p % kLimbBase));
    out.push_back(static_cast<Limb>(p / kLimbBase));
    Trim(out);
    return;
  }
  out.assign(a.size() + b.size(), 0);
  // The test is for the same object, not for equal contents: x * x takes the cheaper square, while
  // two equal vectors at different addresses go through the general product.
  if (&a == &b) {
    DigitKernels::Square(a.data(), a.size(), out.data());
  } else {
    DigitKernels::Multiply(a.data(), a.size(), b.data(), b.size(), out.data());
  }
  Trim(out);
}

// q = floor(n / d), rem = n mod d; d not zero.
void DivideWithRemainder(const Limbs& n, const Limbs& d, Limbs& q, Limbs& rem) {
  assert(!d.empty());
  // Besides answering small or zero numerators at once, this ensures that n has at least as many
  // limbs as d, so the size n.size() - d.size() + 1 below can't wrap.
  if (Compare(n, d) < 0) {
    q.clear();
    rem = n;
    return;
  }
  // Short division from the top limb. The remainder r stays below d[0], so cur is below 10^16 and
  // each quotient limb is below the base. For n = 10^8 (limbs 0, 1) and d = 3, the top limb gives
  // 0 remainder 1, the next 100,000,000 / 3 = 33,333,333 remainder 1.
  if (d.size() == 1) {
    q.assign(n.size(), 0);
    std::uint64_t r = 0;
    for (std::size_t i = n.size(); i-- > 0;) {
      const std::uint64_t cur = r * kLimbBase + n[i];
      q[i] = static_cast<Limb>(cur / d[0]);
      r = cur % d[0];
    }
    Trim(q);
    rem.assign(1, static_cast<Limb>(r));
    Trim(rem);
    return;
  }
  q.assign(n.size() - d.size() + 1, 0);
  rem.assign(d.size(), 0);
  DigitKernels::DivideLimbs(n.data(), n.size(), d.data(), d.size(), q.data(), rem.data());
  Trim(q);
  Trim(rem);
}

// Whether 2 * rem >= d (the rounding goes up).
bool HalfOrMore(const Limbs& rem, const Limbs& d) {
  // Doubling the remainder keeps the test exact where halving an odd d would not. An exact half
  // goes up: 1 / 8 to two places is 100 / 8 = 12 remainder 4, and 8 >= 8 makes it 0,13.
  thread_local Limbs twice;
  AddLimbs(rem, rem, twice);
  return Compare(twice, d) >= 0;
}

// The magnitudes of a and b on the scale of the finer one; a pointer to the operand itself
// when its scale is already that one.
struct CAligned {
  const Limbs* a;
  const Limbs* b;
  std::uint64_t scale;
};
// The result may point into this thread's two scratch vectors, so it holds only until the next
// Align on the same thread, and only while the operands stay unchanged. For 1,5 and 0,25 the scale
// is 2, with magnitudes 150 and 25.
CAligned Align(const LargeValue& a, const LargeValue& b) {
  thread_local Limbs scaledA, scaledB;
  CAligned r{&a.m_limbs, &b.m_limbs, std::max(a.m_nScale, b.m_nScale)};
  if (a.m_nScale < r.scale) {
    scaledA = a.m_limbs;
    ShiftUp(scaledA, r.scale - a.m_nScale);
    r.a = &scaledA;
  }
  if (b.m_nScale < r.scale) {
    scaledB = b.m_limbs;
    ShiftUp(scaledB, r.scale - b.m_nScale);
    r.b = &scaledB;
  }
  return r;
}

}  // namespace

namespace {

// Digits and at most one comma, nothing else: the number as typed, read eight digits at a time.
// False (out untouched) for any other text.
bool FromPlainNumberText(const char* text, std::size_t length, LargeValue& out, LargeValue::CNumberText& info) {
  const std::size_t whole = TextScan::DigitRun(text, length);
  std::size_t fraction = 0;
  if (whole < length) {
    if (text[whole] != ',') return false;
    fraction = TextScan::DigitRun(text + whole + 1, length - whole - 1);
    // A second comma or any other character ends the second run early and fails this sum. Both
    // rejections come before info or out is written.
    if (whole + 1 + fraction != length) return false;
  }
  info = LargeValue::CNumberText{};
  info.comma = whole < length;
  info.fraction = fraction;
  info.digits = whole + fraction;
  out.m_bNegative = false;
  out.m_limbs.resize(DigitKernels::LimbsFor(info.digits));
  // The k-th digit without the comma is text[k] in the whole part, text[k + 1] after it.
  const auto digitAt = [&](std::size_t k) { return text[k < whole ? k : k + 1]; };
  std::size_t end = info.digits;  // one past the limb's last digit
  for (Limb& limb : out.m_limbs) {
    const std::size_t begin = end >= kLimbDigits ? end - kLimbDigits : 0;
    // The eight characters are adjacent only when the limb lies wholly on one side of the comma.
    // In "1234567,89" the lowest limb covers digits 1 to 8 and straddles it, so it is gathered
    // digit by digit as 23456789; the top limb is the single digit 1.
    if (end - begin == kLimbDigits && (end <= whole || begin >= whole)) {
      limb = TextScan::EightDigits(text + begin + (begin >= whole ? 1 : 0));
    } else {
      Limb v = 0;
      for (std::size_t k = begin; k < end; ++k) v = v * 10 + static_cast<Limb>(digitAt(k) - '0');
      limb = v;
    }
    end = begin;
  }
  Trim(out.m_limbs);
  out.m_nScale = info.fraction;
  LargeValue::Canonicalize(out);
  return true;
}

}  // namespace

// Plain text takes the fast path. Otherwise a first pass counts the digits to size the limbs and a
// second fills them from the right. Characters other than digits and commas are skipped, a minus
// sign included, so the result is not negative. Digits after the first comma count as fraction,
// and later commas change nothing.
void LargeValue::FromNumberText(const char* text, std::size_t length, LargeValue& out, CNumberText& info) {
  if (FromPlainNumberText(text, length, out, info)) return;
  info = LargeValue::CNumberText{};
  std::size_t digits = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (info.comma) ++info.fraction;
    } else if (c == ',') {
      info.comma = true;
    }
  }
  info.digits = digits;
  out.m_bNegative = false;
  out.m_limbs.resize(DigitKernels::LimbsFor(digits));
  // Eight digits per limb from the least significant end.
  std::size_t limb = 0;
  unsigned filled = 0;
  Limb v = 0;
  for (std::size_t i = length; i-- > 0;) {
    const char c = text[i];
    if (c < '0' || c > '9') continue;
    v += static_cast<Limb>(c - '0') * kPow10[filled];
    if (++filled == kLimbDigits) {
      out.m_limbs[limb++] = v;
      v = 0;
      filled = 0;
    }
  }
  // When the digit count is a multiple of eight, limb already equals the number of limbs, and an
  // unconditional store would write past the end.
  if (filled > 0) out.m_limbs[limb] = v;
  Trim(out.m_limbs);
  out.m_nScale = info.fraction;
  Canonicalize(out);
}

// The characters must all be digits, as nothing checks them here. The last `fraction` of them
// stand after the comma: "12345" with fraction 2 is 123,45, and fraction may exceed count, so "5"
// with 3 is 0,005.
void LargeValue::FromDigits(const char* digits, std::size_t count, std::uint64_t fraction, LargeValue& out) {
  out.m_bNegative = false;
  out.m_limbs.assign(DigitKernels::LimbsFor(count), 0);
  // Eight digits per limb from the least significant end.
  std::size_t limb = 0;
  std::size_t end = count;
  while (end > 0) {
    const std::size_t begin = end >= kLimbDigits ? end - kLimbDigits : 0;
    Limb v = 0;
    for (std::size_t i = begin; i < end; ++i) v = v * 10 + static_cast<Limb>(digits[i] - '0');
    out.m_limbs[limb++] = v;
    end = begin;
  }
  Trim(out.m_limbs);
  out.m_nScale = fraction;
  Canonicalize(out);
}

void LargeValue::SetOne(LargeValue& out) {
  out.m_limbs.assign(1, 1);
  out.m_nScale = 0;
  out.m_bNegative = false;
}

std::uint64_t LargeValue::DigitCount(const LargeValue& x) { return Digits(x.m_limbs); }

// A value below one still shows a 0 before the comma, hence the minimum of 1: 0,05 is the
// magnitude 5 with scale 2, one digit in all.
std::uint64_t LargeValue::IntegerDigits(const LargeValue& x) {
  const std::uint64_t digits = Digits(x.m_limbs);
  return digits > x.m_nScale ? digits - x.m_nScale : 1;
}

// Counts the comma along with the fraction, but not the minus sign that AppendText writes for a
// negative value.
std::uint64_t LargeValue::TextLength(const LargeValue& x) {
  return IntegerDigits(x) + (x.m_nScale > 0 ? x.m_nScale + 1 : 0);
}

bool LargeValue::IsIntegerPartOdd(const LargeValue& x) { return DigitAt(x.m_limbs, x.m_nScale) % 2 == 1; }

// Removes trailing zeros of the fraction so that a value has one representation; zero gets scale
// 0. Zeros of the integer part stay, through the min with the scale: 100,0 is 1000 with scale 1
// and three zeros, of which one goes.
void LargeValue::Canonicalize(LargeValue& x) {
  if (x.m_limbs.empty()) {
    x.m_nScale = 0;
    return;
  }
  if (x.m_nScale == 0 || x.m_limbs[0] % 10 != 0) return;
  std::uint64_t zeros = 0;
  std::size_t i = 0;
  // This ends inside the vector because a trimmed, non-empty magnitude has a non-zero top limb.
  while (x.m_limbs[i] == 0) {
    zeros += kLimbDigits;
    ++i;
  }
  for (Limb v = x.m_limbs[i]; v % 10 == 0; v /= 10) ++zeros;
  zeros = std::min(zeros, x.m_nScale);
  ShiftDown(x.m_limbs, zeros);
  x.m_nScale -= zeros;
}

int LargeValue::CompareMagnitudes(const LargeValue& a, const LargeValue& b) {
  // Zero has no leading digit to place, so it is settled before the digit counts are compared.
  if (a.m_limbs.empty() || b.m_limbs.empty()) return a.m_limbs.empty() ? (b.m_limbs.empty() ? 0 : -1) : 1;
  // Different counts of integer digits decide at once.
  const std::int64_t ia = static_cast<std::int64_t>(Digits(a.m_limbs)) - static_cast<std::int64_t>(a.m_nScale);
  const std::int64_t ib = static_cast<std::int64_t>(Digits(b.m_limbs)) - static_cast<std::int64_t>(b.m_nScale);
  // A difference k puts the value in [10^(k-1), 10^k), and k may be negative: 0,05 has 1 - 2 = -1
  // and 0,5 has 0. Deciding here also spares Align a long shift for values of very different size.
  if (ia != ib) return ia < ib ? -1 : 1;
  const CAligned v = Align(a, b);
  return Compare(*v.a, *v.b);
}

// Adds magnitudes and ignores both signs. out must be a third object, since the aligned pointers
// may lead straight into a and b.
void LargeValue::Add(const LargeValue& a, const LargeValue& b, LargeValue& out) {
  assert(&out != &a && &out != &b);
  const CAligned v = Align(a, b);
  AddLimbs(*v.a, *v.b, out.m_limbs);
  out.m_nScale = v.scale;
  out.m_bNegative = false;
  Canonicalize(out);
}

// Needs |a| >= |b|, which SubtractLimbs asserts after the alignment; the signs are ignored and are
// the caller's matter.
void LargeValue::Subtract(const LargeValue& a, const LargeValue& b, LargeValue& out) {
  assert(&out != &a && &out != &b);
  const CAligned v = Align(a, b);
  SubtractLimbs(*v.a, *v.b, out.m_limbs);
  out.m_nScale = v.scale;
  out.m_bNegative = false;
  Canonicalize(out);
}

void LargeValue::Multiply(const LargeValue& a, const LargeValue& b, LargeValue& out) {
  assert(&out != &a && &out != &b);
  MultiplyLimbs(a.m_limbs, b.m_limbs, out.m_limbs);
  out.m_nScale = a.m_nScale + b.m_nScale;
  out.m_bNegative = false;
  Canonicalize(out);
}

void LargeValue::Quotient(const LargeValue& a, const LargeValue& b, std::uint64_t fraction, LargeValue& out) {
  assert(!b.m_limbs.empty() && &out != &a && &out != &b);
  // |a| / |b| * 10^r = (A * 10^(fb + r)) / (B * 10^fa), A and B the magnitudes as whole numbers.
  std::uint64_t numZeros = b.m_nScale + fraction;
  std::uint64_t denZeros = a.m_nScale;
  // Cancelling the shared power of ten keeps both operands short. For 2,5 / 0,4 to two places the
  // zeros are 3 and 1, reduced to 2 and 0: 2500 / 4 = 625, which is 6,25.
  const std::uint64_t common = std::min(numZeros, denZeros);
  numZeros -= common;
  denZeros -= common;
  thread_local Limbs num, den, rem;
  num = a.m_limbs;
  ShiftUp(num, numZeros);
  den = b.m_limbs;
  ShiftUp(den, denZeros);
  DivideWithRemainder(num, den, out.m_limbs, rem);
  if (HalfOrMore(rem, den)) Increment(out.m_limbs);
  out.m_nScale = fraction;
  out.m_bNegative = false;
  Canonicalize(out);
}

void LargeValue::Round(LargeValue& x, std::uint64_t fraction) {
  if (x.m_nScale <= fraction) return;
  const std::uint64_t drop = x.m_nScale - fraction;
  // The first dropped digit alone decides, and it must be read before ShiftDown discards it.
  // Rounding 1,449 to one place drops two digits, the first of them 4, and gives 1,4.
  const bool up = DigitAt(x.m_limbs, drop - 1) >= 5;
  ShiftDown(x.m_limbs, drop);
  // The carry may run through the whole number: 9,96 to one place becomes 99, then 100 with scale
  // 1, which Canonicalize turns into 10.
  if (up) Increment(x.m_limbs);
  x.m_nScale = fraction;
  Canonicalize(x);
}

bool LargeValue::Power(const LargeValue& x, const LargeValue& e, std::uint64_t fraction, std::uint64_t limit,
                       LargeValue& out) {
  return ::Power::Raise(x, e, fraction, limit, out);
}

void LargeValue::AppendText(const LargeValue& x, std::string& out) {
  if (x.m_bNegative) out.push_back('-');
  const std::uint64_t digits = Digits(x.m_limbs);
  const std::uint64_t scale = x.m_nScale;
  // At least one digit must stand before the comma. For 0,05 (magnitude 5, scale 2) the width is
  // 3, the zero fill leaves "005", and the comma goes in at 3 - 2 = 1.
  const std::uint64_t width = std::max<std::uint64_t>(digits, scale + 1);
  const std::size_t start = out.size();
  out.append(static_cast<std::size_t>(width), '0');
  // Digits from the least significant end, eight per limb; the top limb without its zeros.
  char* p = out.data() + out.size();
  for (std::size_t i = 0; i < x.m_limbs.size(); ++i) {
    // Lower limbs need all eight digits with their inner zeros; the top limb gets what is left.
    // With nine digits in two limbs, the top one writes 9 - 8 = 1 character.
    const unsigned count = i + 1 < x.m_limbs.size() ? kLimbDigits : static_cast<unsigned>(digits - i * kLimbDigits);
    char eight[kLimbDigits];
    TextScan::WriteEightDigits(x.m_limbs[i], eight);
    p -= count;
    std::memcpy(p, eight + kLimbDigits - count, count);
  }
  // The comma goes in last, so the limbs above could be written as one unbroken run. Counting from
  // start keeps the position right after earlier text or a minus sign in out.
  if (scale > 0) out.insert(out.begin() + static_cast<std::ptrdiff_t>(start + width - scale), ',');
}

