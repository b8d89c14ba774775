// LargeValue: every operation gives the digit cells, lengths, sign flag and messages of its
// digit-by-digit definition, but computes them in bulk: whole words of cells for the additive
// operations, block moves for the shifts, and the limb kernels of DigitKernels for products,
// powers and reciprocals.
//
// Lengths are honoured as far as the arrays reach: a cell past the arrays reads as 0 and
// nothing is ever written past them, whatever lengths or precision a caller gives.

#include "number/LargeValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "number/DigitKernels.h"
#include "number/NumberTexts.h"
#include "platform/core/MessageBox.h"

static_assert(LARGEVALUE_LIMIT < LARGEVALUE_CAPACITY, "a sum's carry digit needs one spare cell");
static_assert(LARGEVALUE_LIMIT >= 8, "SetFromFloat parses texts of at least eight characters");

namespace {

using std::uint64_t;
using DigitKernels::Limb;

constexpr uint64_t kCapacity = LARGEVALUE_CAPACITY;
constexpr uint64_t kLimit = LARGEVALUE_LIMIT;
constexpr uint64_t kOnes = 0x0101010101010101ull;

unsigned g_overflowCount = 0;

// Shows the capacity message and counts it, so callers can tell that an operation overflowed.
void ReportOverflow() {
  ++g_overflowCount;
  AfxMessageBox(CString::FromUtf8(NumberTexts::kOverflow));
}

uint64_t Clamp(uint64_t length) { return length < kCapacity ? length : kCapacity; }
unsigned char CellAt(const unsigned char* cells, uint64_t k) { return k < kCapacity ? cells[k] : 0; }

uint64_t Load(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Whether all eight bytes of a word are the characters '0' .. '9'.
bool AllDigits(uint64_t w) {
  const uint64_t high = 0x8080808080808080ull;
  // Below '0': w - '0' borrows into the byte's top bit; above '9': w + (127 - '9') sets it.
  const uint64_t below = (w | high) - kOnes * '0';
  const uint64_t above = (w & ~high) + kOnes * (127 - '9');
  return ((~below | above | w) & high) == 0;
}

// Eight decimal digits per word, least significant digit in the lowest byte.
// x + y + carryIn digit by digit: adding 246 to every byte turns a decimal carry into a binary
// one; the bytes that did not carry are then 246..255 and get their 246 back.
uint64_t AddDigitWords(uint64_t x, uint64_t y, unsigned& carry) {
  uint64_t t = x + y;
  unsigned c1 = __builtin_add_overflow(t, 0xF6F6F6F6F6F6F6F6ull, &t);
  unsigned c2 = __builtin_add_overflow(t, static_cast<uint64_t>(carry), &t);
  carry = c1 | c2;
  const uint64_t noCarry = (t >> 7) & kOnes;
  return t - noCarry * 246;
}

// x - y - borrowIn digit by digit: a byte that borrowed wraps to 247..255 and needs 10 added,
// i.e. 246 taken off.
uint64_t SubtractDigitWords(uint64_t x, uint64_t y, unsigned& borrow) {
  uint64_t t;
  unsigned b1 = __builtin_sub_overflow(x, y, &t);
  unsigned b2 = __builtin_sub_overflow(t, static_cast<uint64_t>(borrow), &t);
  borrow = b1 | b2;
  const uint64_t borrowed = (t >> 7) & kOnes;
  return t - borrowed * 246;
}

// Digit string of a value: fraction cells from the last to the tenths, then the integer cells
// from the units up (the value times 10^fracLen as a whole number, least significant first).
void DigitString(const LargeValue& v, unsigned char* out) {
  const uint64_t f = v.m_nFracLen;
  for (uint64_t k = 0; k < f; ++k) out[k] = v.m_FracDigits[f - 1 - k];
  std::memcpy(out + f, v.m_IntDigits, v.m_nIntLen);
}

std::vector<Limb> ToLimbs(const unsigned char* digits, uint64_t count) {
  std::vector<Limb> limbs(DigitKernels::LimbsFor(count) + 1, 0);
  DigitKernels::DigitsToLimbs(digits, count, limbs.data());
  return limbs;
}

// The value 1 with the lengths of the constructor's zero.
LargeValue One() {
  LargeValue one;
  one.m_IntDigits[0] = 1;
  return one;
}

// Places a digit string (least significant first) into the cells of a fresh value: its lowest
// `fraction` digits become the fraction (the tenths the highest of them), the next `intCount`
// digits the integer part. The other cells stay 0; the caller sets the lengths.
void PlaceDigits(LargeValue& r, const unsigned char* digits, uint64_t intCount, uint64_t fraction) {
  for (uint64_t j = 0; j < fraction; ++j) r.m_FracDigits[j] = digits[fraction - 1 - j];
  std::memcpy(r.m_IntDigits, digits + fraction, intCount);
}

}  // namespace

unsigned LargeValue::OverflowCount() { return g_overflowCount; }

LargeValue::LargeValue() : m_bNegative(0), m_nIntLen(1), m_nFracLen(0), m_nPrecision(50) {
  std::memset(m_IntDigits, 0, sizeof m_IntDigits);
  std::memset(m_FracDigits, 0, sizeof m_FracDigits);
}

LargeValue::LargeValue(const LargeValue& other)
    : m_strValue(other.m_strValue),
      m_strExtra(other.m_strExtra),
      m_bNegative(other.m_bNegative),
      m_nIntLen(other.m_nIntLen),
      m_nFracLen(other.m_nFracLen),
      m_nPrecision(other.m_nPrecision) {
  std::memcpy(m_IntDigits, other.m_IntDigits, sizeof m_IntDigits);
  std::memcpy(m_FracDigits, other.m_FracDigits, sizeof m_FracDigits);
}

LargeValue& LargeValue::operator=(const LargeValue& other) {
  if (this != &other) {
    m_strValue = other.m_strValue;
    m_strExtra = other.m_strExtra;
    m_bNegative = other.m_bNegative;
    m_nIntLen = other.m_nIntLen;
    m_nFracLen = other.m_nFracLen;
    std::memcpy(m_IntDigits, other.m_IntDigits, sizeof m_IntDigits);
    std::memcpy(m_FracDigits, other.m_FracDigits, sizeof m_FracDigits);
    m_nPrecision = other.m_nPrecision;
  }
  return *this;
}

LargeValue::~LargeValue() = default;

void LargeValue::Assign(LargeValue v) {
  std::memcpy(m_IntDigits, v.m_IntDigits, sizeof m_IntDigits);
  std::memcpy(m_FracDigits, v.m_FracDigits, sizeof m_FracDigits);
  m_nIntLen = v.m_nIntLen;
  m_nFracLen = v.m_nFracLen;
  m_bNegative = v.m_bNegative;
}

void LargeValue::Clear() {
  std::memset(m_IntDigits, 0, sizeof m_IntDigits);
  std::memset(m_FracDigits, 0, sizeof m_FracDigits);
  m_strValue.Empty();
  m_strExtra.Empty();
  m_nIntLen = 0;
  m_nFracLen = 0;
  m_bNegative = 0;
}

void LargeValue::Parse(CString text) {
  if (static_cast<uint64_t>(text.GetLength()) > kLimit) {
    ReportOverflow();
    return;
  }
  std::memset(m_IntDigits, 0, sizeof m_IntDigits);
  std::memset(m_FracDigits, 0, sizeof m_FracDigits);
  // The normal form in one pass: a leading comma gets a 0 in front; with a comma, trailing
  // zeros go (the comma stops this); leading zeros go unless a comma follows.
  std::string& s = text.Str();
  if (!s.empty() && s[0] == ',') s.insert(s.begin(), '0');
  const size_t comma = s.find(',');
  size_t end = s.size();
  if (comma != std::string::npos)
    while (end > 0 && s[end - 1] == '0') --end;
  size_t begin = 0;
  while (end - begin >= 2 && s[begin] == '0' && s[begin + 1] != ',') ++begin;
  s.resize(end);
  s.erase(0, begin);
  m_strValue = std::move(text);
  const std::string& t = m_strValue.Str();
  const size_t p = t.find(',');
  const size_t intCount = p == std::string::npos ? t.size() : p;
  const size_t fracCount = p == std::string::npos ? 0 : t.size() - p - 1;
  // A character that is not a digit leaves a 0 cell that still counts. Eight characters at a
  // time where all eight are digits; the integer cells take them in reverse order.
  const unsigned char* chars = reinterpret_cast<const unsigned char*>(t.data());
  auto cell = [](unsigned char ch) {
    const unsigned d = ch - static_cast<unsigned>('0');
    return static_cast<unsigned char>(d <= 9 ? d : 0);
  };
  size_t i = 0;
  for (; i + 8 <= intCount; i += 8) {
    uint64_t w = Load(chars + i);
    if (!AllDigits(w)) break;
    Store(m_IntDigits + intCount - 8 - i, __builtin_bswap64(w - kOnes * '0'));
  }
  for (; i < intCount; ++i) m_IntDigits[intCount - 1 - i] = cell(chars[i]);
  const unsigned char* fraction = fracCount > 0 ? chars + p + 1 : chars;
  i = 0;
  for (; i + 8 <= fracCount; i += 8) {
    uint64_t w = Load(fraction + i);
    if (!AllDigits(w)) break;
    Store(m_FracDigits + i, w - kOnes * '0');
  }
  for (; i < fracCount; ++i) m_FracDigits[i] = cell(fraction[i]);
  m_nIntLen = static_cast<unsigned>(intCount);
  m_nFracLen = static_cast<unsigned>(fracCount);
}

CString LargeValue::ToString() const {
  const uint64_t intLen = Clamp(m_nIntLen);
  const uint64_t fracLen = Clamp(m_nFracLen);
  unsigned char largest = 0;
  for (uint64_t k = 0; k < intLen; ++k) largest = std::max(largest, m_IntDigits[k]);
  for (uint64_t k = 0; k < fracLen; ++k) largest = std::max(largest, m_FracDigits[k]);
  if (largest > 9) {
    // A cell outside 0..9 prints as its number ("%0i"), and the stripping works on that text.
    CString s;
    CString cell;
    for (uint64_t k = intLen; k-- > 0;) {
      cell.Format("%0i", static_cast<int>(m_IntDigits[k]));
      s += cell;
    }
    if (fracLen > 0) {
      s += ',';
      for (uint64_t k = 0; k < fracLen; ++k) {
        cell.Format("%0i", static_cast<int>(m_FracDigits[k]));
        s += cell;
      }
    }
    if (s.Find(',') >= 0)
      while (s.GetLength() > 0 && s[s.GetLength() - 1] == '0') s.Delete(s.GetLength() - 1);
    if (!(s == "0"))
      while (s.GetLength() > 1 && s[0] == '0') s.Delete(0);
    if (s.IsEmpty()) s = "0";
    if (s[0] == ',') s.Insert(0, '0');
    if (s[s.GetLength() - 1] == ',') s.Delete(s.GetLength() - 1);
    if (m_bNegative != 0) s.Insert(0, '-');
    return s;
  }
  // Digits: the integer part without leading zeros ("0" if none is left), then "," and the
  // fraction without trailing zeros if any digit remains.
  uint64_t top = intLen;
  while (top > 0 && m_IntDigits[top - 1] == 0) --top;
  uint64_t fracEnd = fracLen;
  while (fracEnd > 0 && m_FracDigits[fracEnd - 1] == 0) --fracEnd;
  std::string s;
  s.resize((m_bNegative != 0 ? 1 : 0) + (top > 0 ? top : 1) + (fracEnd > 0 ? fracEnd + 1 : 0));
  char* out = s.data();
  if (m_bNegative != 0) *out++ = '-';
  if (top == 0) *out++ = '0';
  // Eight cells at a time: the integer cells from the top down, the fraction cells in order.
  uint64_t k = top;
  for (; k >= 8; k -= 8, out += 8) Store(reinterpret_cast<unsigned char*>(out), __builtin_bswap64(Load(m_IntDigits + k - 8)) + kOnes * '0');
  for (; k-- > 0;) *out++ = static_cast<char>('0' + m_IntDigits[k]);
  if (fracEnd > 0) {
    *out++ = ',';
    uint64_t j = 0;
    for (; j + 8 <= fracEnd; j += 8, out += 8) Store(reinterpret_cast<unsigned char*>(out), Load(m_FracDigits + j) + kOnes * '0');
    for (; j < fracEnd; ++j) *out++ = static_cast<char>('0' + m_FracDigits[j]);
  }
  return CString(std::move(s));
}

void LargeValue::SetFromFloat(float f) {
  CString s;
  s.Format("%f", static_cast<double>(f));
  if (s.GetLength() > 0 && s[0] == '-') {
    m_bNegative = 1;
    s.Delete(0);
  }
  s.Replace('.', ',');
  Parse(s);
}

void LargeValue::SetFracLen(unsigned n) { m_nFracLen = n; }

void LargeValue::SetNegative(int flag) {
  if (flag != 0) m_bNegative = 1;
}

LargeValue LargeValue::Add(LargeValue other) const {
  const uint64_t I = std::max(m_nIntLen, other.m_nIntLen);
  const uint64_t F = std::max(m_nFracLen, other.m_nFracLen);
  LargeValue result;
  if (I > kLimit || F > kLimit) {
    ReportOverflow();
    result.SetFromFloat(0.0f);
    return result;
  }
  // Both operands are read up to the longer lengths, cells past their own lengths included.
  unsigned carry = 0;
  uint64_t k = F;
  for (; k >= 8; k -= 8) {
    const uint64_t x = __builtin_bswap64(Load(m_FracDigits + k - 8));
    const uint64_t y = __builtin_bswap64(Load(other.m_FracDigits + k - 8));
    Store(result.m_FracDigits + k - 8, __builtin_bswap64(AddDigitWords(x, y, carry)));
  }
  // The head: fewer than eight cells are left.
  for (unsigned h = static_cast<unsigned>(k & 7); h-- > 0;) {
    unsigned s = m_FracDigits[h] + other.m_FracDigits[h] + carry;
    carry = s > 9 ? 1 : 0;
    result.m_FracDigits[h] = static_cast<unsigned char>(s - 10 * carry);
  }
  // Zero digits at the end of the sum's fraction are dropped.
  uint64_t fracEnd = F;
  while (fracEnd >= 8 && Load(result.m_FracDigits + fracEnd - 8) == 0) fracEnd -= 8;
  while (fracEnd > 0 && result.m_FracDigits[fracEnd - 1] == 0) --fracEnd;
  result.m_nFracLen = static_cast<unsigned>(fracEnd);
  uint64_t j = 0;
  for (; j + 8 <= I; j += 8)
    Store(result.m_IntDigits + j, AddDigitWords(Load(m_IntDigits + j), Load(other.m_IntDigits + j), carry));
  for (; j < I; ++j) {
    unsigned s = m_IntDigits[j] + other.m_IntDigits[j] + carry;
    carry = s > 9 ? 1 : 0;
    result.m_IntDigits[j] = static_cast<unsigned char>(s - 10 * carry);
  }
  result.m_nIntLen = static_cast<unsigned>(I);
  if (carry != 0) {
    result.m_IntDigits[I] = 1;
    result.m_nIntLen = static_cast<unsigned>(I + 1);
  }
  result.m_bNegative = 0;
  return result;
}

namespace {

// Stored-order comparison: the longer integer length is the larger; then the integer cells
// from the top; then the fraction cells from the tenths up to the longer fraction length.
// Cells past the arrays read as 0 on both sides. Returns -1, 0 or 1.
int CompareStored(const LargeValue& a, const LargeValue& b) {
  if (a.m_nIntLen != b.m_nIntLen) return a.m_nIntLen > b.m_nIntLen ? 1 : -1;
  uint64_t k = Clamp(a.m_nIntLen);
  while (k >= 8 && Load(a.m_IntDigits + k - 8) == Load(b.m_IntDigits + k - 8)) k -= 8;
  for (; k-- > 0;)
    if (a.m_IntDigits[k] != b.m_IntDigits[k]) return a.m_IntDigits[k] > b.m_IntDigits[k] ? 1 : -1;
  const uint64_t F = Clamp(std::max(a.m_nFracLen, b.m_nFracLen));
  const int c = std::memcmp(a.m_FracDigits, b.m_FracDigits, F);
  return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

}  // namespace

LargeValue LargeValue::Subtract(LargeValue other) const {
  uint64_t I = std::max(m_nIntLen, other.m_nIntLen);
  const uint64_t F = std::max(m_nFracLen, other.m_nFracLen);
  LargeValue result;
  result.Clear();
  const bool otherLarger = CompareStored(*this, other) < 0;
  const LargeValue& A = otherLarger ? other : *this;
  const LargeValue& B = otherLarger ? *this : other;
  // Past the arrays both read as 0 and the borrow stays as it is, so the loops stop there.
  unsigned borrow = 0;
  uint64_t k = Clamp(F);
  for (; k >= 8; k -= 8) {
    const uint64_t x = __builtin_bswap64(Load(A.m_FracDigits + k - 8));
    const uint64_t y = __builtin_bswap64(Load(B.m_FracDigits + k - 8));
    Store(result.m_FracDigits + k - 8, __builtin_bswap64(SubtractDigitWords(x, y, borrow)));
  }
  for (unsigned h = static_cast<unsigned>(k & 7); h-- > 0;) {
    int d = A.m_FracDigits[h] - B.m_FracDigits[h] - static_cast<int>(borrow);
    borrow = d < 0 ? 1 : 0;
    result.m_FracDigits[h] = static_cast<unsigned char>(d + 10 * static_cast<int>(borrow));
  }
  const uint64_t intCells = Clamp(I);
  uint64_t j = 0;
  for (; j + 8 <= intCells; j += 8)
    Store(result.m_IntDigits + j, SubtractDigitWords(Load(A.m_IntDigits + j), Load(B.m_IntDigits + j), borrow));
  for (; j < intCells; ++j) {
    int d = A.m_IntDigits[j] - B.m_IntDigits[j] - static_cast<int>(borrow);
    borrow = d < 0 ? 1 : 0;
    result.m_IntDigits[j] = static_cast<unsigned char>(d + 10 * static_cast<int>(borrow));
  }
  // One zero cell at the top goes; further ones stay inside the length.
  if (I > 0 && CellAt(result.m_IntDigits, I - 1) == 0) --I;
  result.m_nFracLen = static_cast<unsigned>(F);
  result.m_nIntLen = static_cast<unsigned>(I);
  if (I == 0) {
    result.m_IntDigits[0] = 0;
    result.m_nIntLen = 1;
  }
  result.m_bNegative = otherLarger ? 1 : 0;
  return result;
}

LargeValue LargeValue::Multiply(LargeValue other) const {
  const uint64_t fa = m_nFracLen;
  const uint64_t fb = other.m_nFracLen;
  uint64_t lc = static_cast<uint64_t>(m_nIntLen) + fa;
  uint64_t ld = static_cast<uint64_t>(other.m_nIntLen) + fb;
  if (lc + ld > kLimit) {
    ReportOverflow();
    return One();
  }
  // C, the multiplicand, is the longer digit string (the receiver's at equal lengths); D the
  // multiplier.
  std::vector<unsigned char> c(lc + 8, 0);
  std::vector<unsigned char> d(ld + 8, 0);
  DigitString(*this, c.data());
  DigitString(other, d.data());
  if (ld > lc) {
    std::swap(c, d);
    std::swap(lc, ld);
  }
  const uint64_t s = fa + fb;
  LargeValue result;
  // The schoolbook rows leave the integer length at the longest row or the product's digit
  // count, whichever is more (never below 1). Row i is C * D[i] shifted by i: lc + i digits,
  // one more when C * D[i] reaches 10^lc; a one-digit row 0 is emptied by the shift.
  uint64_t intLen = 1;
  std::vector<Limb> product;
  if (ld > 0) {
    const unsigned top = d[ld - 1];
    uint64_t lastRow = 0;
    if (lc == 1) {
      const unsigned t = c[0] * top;
      lastRow = t == 0 ? 0 : (t > 9 ? 2 : 1);
    } else {
      std::vector<Limb> row = ToLimbs(c.data(), lc);
      const size_t n = DigitKernels::LimbsFor(lc);
      row[n] = DigitKernels::MultiplySmall(row.data(), n, top);
      lastRow = ld - 1 + lc + (DigitKernels::DecimalDigits(row.data(), n + 1) > lc ? 1 : 0);
    }
    const std::vector<Limb> x = ToLimbs(c.data(), lc);
    const std::vector<Limb> y = ToLimbs(d.data(), ld);
    const size_t nx = DigitKernels::LimbsFor(lc);
    const size_t ny = DigitKernels::LimbsFor(ld);
    product.assign(nx + ny + 1, 0);
    DigitKernels::Multiply(x.data(), nx, y.data(), ny, product.data());
    intLen = std::max({intLen, lastRow, static_cast<uint64_t>(DigitKernels::DecimalDigits(product.data(), nx + ny))});
  }
  // The decimal point moves left by fa + fb; the fraction keeps its trailing zeros.
  std::vector<unsigned char> digits(intLen + s + 8, 0);
  if (!product.empty()) DigitKernels::LimbsToDigits(product.data(), product.size(), digits.data(), std::max(intLen, s));
  const uint64_t intCount = intLen > s ? intLen - s : 0;
  PlaceDigits(result, digits.data(), intCount, s);
  result.m_nIntLen = static_cast<unsigned>(intCount > 0 ? intCount : 1);
  result.m_nFracLen = static_cast<unsigned>(s);
  return result;
}

void LargeValue::MulPow10(unsigned n) {
  if (m_nIntLen == 1 && m_IntDigits[0] == 0) m_nIntLen = 0;
  if (n == 0) return;
  const uint64_t I0 = m_nIntLen;
  const uint64_t L = m_nFracLen;
  const uint64_t m = std::min<uint64_t>(n, L);
  // The cell at the old fraction length fills the vacated fraction places.
  const unsigned char stale = CellAt(m_FracDigits, L);
  // Integer cells move n places up; the units receive the fraction digits one by one (the
  // tenths first, so it ends highest), then zeros once the fraction is empty.
  if (n < kCapacity) {
    const uint64_t moved = std::min(I0, kCapacity - n);
    std::memmove(m_IntDigits + n, m_IntDigits, moved);
  }
  const uint64_t low = std::min<uint64_t>(n, kCapacity);
  for (uint64_t j = 0; j < low; ++j) {
    const uint64_t r = n - j;  // the repetition that brought this digit in
    m_IntDigits[j] = r <= L ? CellAt(m_FracDigits, r - 1) : 0;
  }
  // Fraction cells move m places towards the point.
  const uint64_t keep = Clamp(L - m + 1);
  for (uint64_t k = 0; k < keep; ++k) m_FracDigits[k] = CellAt(m_FracDigits, k + m);
  for (uint64_t k = L - m + 1; k < Clamp(L); ++k) m_FracDigits[k] = stale;
  m_nIntLen = static_cast<unsigned>(I0 + n);
  m_nFracLen = static_cast<unsigned>(L - m);
}

void LargeValue::DivPow10(unsigned n) {
  if (m_nIntLen == 0) {
    m_nIntLen = 1;
    m_IntDigits[0] = 0;
  }
  bool temporary = false;
  if (m_nFracLen == 0) {
    m_nFracLen = 1;
    m_FracDigits[0] = 0;
    temporary = true;
  }
  const uint64_t I1 = m_nIntLen;
  const uint64_t L1 = m_nFracLen;
  // Fraction cells move n places away from the point; the tenths receive the integer digits
  // one by one (the units first, so they end lowest), then zeros.
  if (n < kCapacity) {
    const uint64_t moved = std::min(L1, kCapacity - n);
    std::memmove(m_FracDigits + n, m_FracDigits, moved);
  }
  const uint64_t low = std::min<uint64_t>(n, kCapacity);
  for (uint64_t j = 0; j < low; ++j) {
    const uint64_t source = n - 1 - j;
    m_FracDigits[j] = source < I1 ? CellAt(m_IntDigits, source) : 0;
  }
  // Integer cells move n places down; the vacated top cells become 0.
  const uint64_t intCells = Clamp(I1);
  if (I1 > n) {
    const uint64_t moved = intCells > n ? intCells - n : 0;
    // Nothing moves when n reaches past the cells (lengths beyond the arrays read as zeros).
    if (moved > 0) std::memmove(m_IntDigits, m_IntDigits + n, moved);
    std::memset(m_IntDigits + moved, 0, intCells - moved);
    m_nIntLen = static_cast<unsigned>(I1 - n);
  } else {
    std::memset(m_IntDigits, 0, intCells);
    m_nIntLen = 1;
  }
  m_nFracLen = static_cast<unsigned>(L1 + n - (temporary ? 1 : 0));
}

int LargeValue::IsLessOrEqual(LargeValue other) const { return CompareStored(*this, other) <= 0 ? 1 : 0; }

int LargeValue::IsGreaterOrEqual(LargeValue other) const { return CompareStored(*this, other) >= 0 ? 1 : 0; }

LargeValue LargeValue::Divide(LargeValue divisor) const {
  // The reciprocal is one of the divisor's magnitude.
  divisor.m_bNegative = 0;
  const CString receiverText = ToString();
  if (receiverText == divisor.ToString()) {
    LargeValue one;
    one.Parse("1");
    return one;
  }
  // Any overflow stops the division with the value 0.
  const unsigned overflowsBefore = g_overflowCount;
  LargeValue X;
  X.Parse(receiverText);
  if (g_overflowCount != overflowsBefore) return LargeValue();
  const unsigned f = divisor.m_nFracLen;
  X.MulPow10(f);
  divisor.MulPow10(f);
  const CString text = divisor.ToString();
  if (text == "1") return X;
  if (text[0] == '1') {
    int z = 0;
    while (z + 1 < text.GetLength() && text[z + 1] == '0') ++z;
    if (z == text.GetLength() - 1) {
      X.DivPow10(static_cast<unsigned>(z));
      return X;
    }
  }
  // A zero divisor is refused by the callers; its long division would never end.
  if (text == "0") return LargeValue();
  if (static_cast<uint64_t>(text.GetLength()) > kLimit) {
    ReportOverflow();  // the normalising Parse refuses the text
    return LargeValue();
  }
  // The long division yields the digits of 1/D in order; each step ends with a non-zero digit,
  // and it stops after N + P + 1 steps or when the remainder is 0. So the quotient is the
  // expansion of 1/D up to its (N + P + 1)-th non-zero digit, or up to its last digit if it
  // ends sooner. It needs more cells than the fraction has: overflow.
  const uint64_t N = static_cast<uint64_t>(text.GetLength());
  const std::int64_t steps = static_cast<std::int64_t>(N) + divisor.m_nPrecision + 1;
  LargeValue Q;
  if (steps > 0) {
    const uint64_t S = static_cast<uint64_t>(steps);
    std::vector<unsigned char> dDigits(N);
    for (uint64_t i = 0; i < N; ++i) dDigits[i] = static_cast<unsigned char>(text[static_cast<int>(N - 1 - i)] - '0');
    const std::vector<Limb> dLimbs = ToLimbs(dDigits.data(), N);
    const size_t nd = DigitKernels::LimbsFor(N);
    // Digits of the expansion to compute: the first N - 1 are zeros, and about one in ten of
    // the others; a longer run of zeros asks for a second, longer pass.
    uint64_t e = std::min(kCapacity + 1, N - 1 + S + S / 8 + 16);
    uint64_t length = 0;
    std::vector<Limb> q;
    std::vector<unsigned char> expansion;
    while (true) {
      q.assign(DigitKernels::QuotientLimbs(e, nd), 0);
      const bool exact = DigitKernels::PowerOfTenQuotient(e, dLimbs.data(), nd, q.data());
      expansion.assign(e, 0);
      DigitKernels::LimbsToDigits(q.data(), q.size(), expansion.data(), e);
      // expansion[e - i] is the i-th digit after the point.
      uint64_t count = 0;
      uint64_t last = 0;
      uint64_t i = 1;
      // Eight digits at a time while they cannot complete the count: digits i .. i + 7 are the
      // bytes at e - i - 7 .. e - i, the later digits at the lower addresses.
      for (; i + 7 <= e; i += 8) {
        const uint64_t x = Load(expansion.data() + (e - i - 7));
        const uint64_t nonZero = (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
        const uint64_t here = ((nonZero >> 7) * kOnes) >> 56;  // the number of bytes marked
        if (count + here >= S) break;
        count += here;
        if (nonZero != 0) last = i + 7 - static_cast<uint64_t>(__builtin_ctzll(nonZero)) / 8;
      }
      for (; i <= e && count < S; ++i) {
        if (expansion[e - i] != 0) {
          ++count;
          last = i;
        }
      }
      if (count == S || exact) {
        length = last;
        break;
      }
      if (e >= kCapacity + 1) {
        length = kCapacity + 1;
        break;
      }
      e = std::min(kCapacity + 1, e + 2 * (S - count) + 32);
    }
    if (length > kCapacity) {
      ReportOverflow();
      return LargeValue();
    }
    std::reverse_copy(expansion.end() - static_cast<std::ptrdiff_t>(length), expansion.end(), Q.m_FracDigits);
    Q.m_nFracLen = static_cast<unsigned>(length);
  }
  Q.MulPow10(f);
  return Q;
}

LargeValue LargeValue::Power(LargeValue exponent) const {
  const CString baseText = ToString();
  LargeValue R;
  R.Parse("1");
  // An overflow stops the power at once; its value is then 1.
  if (static_cast<uint64_t>(baseText.GetLength()) > kLimit) {
    ReportOverflow();  // the normalising Parse of the base refuses the text
    return R;
  }
  LargeValue B;
  B.Parse(baseText);
  // The count is the exponent's integer part; 10^k for k >= 10 already exceeds 32 bits.
  uint64_t n = 0;
  uint64_t weight = 1;
  bool huge = false;
  const uint64_t intLen = Clamp(exponent.m_nIntLen);
  for (uint64_t k = 0; k < intLen; ++k) {
    const unsigned digit = exponent.m_IntDigits[k];
    if (k >= 10) {
      if (digit != 0) huge = true;
      continue;
    }
    n += digit * weight;
    weight *= 10;
  }
  if (n > 0xFFFFFFFFull) huge = true;
  const bool zeroOrOne = baseText == "0" || baseText == "1";
  if (huge) {
    if (zeroOrOne) return B;
    ReportOverflow();
    return R;
  }
  if (n == 0) return R;
  // Products of 0 and of 1 keep the base's own state after the first multiplication.
  if (zeroOrOne) return B;
  if (B.m_bNegative != 0 || baseText[0] == '-') {
    // Not reached by the calculator: a sign in the base text parses to a leading zero cell,
    // which the n-fold product carries along; that product grows at every step, so it
    // overflows within the limit's count of steps.
    const unsigned before = g_overflowCount;
    for (uint64_t i = 0; i < n; ++i) {
      R.Assign(R.Multiply(B));
      if (g_overflowCount != before) break;
    }
    return R;
  }
  const uint64_t fb = B.m_nFracLen;
  const uint64_t lb = static_cast<uint64_t>(B.m_nIntLen) + fb;
  std::vector<unsigned char> bDigits(lb + 8, 0);
  DigitString(B, bDigits.data());
  LargeValue result;
  if (B.m_nIntLen == 1 && B.m_IntDigits[0] == 0) {
    // A pure fraction: every product keeps the integer part 0 (the multiplier's top digit is
    // that 0), and its digit string has 1 + j * fb digits after j steps. Step j needs
    // 2 + j * fb digits.
    if (2 + n * fb > kLimit) {
      ReportOverflow();
      return R;
    }
  } else if (1 + lb > kLimit || static_cast<double>(n - 1) * 0.30102 > static_cast<double>(kLimit - lb)) {
    // Step j needs the digits of base^(j-1) plus the base's; base^(n-1) is at least 2^(n-1).
    ReportOverflow();
    return R;
  }
  // The value: the base's digit string to the n-th power by squaring. For a base of 1 or more
  // the n-fold product carries no leading zeros, so its digit count decides the overflow:
  // base^(n-1) may have at most LIMIT - lb digits.
  const bool fraction = B.m_nIntLen == 1 && B.m_IntDigits[0] == 0;
  const uint64_t threshold = fraction ? kLimit : kLimit - lb;
  std::vector<Limb> base = ToLimbs(bDigits.data(), lb);
  const size_t nb = DigitKernels::Trimmed(base.data(), base.size());
  std::vector<Limb> x(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(nb));
  std::vector<Limb> t;
  const uint64_t power = fraction ? n : n - 1;
  bool overflow = false;
  if (power == 0) {
    x.assign(1, 1);
  } else {
    int bit = 63;
    while (((power >> bit) & 1) == 0) --bit;
    for (--bit; bit >= 0 && !overflow; --bit) {
      if (2 * DigitKernels::DecimalDigits(x.data(), x.size()) > threshold + 1) {
        overflow = true;
        break;
      }
      t.assign(2 * x.size(), 0);
      DigitKernels::Square(x.data(), x.size(), t.data());
      t.resize(DigitKernels::Trimmed(t.data(), t.size()));
      x.swap(t);
      if ((power >> bit) & 1) {
        t.assign(x.size() + nb, 0);
        DigitKernels::Multiply(x.data(), x.size(), base.data(), nb, t.data());
        t.resize(DigitKernels::Trimmed(t.data(), t.size()));
        x.swap(t);
      }
      if (DigitKernels::DecimalDigits(x.data(), x.size()) > threshold) overflow = true;
    }
  }
  if (!fraction && !overflow) {
    if (DigitKernels::DecimalDigits(x.data(), x.size()) > threshold) {
      overflow = true;
    } else {
      t.assign(x.size() + nb, 0);
      DigitKernels::Multiply(x.data(), x.size(), base.data(), nb, t.data());
      x.swap(t);
    }
  }
  if (overflow) {
    ReportOverflow();
    return R;
  }
  const uint64_t s = n * fb;
  const uint64_t digitCount = DigitKernels::DecimalDigits(x.data(), x.size());
  const uint64_t intCount = fraction ? 0 : digitCount - s;
  std::vector<unsigned char> digits(intCount + s + 8, 0);
  DigitKernels::LimbsToDigits(x.data(), x.size(), digits.data(), intCount + s);
  PlaceDigits(result, digits.data(), intCount, s);
  result.m_nIntLen = static_cast<unsigned>(fraction ? 1 : intCount);
  result.m_nFracLen = static_cast<unsigned>(s);
  return result;
}
