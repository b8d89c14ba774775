/*
 * Does decimal arithmetic on arrays with one digit per cell: integer cells have the units at index
 * 0, fraction cells the tenths at index 0. Text enters through Parse, which fills the cells and
 * both digit counts, and ToString turns them back into text without surplus zeros. Multiply builds
 * its product from Add and the shifts MulPow10 and DivPow10, Power repeats Multiply, and Divide
 * runs on Subtract, the comparisons and re-parsing. Add, Subtract and Multiply do not read the
 * signs of their operands. Overflow shows a message and raises one counter shared by all objects,
 * which Divide and Power compare with a snapshot to notice failures in nested calls.
 */
#include "tests/number/ReferenceValue.h"

#include <cstring>

#include "number/NumberTexts.h"
#include "platform/core/MessageBox.h"

namespace {

// 64-bit, so that sums of the unsigned digit counts can be compared with the limits before
// anything wraps.
constexpr std::uint64_t kCapacity = LARGEVALUE_CAPACITY;
constexpr std::uint64_t kLimit = LARGEVALUE_LIMIT;

unsigned g_overflows = 0;

void ShowOverflow() {
  ++g_overflows;
  AfxMessageBox(CString::FromUtf8(NumberTexts::kOverflow));
}

std::uint64_t Max(std::uint64_t a, std::uint64_t b) { return a > b ? a : b; }
std::uint64_t Min(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

}  // namespace

unsigned CReferenceValue::OverflowCount() { return g_overflows; }

// Keeps the rule that only cells below high hold defined data. A write above the mark first zeroes
// the gap: with high 2 and k 5, cells 2 to 4 are cleared and high becomes 6. Writing 0 above the
// mark changes nothing, and writing 0 below it does not lower the mark, so high is an upper bound
// and not the exact place of the last non-zero digit.
void CReferenceValue::SetCell(unsigned char* cells, unsigned& high, std::uint64_t k, unsigned v) {
  if (k >= kCapacity) return;
  if (k >= high) {
    if (v == 0) return;
    std::memset(cells + high, 0, k - high);
    high = static_cast<unsigned>(k + 1);
  }
  cells[k] = static_cast<unsigned char>(v);
}

CReferenceValue::CReferenceValue(const CReferenceValue& other) { *this = other; }

CReferenceValue& CReferenceValue::operator=(const CReferenceValue& other) {
  if (this == &other) return *this;
  m_strValue = other.m_strValue;
  m_strExtra = other.m_strExtra;
  m_bNegative = other.m_bNegative;
  m_nIntLen = other.m_nIntLen;
  m_nFracLen = other.m_nFracLen;
  m_nPrecision = other.m_nPrecision;
  m_nIntHigh = other.m_nIntHigh;
  m_nFracHigh = other.m_nFracHigh;
  // Only the part below each mark is copied; the cells above it may be uninitialised.
  std::memcpy(m_int, other.m_int, m_nIntHigh);
  std::memcpy(m_frac, other.m_frac, m_nFracHigh);
  return *this;
}

CReferenceValue::CReferenceValue(const LargeValue& v)
    : m_strValue(v.m_strValue),
      m_strExtra(v.m_strExtra),
      m_bNegative(v.m_bNegative),
      m_nIntLen(v.m_nIntLen),
      m_nFracLen(v.m_nFracLen),
      m_nPrecision(v.m_nPrecision) {
  // Stored up to the last non-zero cell of each array.
  unsigned high = static_cast<unsigned>(kCapacity);
  while (high > 0 && v.m_IntDigits[high - 1] == 0) --high;
  std::memcpy(m_int, v.m_IntDigits, high);
  m_nIntHigh = high;
  high = static_cast<unsigned>(kCapacity);
  while (high > 0 && v.m_FracDigits[high - 1] == 0) --high;
  std::memcpy(m_frac, v.m_FracDigits, high);
  m_nFracHigh = high;
}

// Writes every cell of the target, including the zeros above the marks, so no digits from its
// earlier value survive.
void CReferenceValue::CopyTo(LargeValue& v) const {
  v.m_strValue = m_strValue;
  v.m_strExtra = m_strExtra;
  v.m_bNegative = m_bNegative;
  v.m_nIntLen = m_nIntLen;
  v.m_nFracLen = m_nFracLen;
  v.m_nPrecision = m_nPrecision;
  for (std::uint64_t k = 0; k < kCapacity; ++k) {
    v.m_IntDigits[k] = Int(k);
    v.m_FracDigits[k] = Frac(k);
  }
}

// Compares the raw arrays in full: the part below each mark against the stored cells, the rest
// against zeros. Digit counts, sign and texts are not looked at.
bool CReferenceValue::SameCells(const LargeValue& v) const {
  static const unsigned char kZeros[LARGEVALUE_CAPACITY] = {};
  return std::memcmp(v.m_IntDigits, m_int, m_nIntHigh) == 0 &&
         std::memcmp(v.m_IntDigits + m_nIntHigh, kZeros, kCapacity - m_nIntHigh) == 0 &&
         std::memcmp(v.m_FracDigits, m_frac, m_nFracHigh) == 0 &&
         std::memcmp(v.m_FracDigits + m_nFracHigh, kZeros, kCapacity - m_nFracHigh) == 0;
}

// Takes over cells, counts and sign but leaves both texts and m_nPrecision as they were, unlike
// operator=.
void CReferenceValue::Assign(CReferenceValue v) {
  m_nIntHigh = v.m_nIntHigh;
  m_nFracHigh = v.m_nFracHigh;
  std::memcpy(m_int, v.m_int, m_nIntHigh);
  std::memcpy(m_frac, v.m_frac, m_nFracHigh);
  m_nIntLen = v.m_nIntLen;
  m_nFracLen = v.m_nFracLen;
  m_bNegative = v.m_bNegative;
}

void CReferenceValue::Clear() {
  // Lowering the marks is enough to make all cells read as 0, so the arrays need no memset.
  // m_nPrecision keeps its value.
  m_nIntHigh = 0;
  m_nFracHigh = 0;
  m_strValue.Empty();
  m_strExtra.Empty();
  m_nIntLen = 0;
  m_nFracLen = 0;
  m_bNegative = 0;
}

// Fills cells and counts from text with a decimal comma. "007,50" is first cut to "7,5", then
// gives one integer digit 7 and one fraction digit 5. The sign flag is not touched, and a '-' in
// the text takes up an integer position like other non-digits. Empty text gives both counts 0.
void CReferenceValue::Parse(CString text) {
  // 1. Too long: message, nothing changes.
  if (static_cast<std::uint64_t>(text.GetLength()) > kLimit) {
    ShowOverflow();
    return;
  }
  // 2. All cells 0.
  m_nIntHigh = 0;
  m_nFracHigh = 0;
  // 3. The working text.
  m_strValue = text;
  CString& s = m_strValue;
  // 4. A leading comma gets a 0 in front.
  if (s.GetLength() > 0 && s[0] == ',') s.Insert(0, "0");
  // 5. With a comma, trailing zeros go.
  if (s.Find(',') >= 0) {
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '0') s.Delete(s.GetLength() - 1, 1);
  }
  // 6. Leading zeros go, unless a comma follows.
  while (s.GetLength() >= 2 && s[0] == '0' && s[1] != ',') s.Delete(0, 1);
  // 7. Counts.
  const int p = s.Find(',');
  int intCount = s.GetLength();
  int fracCount = 0;
  if (p >= 0) {
    intCount = p;
    fracCount = s.GetLength() - p - 1;
  }
  // 8., 9. Integer cells; other characters leave a 0 that still counts.
  for (int i = 0; i < intCount; ++i) {
    const char ch = s[i];
    // The text has its highest digit first and the cells their lowest, hence the reversed index:
    // in "123" the 1 at i = 0 goes to cell 2.
    if (ch >= '0' && ch <= '9') SetInt(static_cast<std::uint64_t>(intCount - 1 - i), static_cast<unsigned>(ch - '0'));
  }
  m_nIntLen = static_cast<unsigned>(intCount);
  // 10., 11. Fraction cells.
  for (int i = 0; i < fracCount; ++i) {
    const char ch = s[p + 1 + i];
    if (ch >= '0' && ch <= '9') SetFrac(static_cast<std::uint64_t>(i), static_cast<unsigned>(ch - '0'));
  }
  m_nFracLen = static_cast<unsigned>(fracCount);
}

