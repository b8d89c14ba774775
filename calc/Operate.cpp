// The signed operation: one "A op B" text computed in the three registers, rounded, counted,
// shown on the progress bar and returned as text.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "calc/CalcTexts.h"
#include "calc/ExactQuotient.h"
#include "calc/FastOperate.h"
#include "calc/ZiffrantDlg.h"
#include "platform/core/MessageBox.h"

namespace {

DecimalDigits DigitsOf(const LargeValue& v) {
  DecimalDigits d;
  const unsigned intLen = std::min<unsigned>(v.m_nIntLen, LARGEVALUE_CAPACITY);
  const unsigned fracLen = std::min<unsigned>(v.m_nFracLen, LARGEVALUE_CAPACITY);
  d.digits.reserve(intLen + fracLen);
  for (unsigned k = intLen; k-- > 0;) d.digits.push_back(v.m_IntDigits[k]);
  for (unsigned k = 0; k < fracLen; ++k) d.digits.push_back(v.m_FracDigits[k]);
  d.fracLen = fracLen;
  return d;
}

bool IsZero(const DecimalDigits& d) {
  return std::all_of(d.digits.begin(), d.digits.end(), [](unsigned char c) { return c == 0; });
}

}  // namespace

UINT CZiffrantDlg::EffectiveRounding() const {
  return std::min<UINT>(m_nRounding, LARGEVALUE_CAPACITY);
}

// The quotient of the operand registers into m_lvResult, exact and rounded to the rounding
// setting. Returns false (message shown) for a zero divisor or a quotient beyond capacity.
bool CZiffrantDlg::Divide(bool negative) {
  const DecimalDigits divisor = DigitsOf(m_lvOperand2);
  if (IsZero(divisor)) {
    AfxMessageBox(CString::FromUtf8(CalcTexts::kDivisionByZero));
    return false;
  }
  const UINT rounding = EffectiveRounding();
  const DecimalDigits q = RoundedQuotient(DigitsOf(m_lvOperand1), divisor, rounding);
  const size_t intLen = q.digits.size() - q.fracLen;
  if (intLen > LARGEVALUE_LIMIT) {
    AfxMessageBox(CString::FromUtf8(CalcTexts::kOverflow));
    return false;
  }
  unsigned fracLen = q.fracLen;
  while (fracLen > 0 && q.digits[intLen + fracLen - 1] == 0) --fracLen;
  m_lvResult.Clear();
  for (size_t i = 0; i < intLen; ++i) m_lvResult.m_IntDigits[intLen - 1 - i] = q.digits[i];
  for (unsigned k = 0; k < fracLen; ++k) m_lvResult.m_FracDigits[k] = q.digits[intLen + k];
  m_lvResult.m_nIntLen = static_cast<unsigned>(intLen);
  m_lvResult.m_nFracLen = fracLen;
  m_lvResult.m_bNegative = negative ? 1 : 0;
  return true;
}

// The power of the operand registers into m_lvResult. A base of 0 or 1 needs no multiplying;
// a power whose digits certainly outgrow the capacity is refused before the multiplications
// start, whatever the size of the exponent. Returns false (message shown) on overflow.
bool CZiffrantDlg::RaisePower(bool negative) {
  // The exponent's integer part, saturated at 2^64 - 1.
  std::uint64_t n = 0;
  const unsigned expLen = std::min<unsigned>(m_lvOperand2.m_nIntLen, LARGEVALUE_CAPACITY);
  for (unsigned k = expLen; k-- > 0;) {
    const unsigned d = m_lvOperand2.m_IntDigits[k];
    n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
  }
  const CString base = m_lvOperand1.ToString();
  const int comma = base.Find(',');
  const std::uint64_t intDigits = static_cast<std::uint64_t>(comma < 0 ? base.GetLength() : comma);
  const std::uint64_t fracDigits = comma < 0 ? 0 : static_cast<std::uint64_t>(base.GetLength() - comma - 1);
  if (base == "0" || base == "1") {
    m_lvResult.Clear();
    m_lvResult.Parse(CString(base == "1" || n == 0 ? "1" : "0"));
    m_lvResult.SetNegative(negative);
    return true;
  }
  constexpr std::uint64_t kLimit = LARGEVALUE_LIMIT;
  // Each multiplication adds the base's fraction digits; the last one multiplies digit strings
  // of at least (n - 1) * f + 1 and f + 1 digits.
  bool beyond = fracDigits > 0 && (n >= kLimit || n * fracDigits + 2 > kLimit);
  // A base of 2 or more: the (n - 1)-th power has more than (n - 1) * log10(2) digits.
  const bool atLeastTwo = intDigits > 1 || base[0] >= '2';
  if (atLeastTwo && n > 0) {
    const std::uint64_t m = n - 1;
    beyond |= m > 40 * kLimit || m * 3010299u / 10000000u + 1 + intDigits + fracDigits > kLimit;
  }
  if (beyond) {
    AfxMessageBox(CString::FromUtf8(CalcTexts::kOverflow));
    return false;
  }
  m_lvResult.Assign(m_lvOperand1.Power(m_lvOperand2));
  m_lvResult.SetNegative(negative);
  return true;
}

