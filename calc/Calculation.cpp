// The "=" command: check, parse and evaluate, format, record in the history, show the result
// and put it on the clipboard. A failed operation (division by zero, capacity, memory) ends the
// command like a refused check: one message, no history entry, the input box as it was.
#include "calc/Calculation.h"

#include <algorithm>
#include <new>
#include <string>

#include "calc/CalcTexts.h"
#include "calc/Evaluate.h"
#include "calc/Operators.h"
#include "number/Capacity.h"
#include "number/LargeValue.h"
#include "platform/core/MessageBox.h"

CCalculation::CCalculation() : m_strShortResult("0") {}

CCalculation::~CCalculation() = default;

void CCalculation::TransferData(BOOL saveAndValidate) {
  if (saveAndValidate) {
    m_strInput = m_ctlInput.GetWindowText();
  } else {
    m_ctlInput.SetWindowText(m_strInput);
  }
}

UINT CCalculation::EffectiveRounding() const { return std::min<UINT>(m_nRounding, Capacity::kDigits); }

void CCalculation::Fail(const char* message) {
  if (!m_bCalcFailed) AfxMessageBox(CString::FromUtf8(message));
  m_bCalcFailed = true;
}

namespace {

const char* MessageOf(CFailure failure) {
  return failure == CFailure::kDivisionByZero ? CalcTexts::kDivisionByZero : CalcTexts::kOverflow;
}

}  // namespace

void CCalculation::MoveProgress() {
  // The bar is set only when its position changes: a long chain repaints it at most 100 times.
  int lower = 0, upper = 0;
  m_ctlProgress.GetRange(lower, upper);
  const int position = std::clamp(m_nProgress, std::min(lower, upper), std::max(lower, upper));
  if (position != m_ctlProgress.GetPos()) m_ctlProgress.SetPos(position);
  m_nProgress += m_nProgressStep;
}

// A text without any binary operator as a number: signs counted, brackets and "%" dropped, a
// second comma dropped, leading and trailing zeros gone. An over-long number is an overflow.
CString CCalculation::CanonicalNumber(const CString& text) {
  int minus = 0;
  bool comma = false;
  std::string digits;
  std::uint64_t fraction = 0;
  std::uint64_t length = 0;
  for (const char c : text.Str()) {
    if (c == '-') {
      ++minus;
    } else if (Operators::IsDigit(c)) {
      digits.push_back(c);
      ++length;
      if (comma) ++fraction;
    } else if (c == ',') {
      if (!comma) ++length;
      comma = true;
    }
  }
  if (length > Capacity::kOperandLimit) {
    Fail(CalcTexts::kOverflow);
    return CString("0");
  }
  LargeValue value;
  LargeValue::FromDigits(digits.data(), digits.size(), fraction, value);
  value.m_bNegative = minus % 2 == 1 && !LargeValue::IsZero(value);
  std::string result;
  LargeValue::AppendText(value, result);
  return CString(std::move(result));
}

CString CCalculation::Evaluate(CString text) {
  m_bCalcFailed = false;
  return EvaluateChecked(text.Str());
}

CString CCalculation::EvaluateChecked(const std::string& text) {
  std::vector<std::string> log;
  CEvaluation evaluation(text, EffectiveRounding(), Capacity::kOperandLimit);
  evaluation.m_onOperation = [this] { MoveProgress(); };
  // Over 100 operations the step is 0: after the first operation's call the bar stands still,
  // and the later calls would change nothing.
  if (m_nProgressStep == 0) evaluation.m_nNotifications = 1;
  if (m_pOperateLog) evaluation.m_pLog = &log;
  std::string result;
  CFailure failure = CFailure::kNone;
  try {
    failure = evaluation.Run(result);
  } catch (const std::bad_alloc&) {
    if (m_pOperateLog) log.clear();
    Fail(CalcTexts::kOutOfMemory);
    return CString("0");
  }
  m_nWork = evaluation.m_nWork;
  if (m_pOperateLog)
    for (std::string& line : log) m_pOperateLog->push_back(CString(std::move(line)));
  return Outcome(failure, evaluation, result);
}

CString CCalculation::Outcome(CFailure failure, const CEvaluation& evaluation, std::string& result) {
  if (failure != CFailure::kNone) {
    Fail(MessageOf(failure));
    return CString("0");
  }
  m_nResultIntLen = static_cast<UINT>(evaluation.m_nIntDigits);
  m_nResultFracLen = static_cast<UINT>(evaluation.m_nFracDigits);
  return CString(std::move(result));
}