CString CReferenceValue::ToString() const {
  // Cells past the arrays read as 0; the stripping of steps 4 and 5 removes them again, so the
  // loops stop at the last cell.
  CString s;
  CString cell;
  // The test reads k before lowering it, so the unsigned index runs down through 0 and the loop
  // still ends.
  for (std::uint64_t k = Min(m_nIntLen, kCapacity); k-- > 0;) {
    cell.Format("%0i", static_cast<int>(Int(k)));
    s += cell;
  }
  if (m_nFracLen > 0) {
    s += ",";
    for (std::uint64_t k = 0; k < Min(m_nFracLen, kCapacity); ++k) {
      cell.Format("%0i", static_cast<int>(Frac(k)));
      s += cell;
    }
  }
  // Only done with a comma present, otherwise "100" would shrink to "1".
  if (s.Find(',') >= 0) {
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '0') s.Delete(s.GetLength() - 1, 1);
  }
  if (s.Compare("0") != 0) {
    while (s.GetLength() > 1 && s[0] == '0') s.Delete(0, 1);
  }
  if (s.IsEmpty()) s = "0";
  // Stripping leading zeros can leave the comma in front: "0,5" became ",5" and gets its 0 back. A
  // zero held as "0,0" passes through "0,", "," and "0," before the next line leaves "0".
  if (s[0] == ',') s.Insert(0, "0");
  if (s[s.GetLength() - 1] == ',') s.Delete(s.GetLength() - 1, 1);
  if (m_bNegative != 0) s.Insert(0, "-");
  return s;
}

