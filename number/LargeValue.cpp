#include "number/LargeValue.h"

#include <cstdint>
#include <cstring>

#include "number/NumberTexts.h"
#include "platform/core/MessageBox.h"

static_assert(LARGEVALUE_LIMIT < LARGEVALUE_CAPACITY, "a sum's carry digit needs one spare cell");
static_assert(LARGEVALUE_LIMIT >= 8, "SetFromFloat parses texts of at least eight characters");

namespace {

constexpr std::uint64_t kCapacity = LARGEVALUE_CAPACITY;
constexpr std::uint64_t kLimit = LARGEVALUE_LIMIT;

unsigned g_overflowCount = 0;

// Shows the capacity message and counts it, so callers can tell that an operation overflowed.
void ReportOverflow() {
  ++g_overflowCount;
  AfxMessageBox(CString::FromUtf8(NumberTexts::kOverflow));
}

// Cell access honours any length a caller gives: a cell past the arrays reads as 0 and
// nothing is written past them.
unsigned char Cell(const unsigned char* cells, std::uint64_t k) { return k < kCapacity ? cells[k] : 0; }
void SetCell(unsigned char* cells, std::uint64_t k, unsigned v) {
  if (k < kCapacity) cells[k] = static_cast<unsigned char>(v);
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
  if (static_cast<std::uint64_t>(text.GetLength()) > kLimit) {
    ReportOverflow();
    return;
  }
  std::memset(m_IntDigits, 0, sizeof m_IntDigits);
  std::memset(m_FracDigits, 0, sizeof m_FracDigits);
  m_strValue = text;
  CString& s = m_strValue;
  if (s.GetLength() > 0 && s[0] == ',') s.Insert(0, '0');
  if (s.Find(',') >= 0)
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '0') s.Delete(s.GetLength() - 1);
  while (s.GetLength() >= 2 && s[0] == '0' && s[1] != ',') s.Delete(0);
  const int p = s.Find(',');
  const int intCount = p >= 0 ? p : s.GetLength();
  const int fracCount = p >= 0 ? s.GetLength() - p - 1 : 0;
  for (int i = 0; i < intCount; ++i)
    if (s[i] >= '0' && s[i] <= '9') SetCell(m_IntDigits, static_cast<std::uint64_t>(intCount - 1 - i), static_cast<unsigned>(s[i] - '0'));
  m_nIntLen = static_cast<unsigned>(intCount);
  for (int i = 0; i < fracCount; ++i) {
    const char ch = s[p + 1 + i];
    if (ch >= '0' && ch <= '9') SetCell(m_FracDigits, static_cast<std::uint64_t>(i), static_cast<unsigned>(ch - '0'));
  }
  m_nFracLen = static_cast<unsigned>(fracCount);
}