CString CCalculation::Operate(CString text) {
  if (m_pOperateLog) m_pOperateLog->push_back(text);
  // Sign, operands and operator: the first operator character after the sign ends the first
  // operand.
  const std::string& t = text.Str();
  std::size_t i = 0;
  if (i < t.size() && t[i] == '+') ++i;
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    ++i;
    negative = true;
  }
  std::size_t op = i;
  while (op < t.size() && !Operators::IsOperator(t[op])) ++op;
  const std::string a = t.substr(i, op - i);
  const std::string b = op < t.size() ? t.substr(op + 1) : std::string();
  const std::string empty;
  CEvaluation evaluation(empty, EffectiveRounding(), Capacity::kOperandLimit);
  evaluation.m_onOperation = [this] { MoveProgress(); };
  std::string result;
  const CFailure failure = evaluation.RunOperation(negative, a, op < t.size() ? t[op] : '+', b, result);
  return Outcome(failure, evaluation, result);
}

namespace {

// While it lives, only the first message reaches the user: a failure stops the calculation.
class CFirstMessageOnly {
public:
  CFirstMessageOnly() {
    m_previous = SetMessageBoxPresenter([this](const CString& text, UINT type) { return Show(text, type); });
  }
  ~CFirstMessageOnly() { SetMessageBoxPresenter(m_previous); }
  CFirstMessageOnly(const CFirstMessageOnly&) = delete;
  CFirstMessageOnly& operator=(const CFirstMessageOnly&) = delete;

private:
  int Show(const CString& text, UINT type) {
    if (m_bShown) return IDOK;
    m_bShown = true;
    MessageBoxPresenter self = SetMessageBoxPresenter(m_previous);
    const int result = AfxMessageBox(text, type);
    SetMessageBoxPresenter(self);
    return result;
  }

  MessageBoxPresenter m_previous;
  bool m_bShown = false;
};

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

void CCalculation::OnCalculate() {
  m_bCalcSucceeded = false;
  m_bSyntaxError = false;
  m_nErrorSelStart = m_nErrorSelEnd = -1;
  m_bCalcFailed = false;
  const std::size_t historyLength = m_strHistory.Str().size();
  const UINT intLenBefore = m_nResultIntLen;
  const UINT fracLenBefore = m_nResultFracLen;
  CString shortBefore;
  // The checked text's length once the history holds it, and whether m_strInput was replaced.
  std::size_t checkedLength = 0;
  bool replaced = false;
  try {
    shortBefore = m_strShortResult;
    TransferData(TRUE);
    m_nTypedLead = 0;
    while (m_nTypedLead < m_strInput.GetLength() && IsWhite(m_strInput[m_nTypedLead])) ++m_nTypedLead;
    m_strInput.Trim();
    if (m_strInput.IsEmpty()) {
      m_ctlInput.SetFocus();
      return;
    }
    {
      CFirstMessageOnly oneMessage;
      if (!CheckSyntax()) {
        m_bSyntaxError = true;
        return;
      }
      std::string& history = m_strHistory.Str();
      history.append(m_strInput.Str()).append(" =\r\n");
      checkedLength = m_strInput.Str().size();

      const UINT count = m_nCheckedOperators;
      m_nOperations = count + 1;
      m_nProgressStep = count == 0 ? 0 : static_cast<int>(100.0 / count);
      m_nProgress = m_nProgressStep;
      // m_strInput keeps the checked text until the result is complete.
      const CString result = count == 0 ? CanonicalNumber(m_strInput) : EvaluateChecked(m_strInput.Str());
      if (!m_bCalcFailed) {
        m_strShortResult = FormatShortResult(result, CalcLimits::kShortFormDigits);
        CString full = FormatFullResult(result, m_nVisibleDigits);
        m_strHistory += full + "\r\n\r\n";
        m_strInput = std::move(full);
        replaced = true;
      }
    }
    if (!m_bCalcFailed) {
      m_nOperations = 0;
      m_ctlProgress.SetPos(0);
      m_bCalcSucceeded = true;
      try {
        TransferData(FALSE);
        m_ctlInput.SetSel(0, m_strInput.GetLength(), FALSE);
        m_ctlInput.Copy();
        m_ctlInput.SetSel(0, 0, FALSE);
        m_ctlInput.SetFocus();
      } catch (const std::bad_alloc&) {
        // The result stands (history entry made); showing it or copying it ran out of memory.
        AfxMessageBox(CString::FromUtf8(CalcTexts::kOutOfMemory));
      }
      return;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out somewhere in the calculation: it ends as a failed operation does.
    Fail(CalcTexts::kOutOfMemory);
  }

  // As after a refused check: no history entry, the input box and displays as they were.
  if (replaced) m_strInput.Str().assign(m_strHistory.Str(), historyLength, checkedLength);
  m_strHistory.Str().resize(std::min(historyLength, m_strHistory.Str().size()));
  m_strShortResult = shortBefore;
  m_nResultIntLen = intLenBefore;
  m_nResultFracLen = fracLenBefore;
  m_nOperations = 0;
  m_nProgress = 0;
  m_ctlProgress.SetPos(0);
  m_ctlInput.SetFocus();
  m_bCalcFailed = false;
}