void CReferenceValue::SetFromFloat(float f) {
  CString s;
  s.Format("%f", static_cast<double>(f));
  // The sign has to come off before Parse, which would count it as an integer digit.
  if (s.GetLength() > 0 && s[0] == '-') {
    m_bNegative = 1;
    s.Delete(0, 1);
  }
  s.Replace(".", ",");
  Parse(s);
}

CReferenceValue CReferenceValue::Add(CReferenceValue other) const {
  const std::uint64_t I = Max(m_nIntLen, other.m_nIntLen);
  const std::uint64_t F = Max(m_nFracLen, other.m_nFracLen);
  CReferenceValue result;
  if (I > kLimit || F > kLimit) {
    ShowOverflow();
    result.SetFromFloat(0.0f);
    return result;
  }
  unsigned c = 0;
  std::uint64_t z = 0;
  bool nonZero = false;
  // Runs from the last fraction digit to the first so that the carry ends up at the units. z
  // counts the zeros at the end of the sum, which are left out of the count: 0,25 + 0,75 gives two
  // zero cells, z = 2, no fraction digits and a carry of 1 into the integer part.
  for (std::uint64_t k = F; k-- > 0;) {
    unsigned s = Frac(k) + other.Frac(k) + c;
    if (s > 9) {
      result.SetFrac(k, s - 10);
      c = 1;
    } else {
      result.SetFrac(k, s);
      c = 0;
    }
    if (!nonZero) {
      if (result.Frac(k) == 0) ++z;
      else nonZero = true;
    }
  }
  result.m_nFracLen = static_cast<unsigned>(F - z);
  for (std::uint64_t k = 0; k < I; ++k) {
    unsigned s = Int(k) + other.Int(k) + c;
    if (s > 9) {
      result.SetInt(k, s - 10);
      c = 1;
    } else {
      result.SetInt(k, s);
      c = 0;
    }
  }
  result.m_nIntLen = static_cast<unsigned>(I);
  if (c == 1) {
    result.SetInt(I, 1);
    result.m_nIntLen = static_cast<unsigned>(I + 1);
  }
  result.m_bNegative = 0;
  return result;
}

// Compares magnitudes, and the integer count decides before any digit is read. Both values must
// therefore be free of leading zeros, or a longer count would win wrongly. Equal values give
// false.
bool CReferenceValue::OtherIsLarger(const CReferenceValue& other) const {
  if (m_nIntLen > other.m_nIntLen) return false;
  if (m_nIntLen < other.m_nIntLen) return true;
  // Above the arrays both read as 0.
  for (std::uint64_t k = Min(m_nIntLen, kCapacity); k-- > 0;) {
    if (Int(k) != other.Int(k)) return other.Int(k) > Int(k);
  }
  const std::uint64_t F = Min(Max(m_nFracLen, other.m_nFracLen), kCapacity);
  for (std::uint64_t k = 0; k < F; ++k) {
    if (Frac(k) != other.Frac(k)) return other.Frac(k) > Frac(k);
  }
  return false;
}