CString LargeValue::ToString() const {
  CString s;
  // Cells past the arrays read as 0, which the stripping below removes again.
  const std::uint64_t intLen = m_nIntLen < kCapacity ? m_nIntLen : kCapacity;
  const std::uint64_t fracLen = m_nFracLen < kCapacity ? m_nFracLen : kCapacity;
  CString cell;
  for (std::uint64_t k = intLen; k-- > 0;) {
    cell.Format("%0i", static_cast<int>(m_IntDigits[k]));
    s += cell;
  }
  if (fracLen > 0) {
    s += ',';
    for (std::uint64_t k = 0; k < fracLen; ++k) {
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
  const std::uint64_t I = m_nIntLen > other.m_nIntLen ? m_nIntLen : other.m_nIntLen;
  const std::uint64_t F = m_nFracLen > other.m_nFracLen ? m_nFracLen : other.m_nFracLen;
  LargeValue result;
  if (I > kLimit || F > kLimit) {
    ReportOverflow();
    result.SetFromFloat(0.0f);
    return result;
  }
  unsigned carry = 0;
  std::uint64_t z = 0;
  bool nonZeroSeen = false;
  for (std::uint64_t k = F; k-- > 0;) {
    unsigned s = m_FracDigits[k] + other.m_FracDigits[k] + carry;
    if (s > 9) {
      s -= 10;
      carry = 1;
    } else {
      carry = 0;
    }
    result.m_FracDigits[k] = static_cast<unsigned char>(s);
    if (!nonZeroSeen) {
      if (s == 0) ++z;
      else nonZeroSeen = true;
    }
  }
  result.m_nFracLen = static_cast<unsigned>(F - z);
  for (std::uint64_t k = 0; k < I; ++k) {
    unsigned s = m_IntDigits[k] + other.m_IntDigits[k] + carry;
    if (s > 9) {
      s -= 10;
      carry = 1;
    } else {
      carry = 0;
    }
    result.m_IntDigits[k] = static_cast<unsigned char>(s);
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

// Magnitude comparison of Subtract: true when |b| > |a|. Cells past the arrays read as 0.
bool OtherIsLarger(const LargeValue& a, const LargeValue& b) {
  if (a.m_nIntLen > b.m_nIntLen) return false;
  if (a.m_nIntLen < b.m_nIntLen) return true;
  for (std::uint64_t k = a.m_nIntLen < kCapacity ? a.m_nIntLen : kCapacity; k-- > 0;) {
    if (a.m_IntDigits[k] != b.m_IntDigits[k]) return b.m_IntDigits[k] > a.m_IntDigits[k];
  }
  std::uint64_t F = a.m_nFracLen > b.m_nFracLen ? a.m_nFracLen : b.m_nFracLen;
  if (F > kCapacity) F = kCapacity;
  for (std::uint64_t k = 0; k < F; ++k) {
    if (a.m_FracDigits[k] != b.m_FracDigits[k]) return b.m_FracDigits[k] > a.m_FracDigits[k];
  }
  return false;
}

}  // namespace

LargeValue LargeValue::Subtract(LargeValue other) const {
  std::uint64_t I = m_nIntLen > other.m_nIntLen ? m_nIntLen : other.m_nIntLen;
  const std::uint64_t F = m_nFracLen > other.m_nFracLen ? m_nFracLen : other.m_nFracLen;
  LargeValue result;
  result.Clear();
  const bool otherLarger = OtherIsLarger(*this, other);
  const LargeValue& A = otherLarger ? other : *this;
  const LargeValue& B = otherLarger ? *this : other;
  int borrow = 0;
  // Past the arrays both operands read as 0 and the borrow no longer changes, so the loops
  // stop at the last cell.
  for (std::uint64_t k = F < kCapacity ? F : kCapacity; k-- > 0;) {
    int d = A.m_FracDigits[k] - B.m_FracDigits[k] - borrow;
    if (d < 0) {
      d += 10;
      borrow = 1;
    } else {
      borrow = 0;
    }
    result.m_FracDigits[k] = static_cast<unsigned char>(d);
  }
  for (std::uint64_t k = 0; k < I && k < kCapacity; ++k) {
    int d = A.m_IntDigits[k] - B.m_IntDigits[k] - borrow;
    if (d < 0) {
      d += 10;
      borrow = 1;
    } else {
      borrow = 0;
    }
    result.m_IntDigits[k] = static_cast<unsigned char>(d);
  }
  if (I > 0 && Cell(result.m_IntDigits, I - 1) == 0) --I;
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
  const std::uint64_t fa = m_nFracLen;
  const std::uint64_t fb = other.m_nFracLen;
  const std::uint64_t lenA = static_cast<std::uint64_t>(m_nIntLen) + fa;
  const std::uint64_t lenB = static_cast<std::uint64_t>(other.m_nIntLen) + fb;
  if (lenA + lenB > kLimit) {
    ReportOverflow();
    LargeValue one;
    one.m_IntDigits[0] = 1;
    return one;
  }
  LargeValue C;
  LargeValue D;
  C.Clear();
  D.Clear();
  std::uint64_t pos = 0;
  for (std::uint64_t k = fa; k-- > 0;) C.m_IntDigits[pos++] = m_FracDigits[k];
  for (std::uint64_t k = 0; k < m_nIntLen; ++k) C.m_IntDigits[pos++] = m_IntDigits[k];
  C.m_nIntLen = static_cast<unsigned>(lenA);
  pos = 0;
  for (std::uint64_t k = fb; k-- > 0;) D.m_IntDigits[pos++] = other.m_FracDigits[k];
  for (std::uint64_t k = 0; k < other.m_nIntLen; ++k) D.m_IntDigits[pos++] = other.m_IntDigits[k];
  D.m_nIntLen = static_cast<unsigned>(lenB);
  const LargeValue* c = &C;
  const LargeValue* d = &D;
  if (D.m_nIntLen > C.m_nIntLen) {
    c = &D;
    d = &C;
  }
  LargeValue P;
  LargeValue W;
  W.Clear();
  for (unsigned i = 0; i < d->m_nIntLen; ++i) {
    unsigned carry = 0;
    for (unsigned j = 0; j < c->m_nIntLen; ++j) {
      unsigned t = c->m_IntDigits[j] * d->m_IntDigits[i] + carry;
      if (t > 9) {
        carry = t / 10;
        W.m_IntDigits[j] = static_cast<unsigned char>(t - 10 * carry);
      } else {
        carry = 0;
        W.m_IntDigits[j] = static_cast<unsigned char>(t);
      }
    }
    W.m_nIntLen = c->m_nIntLen;
    if (carry != 0) {
      W.m_IntDigits[c->m_nIntLen] = static_cast<unsigned char>(carry);
      ++W.m_nIntLen;
    }
    W.MulPow10(i);
    P.Assign(P.Add(W));
    W.Clear();
  }
  P.DivPow10(static_cast<unsigned>(fa + fb));
  return P;
}

void LargeValue::MulPow10(unsigned n) {
  if (m_nIntLen == 1 && m_IntDigits[0] == 0) m_nIntLen = 0;
  for (unsigned rep = 0; rep < n; ++rep) {
    for (std::uint64_t k = m_nIntLen; k >= 1; --k) SetCell(m_IntDigits, k, Cell(m_IntDigits, k - 1));
    if (m_nFracLen != 0) {
      m_IntDigits[0] = m_FracDigits[0];
      for (std::uint64_t k = 0; k < m_nFracLen; ++k) SetCell(m_FracDigits, k, Cell(m_FracDigits, k + 1));
      --m_nFracLen;
    } else {
      m_IntDigits[0] = 0;
    }
    ++m_nIntLen;
  }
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
  for (unsigned rep = 0; rep < n; ++rep) {
    if (m_nFracLen != 0) {
      for (std::uint64_t k = m_nFracLen; k >= 1; --k) SetCell(m_FracDigits, k, Cell(m_FracDigits, k - 1));
      ++m_nFracLen;
    }
    m_FracDigits[0] = m_IntDigits[0];
    for (std::uint64_t k = 0; k + 2 <= m_nIntLen; ++k) SetCell(m_IntDigits, k, Cell(m_IntDigits, k + 1));
    SetCell(m_IntDigits, static_cast<std::uint64_t>(m_nIntLen) - 1, 0);
    --m_nIntLen;
    if (m_nIntLen == 0) {
      m_nIntLen = 1;
      m_IntDigits[0] = 0;
    }
  }
  if (temporary) --m_nFracLen;
}

namespace {

// Appends one quotient digit; false (after the message) when the fraction cells are full.
bool AppendQuotientDigit(LargeValue& q, unsigned digit) {
  if (q.m_nFracLen >= kCapacity) {
    ReportOverflow();
    return false;
  }
  q.m_FracDigits[q.m_nFracLen] = static_cast<unsigned char>(digit);
  ++q.m_nFracLen;
  return true;
}

}  // namespace

LargeValue LargeValue::Divide(LargeValue divisor) const {
  // A reciprocal is one of the divisor's magnitude.
  divisor.m_bNegative = 0;
  if (ToString() == divisor.ToString()) {
    LargeValue one;
    one.Parse("1");
    return one;
  }
  const unsigned overflowsBefore = g_overflowCount;
  LargeValue X;
  X.Parse(ToString());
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
  LargeValue Q;
  LargeValue R;
  R.Parse("1");
  divisor.Parse(text);
  if (g_overflowCount != overflowsBefore) return LargeValue();
  const std::int64_t bound = static_cast<std::int64_t>(divisor.m_nIntLen) + divisor.m_nPrecision + 1;
  for (std::int64_t step = 0; step < bound; ++step) {
    if (R.ToString() == "0") break;
    int k = 0;
    while (R.IsLessOrEqual(divisor)) {
      R.MulPow10(1);
      if (k > 0 && !AppendQuotientDigit(Q, 0)) return LargeValue();
      ++k;
    }
    unsigned q = 0;
    while (R.IsGreaterOrEqual(divisor)) {
      R.Assign(R.Subtract(divisor));
      ++q;
    }
    R.Parse(R.ToString());
    if (!AppendQuotientDigit(Q, q)) return LargeValue();
  }
  Q.MulPow10(f);
  return Q;
}

namespace {

// Stored-order comparison of the division: -1, 0 or 1 for a < b, a == b, a > b.
int CompareStored(const LargeValue& a, const LargeValue& b) {
  if (a.m_nIntLen != b.m_nIntLen) return a.m_nIntLen > b.m_nIntLen ? 1 : -1;
  for (std::uint64_t k = a.m_nIntLen < kCapacity ? a.m_nIntLen : kCapacity; k-- > 0;)
    if (a.m_IntDigits[k] != b.m_IntDigits[k]) return a.m_IntDigits[k] > b.m_IntDigits[k] ? 1 : -1;
  std::uint64_t F = a.m_nFracLen > b.m_nFracLen ? a.m_nFracLen : b.m_nFracLen;
  if (F > kCapacity) F = kCapacity;
  for (std::uint64_t k = 0; k < F; ++k)
    if (a.m_FracDigits[k] != b.m_FracDigits[k]) return a.m_FracDigits[k] > b.m_FracDigits[k] ? 1 : -1;
  return 0;
}

}  // namespace

int LargeValue::IsLessOrEqual(LargeValue other) const { return CompareStored(*this, other) <= 0 ? 1 : 0; }

int LargeValue::IsGreaterOrEqual(LargeValue other) const { return CompareStored(*this, other) >= 0 ? 1 : 0; }

LargeValue LargeValue::Power(LargeValue exponent) const {
  const unsigned overflowsBefore = g_overflowCount;
  LargeValue B;
  const CString baseText = ToString();
  B.Parse(baseText);
  LargeValue R;
  R.Parse("1");
  // An overflow stops the power at once; its value is then 1.
  if (g_overflowCount != overflowsBefore) return R;
  // The count is the exponent's integer part; 10^k for k >= 10 already exceeds 32 bits.
  std::uint64_t n = 0;
  bool huge = false;
  const std::uint64_t intLen = exponent.m_nIntLen < kCapacity ? exponent.m_nIntLen : kCapacity;
  std::uint64_t weight = 1;
  for (std::uint64_t k = 0; k < intLen; ++k) {
    const unsigned digit = exponent.m_IntDigits[k];
    if (k >= 10) {
      if (digit != 0) huge = true;
      continue;
    }
    n += digit * weight;
    weight *= 10;
  }
  if (n > 0xFFFFFFFFull) huge = true;
  if (huge) {
    if (baseText == "0" || baseText == "1") return B;
    ReportOverflow();
    return R;
  }
  if (n == 0) return R;
  // Products of 0 and of 1 keep the base's own state after the first multiplication.
  if (baseText == "0" || baseText == "1") return B;
  for (std::uint64_t i = 0; i < n; ++i) {
    R.Assign(R.Multiply(B));
    if (g_overflowCount != overflowsBefore) return R;
  }
  return R;
}