// Rounds m_lvResult half away from zero to the rounding setting, keeping its sign.
void CZiffrantDlg::RoundResult() {
  const UINT r = EffectiveRounding();
  if (m_lvResult.GetFracLen() <= r) return;
  m_lvResult.SetFracLen(r);
  if (m_lvResult.m_FracDigits[r] < 5) return;
  m_lvOperand1.Clear();
  if (r > 0) {
    m_lvOperand1.m_FracDigits[r - 1] = 1;
    m_lvOperand1.m_nFracLen = r;
  } else {
    m_lvOperand1.m_IntDigits[0] = 1;
    m_lvOperand1.m_nIntLen = 1;
  }
  const int negative = m_lvResult.m_bNegative;
  m_lvResult.Assign(m_lvResult.Add(m_lvOperand1));
  m_lvResult.SetNegative(negative);
}

CString CZiffrantDlg::Operate(CString text) {
  if (m_pOperateLog) m_pOperateLog->push_back(text);
  const unsigned overflowsBefore = LargeValue::OverflowCount();
  const int precision = static_cast<int>(std::min<UINT>(EffectiveRounding(), INT_MAX));
  // The registers start empty. Parse rewrites every cell of the operands and Assign (or the
  // quotient) every cell of the result, so clearing them first would change nothing.
  for (LargeValue* v : {&m_lvOperand1, &m_lvOperand2, &m_lvResult}) v->m_nPrecision = precision;

  // Sign, operands and operator: digits go to the current operand, its first comma too; an
  // operator character ends the first operand (the last one read counts).
  const std::string& t = text.Str();
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && t[i] == '+') ++i;
  if (i < t.size() && t[i] == '-') {
    ++i;
    negative = true;
  }
  // Operand scratch kept between calls, so short operations allocate nothing here.
  static thread_local std::string operand[2];
  operand[0].clear();
  operand[1].clear();
  bool comma[2] = {false, false};
  char op = ' ';
  int current = 0;
  for (const char* p = t.data() + i, *e = t.data() + t.size(); p != e; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      // A run of digits goes over at once.
      const char* run = p;
      while (p + 1 != e && static_cast<unsigned char>(p[1] - '0') <= 9) ++p;
      operand[current].append(run, static_cast<std::size_t>(p - run + 1));
    } else if (c == ',') {
      if (!comma[current]) operand[current].push_back(c);
      comma[current] = true;
    } else if (c == '*' || c == '+' || c == '-' || c == '/' || c == '^') {
      op = c;
      current = 1;
    }
  }
  // Short operands (and every quotient) go without the digit-cell registers: same value, same
  // rounding, same text, same refusals.
  std::string fast;
  switch (FastOperate(op, negative, operand[0], operand[1], EffectiveRounding(), fast)) {
    case FastOutcome::kDone:
      return Finish(CString(std::move(fast)));
    case FastOutcome::kDivisionByZero:
      AfxMessageBox(CString::FromUtf8(CalcTexts::kDivisionByZero));
      m_bCalcFailed = true;
      return CString("0");
    case FastOutcome::kOverflow:
      AfxMessageBox(CString::FromUtf8(CalcTexts::kOverflow));
      m_bCalcFailed = true;
      return CString("0");
    case FastOutcome::kNotTaken:
      break;
  }
  m_lvOperand1.Parse(CString(operand[0]));
  m_lvOperand2.Parse(CString(operand[1]));

  bool ok = LargeValue::OverflowCount() == overflowsBefore;
  if (ok) {
    const LargeValue& a = m_lvOperand1;
    const LargeValue& b = m_lvOperand2;
    switch (op) {
      case '+':
        if (!negative) {
          m_lvResult.Assign(a.Add(b));
        } else {
          m_lvResult.Assign(b.Subtract(a));
        }
        break;
      case '-':
        if (!negative) {
          m_lvResult.Assign(a.Subtract(b));
        } else {
          m_lvResult.Assign(a.Add(b));
          m_lvResult.SetNegative(1);
        }
        break;
      case '*':
        m_lvResult.Assign(a.Multiply(b));
        m_lvResult.SetNegative(negative);
        break;
      case '/':
        ok = Divide(negative);
        break;
      case '^':
        ok = RaisePower(negative);
        break;
      default:
        m_lvResult.Clear();
        break;
    }
  }
  if (ok && LargeValue::OverflowCount() == overflowsBefore) RoundResult();
  if (!ok || LargeValue::OverflowCount() != overflowsBefore) {
    // The calculation stops: nothing is counted or shown for this operation.
    m_bCalcFailed = true;
    return CString("0");
  }

  return Finish(m_lvResult.ToString());
}

// Counts the digits of an operation's result text, moves the progress bar and returns the text.
CString CZiffrantDlg::Finish(CString result) {
  // The digit counts of the result text itself, the sign not counted.
  const int commaPos = result.Find(',');
  const int sign = !result.IsEmpty() && result[0] == '-' ? 1 : 0;
  m_nResultIntLen = static_cast<UINT>((commaPos < 0 ? result.GetLength() : commaPos) - sign);
  m_nResultFracLen = static_cast<UINT>(commaPos < 0 ? 0 : result.GetLength() - commaPos - 1);

  m_ctlProgress.SetPos(m_nProgress);
  m_nProgress += m_nProgressStep;
  return result;
}