CReferenceValue CReferenceValue::Subtract(CReferenceValue other) const {
  std::uint64_t I = Max(m_nIntLen, other.m_nIntLen);
  const std::uint64_t F = Max(m_nFracLen, other.m_nFracLen);
  CReferenceValue result;
  result.Clear();
  const bool otherLarger = OtherIsLarger(other);
  // The larger magnitude is always the minuend, so no borrow is left over at the top. 3 - 5 is
  // computed as 5 - 3 and the result flagged negative.
  const CReferenceValue& A = otherLarger ? other : *this;
  const CReferenceValue& B = otherLarger ? *this : other;
  int b = 0;
  // Past the arrays every cell reads as 0 and the borrow stays as it is.
  for (std::uint64_t k = Min(F, kCapacity); k-- > 0;) {
    int d = A.Frac(k) - B.Frac(k) - b;
    if (d < 0) {
      result.SetFrac(k, static_cast<unsigned>(d + 10));
      b = 1;
    } else {
      result.SetFrac(k, static_cast<unsigned>(d));
      b = 0;
    }
  }
  for (std::uint64_t k = 0; k < Min(I, kCapacity); ++k) {
    int d = A.Int(k) - B.Int(k) - b;
    if (d < 0) {
      result.SetInt(k, static_cast<unsigned>(d + 10));
      b = 1;
    } else {
      result.SetInt(k, static_cast<unsigned>(d));
      b = 0;
    }
  }
  // Drops at most one leading zero: 100 - 99 leaves the digits 01 with a count of 2. A caller that
  // needs the exact count must normalise the result, as Divide does with Parse.
  if (I > 0 && result.Int(I - 1) == 0) --I;
  result.m_nFracLen = static_cast<unsigned>(F);
  result.m_nIntLen = static_cast<unsigned>(I);
  // A difference such as 5 - 5 still keeps one integer digit, the 0.
  if (I == 0) {
    result.SetInt(0, 0);
    result.m_nIntLen = 1;
  }
  result.m_bNegative = otherLarger ? 1 : 0;
  return result;
}

CReferenceValue CReferenceValue::Multiply(CReferenceValue other) const {
  // 1.
  const std::uint64_t fa = m_nFracLen;
  const std::uint64_t fb = other.m_nFracLen;
  // 2. The digit strings as whole numbers (lengths counted without wrap-around).
  const std::uint64_t lenC = m_nIntLen + fa;
  const std::uint64_t lenD = other.m_nIntLen + fb;
  // 3. Capacity.
  if (lenC + lenD > kLimit) {
    ShowOverflow();
    CReferenceValue one;
    one.SetInt(0, 1);
    return one;
  }
  CReferenceValue C;
  CReferenceValue D;
  C.Clear();
  D.Clear();
  std::uint64_t pos = 0;
  // Joins fraction and integer digits into one whole number, lowest digit first: 1,25 becomes 5,
  // 2, 1, that is 125. The commas are put back at the end by shifting fa + fb places, so 1,25 *
  // 0,5 is 125 * 5 = 625, then 0,625.
  for (std::uint64_t k = fa; k-- > 0;) C.SetInt(pos++, Frac(k));
  for (std::uint64_t k = 0; k < m_nIntLen; ++k) C.SetInt(pos++, Int(k));
  C.m_nIntLen = static_cast<unsigned>(lenC);
  pos = 0;
  for (std::uint64_t k = fb; k-- > 0;) D.SetInt(pos++, other.Frac(k));
  for (std::uint64_t k = 0; k < other.m_nIntLen; ++k) D.SetInt(pos++, other.Int(k));
  D.m_nIntLen = static_cast<unsigned>(lenD);
  // 4. The longer one is the multiplicand.
  if (D.m_nIntLen > C.m_nIntLen) {
    CReferenceValue t = C;
    C = D;
    D = t;
  }
  // 5. One row per digit of the multiplier.
  CReferenceValue P;
  CReferenceValue W;
  W.Clear();
  for (unsigned i = 0; i < D.m_nIntLen; ++i) {
    unsigned carry = 0;
    for (unsigned j = 0; j < C.m_nIntLen; ++j) {
      // At most 9 * 9 + 8 = 89, so the carry is at most 8 and always fits one cell.
      const unsigned t = C.Int(j) * D.Int(i) + carry;
      if (t > 9) {
        carry = t / 10;
        W.SetInt(j, t - 10 * carry);
      } else {
        carry = 0;
        W.SetInt(j, t);
      }
    }
    W.m_nIntLen = C.m_nIntLen;
    if (carry != 0) {
      W.SetInt(C.m_nIntLen, carry);
      W.m_nIntLen = C.m_nIntLen + 1;
    }
    W.MulPow10(i);
    P.Assign(P.Add(W));
    // The next row writes only as many cells as C has digits; higher digits left from this shifted
    // row would otherwise be added again.
    W.Clear();
  }
  // 6., 7.
  P.DivPow10(static_cast<unsigned>(fa + fb));
  return P;
}

void CReferenceValue::MulPow10(unsigned n) {
  // A lone 0 is dropped first so that it does not become a leading zero: 0,5 shifted once gives 5
  // and not 05. Zeros that come out of the fraction do stay, so 0,05 shifted twice has the digits
  // 05 and a count of 2.
  if (m_nIntLen == 1 && Int(0) == 0) m_nIntLen = 0;
  for (unsigned r = 0; r < n; ++r) {
    // Writes past the arrays are dropped, so the loops start and end at the last cell.
    for (std::uint64_t k = Min(m_nIntLen, kCapacity); k >= 1; --k) SetInt(k, Int(k - 1));
    if (m_nFracLen != 0) {
      SetInt(0, Frac(0));
      for (std::uint64_t k = 0; k < Min(m_nFracLen, kCapacity); ++k) SetFrac(k, Frac(k + 1));
      --m_nFracLen;
    } else {
      SetInt(0, 0);
    }
    ++m_nIntLen;
  }
}

void CReferenceValue::DivPow10(unsigned n) {
  if (m_nIntLen == 0) {
    m_nIntLen = 1;
    SetInt(0, 0);
  }
  bool temporary = false;
  // An integer gets a helper fraction digit 0, which the shifts push to the end and the last line
  // takes off the count again. 12 shifted once becomes 1,20 and then 1,2.
  if (m_nFracLen == 0) {
    m_nFracLen = 1;
    SetFrac(0, 0);
    temporary = true;
  }
  for (unsigned r = 0; r < n; ++r) {
    if (m_nFracLen != 0) {
      for (std::uint64_t k = Min(m_nFracLen, kCapacity); k >= 1; --k) SetFrac(k, Frac(k - 1));
      ++m_nFracLen;
    }
    SetFrac(0, Int(0));
    for (std::uint64_t k = 0; k + 2 <= m_nIntLen && k < kCapacity; ++k) SetInt(k, Int(k + 1));
    // The vacated top cell must be 0, because Add and Subtract read the shorter operand beyond its
    // count.
    SetInt(static_cast<std::uint64_t>(m_nIntLen) - 1, 0);
    --m_nIntLen;
    if (m_nIntLen == 0) {
      m_nIntLen = 1;
      SetInt(0, 0);
    }
  }
  if (temporary) --m_nFracLen;
}

// Returns 1, 0 or -1 by magnitude without reading the signs. As in OtherIsLarger, the integer
// counts decide first, so leading zeros distort the order.
int CReferenceValue::CompareStored(const CReferenceValue& other) const {
  if (m_nIntLen != other.m_nIntLen) return m_nIntLen > other.m_nIntLen ? 1 : -1;
  for (std::uint64_t k = Min(m_nIntLen, kCapacity); k-- > 0;)
    if (Int(k) != other.Int(k)) return Int(k) > other.Int(k) ? 1 : -1;
  const std::uint64_t F = Min(Max(m_nFracLen, other.m_nFracLen), kCapacity);
  for (std::uint64_t k = 0; k < F; ++k)
    if (Frac(k) != other.Frac(k)) return Frac(k) > other.Frac(k) ? 1 : -1;
  return 0;
}

int CReferenceValue::IsLessOrEqual(CReferenceValue other) const { return CompareStored(other) <= 0 ? 1 : 0; }

int CReferenceValue::IsGreaterOrEqual(CReferenceValue other) const { return CompareStored(other) >= 0 ? 1 : 0; }

CReferenceValue CReferenceValue::Divide(CReferenceValue divisor) const {
  divisor.m_bNegative = 0;
  // 1. Equal texts.
  if (ToString() == divisor.ToString()) {
    CReferenceValue one;
    one.Parse("1");
    return one;
  }
  const unsigned before = g_overflows;
  // 2. Normalised copy of the receiver.
  CReferenceValue X;
  X.Parse(ToString());
  if (g_overflows != before) return CReferenceValue();
  // 3. Scale.
  const unsigned f = divisor.m_nFracLen;
  X.MulPow10(f);
  divisor.MulPow10(f);
  // 4. Divisor 1.
  const CString text = divisor.ToString();
  if (text == "1") return X;
  // 5. Power of ten.
  if (text[0] == '1') {
    int z = 0;
    for (int i = 1; i < text.GetLength(); ++i) {
      if (text[i] != '0') break;
      ++z;
    }
    // True only for a 1 followed by nothing but zeros: "1000" gives z = 3 and length 4, while
    // "1001" stops at z = 2.
    if (z == text.GetLength() - 1) {
      X.DivPow10(static_cast<unsigned>(z));
      return X;
    }
  }
  if (text == "0") return CReferenceValue();
  // 6. Prepare.
  CReferenceValue Q;
  CReferenceValue R;
  R.Parse("1");
  // Re-parsing removes leading zeros left by the scaling, which the comparisons below depend on.
  divisor.Parse(text);
  if (g_overflows != before) return CReferenceValue();
  const std::int64_t N = divisor.m_nIntLen;
  const std::int64_t P = divisor.m_nPrecision;
  auto append = [&Q](unsigned digit) {
    if (Q.m_nFracLen >= kCapacity) {
      ShowOverflow();
      return false;
    }
    Q.SetFrac(Q.m_nFracLen, digit);
    ++Q.m_nFracLen;
    return true;
  };
  // 7. Long division.
  for (std::int64_t step = 0; step < N + P + 1; ++step) {
    // A remainder of 0 stays 0 under MulPow10, so the loop below would append zeros until the
    // fraction array was full.
    if (R.ToString() == "0") break;
    int k = 0;
    while (R.IsLessOrEqual(divisor)) {
      R.MulPow10(1);
      // The first shift belongs to the digit q appended below; each further one puts a 0 in front
      // of it. With divisor 20, R goes 1, 10, 100, so one 0 is appended and then q = 5.
      if (k > 0 && !append(0)) return CReferenceValue();
      ++k;
    }
    unsigned q = 0;
    while (R.IsGreaterOrEqual(divisor)) {
      R.Assign(R.Subtract(divisor));
      ++q;
    }
    // Restores the exact integer count after Subtract. With divisor 999, 1000 - 999 leaves 001
    // with count 3; one more shift would make it 4 digits and rank it above 999.
    R.Parse(R.ToString());
    if (!append(q)) return CReferenceValue();
  }
  // 8.
  Q.MulPow10(f);
  return Q;
}

// Multiplies the base n times onto 1. Only the integer digits of the exponent are used; its
// fraction and sign are not read.
CReferenceValue CReferenceValue::Power(CReferenceValue exponent) const {
  const unsigned before = g_overflows;
  // 1., 2.
  CReferenceValue B;
  B.Parse(ToString());
  CReferenceValue R;
  R.Parse("1");
  if (g_overflows != before) return R;
  // 3. The count, without wrap-around.
  std::uint64_t n = 0;
  std::uint64_t weight = 1;
  bool huge = false;
  for (std::uint64_t k = 0; k < Min(exponent.m_nIntLen, kCapacity); ++k) {
    // Ten digits are enough for the limit 4294967295, so any non-zero digit from cell 10 on is too
    // large. The k >= 10 test comes first because weight wraps for long exponents and must not be
    // used there.
    if (exponent.Int(k) != 0 && (k >= 10 || n + exponent.Int(k) * weight > 0xFFFFFFFFull)) huge = true;
    if (k < 10) n += exponent.Int(k) * weight;
    weight *= 10;
  }
  if (huge) {
    const CString base = ToString();
    // Any power of 0 or 1 with such an exponent equals the base, so no message is needed.
    if (base == "0" || base == "1") return B;
    ShowOverflow();
    return R;
  }
  // 4.
  if (n == 0) return R;
  // 5. n-fold, stopping at the first overflow.
  for (std::uint64_t i = 0; i < n; ++i) {
    R.Assign(R.Multiply(B));
    // Multiply reports an overflow only through the message and the counter, so the counter is
    // what ends the loop.
    if (g_overflows != before) break;
  }
  return R;
}
