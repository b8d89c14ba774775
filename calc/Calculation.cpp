// The "=" command: check, evaluate bracket by bracket, format, record in the history, show the
// result and put it on the clipboard.
#include <algorithm>
#include <cstddef>
#include <string>

#include "calc/CalcTexts.h"
#include "calc/ZiffrantDlg.h"
#include "platform/core/MessageBox.h"

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// While it lives, only the first message reaches the user: a failure stops the calculation, so
// an arithmetic routine that would report the same overflow again is not heard twice.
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

}  // namespace

// A text without any binary operator as a number: signs counted, brackets and "%" dropped, a
// second comma dropped, leading and trailing zeros gone. An over-long number is an overflow.
CString CZiffrantDlg::CanonicalNumber(const CString& text) {
  int minus = 0;
  bool comma = false;
  CString magnitude;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c == '-') {
      ++minus;
    } else if (c >= '0' && c <= '9') {
      magnitude += c;
    } else if (c == ',') {
      if (!comma) magnitude += c;
      comma = true;
    }
  }
  const unsigned overflows = LargeValue::OverflowCount();
  LargeValue value;
  value.Parse(magnitude);
  if (LargeValue::OverflowCount() != overflows) {
    m_bCalcFailed = true;
    return CString("0");
  }
  CString result = value.ToString();
  if (minus % 2 == 1 && result != "0") result = CString("-") + result;
  return result;
}

void CZiffrantDlg::OnCalculate() {
  m_bCalcSucceeded = false;
  m_bSyntaxError = false;
  m_nErrorSelStart = m_nErrorSelEnd = -1;
  UpdateData(TRUE);
  m_strInput.Trim();
  if (m_strInput.IsEmpty()) {
    m_ctlInput.SetFocus();
    return;
  }
  if (!CheckSyntax()) {
    m_bSyntaxError = true;
    return;
  }

  const CString checked = m_strInput;
  const int historyLength = m_strHistory.GetLength();
  const UINT intLenBefore = m_nResultIntLen;
  const UINT fracLenBefore = m_nResultFracLen;
  m_strHistory += m_strInput + " =" + "\r\n";

  UINT count = 0;
  for (int i = 1; i < m_strInput.GetLength(); ++i)
    if (IsOperator(m_strInput[i]) && m_strInput[i - 1] != '(') ++count;
  m_nOperations = count + 1;
  m_nProgressStep = count == 0 ? 0 : static_cast<int>(100.0 / count);
  m_nProgress = m_nProgressStep;
  m_bCalcFailed = false;
  m_nPendingPlus = -1;
  m_nSplicePos = -1;
  m_termStarts.clear();
  m_strHeld.clear();
  m_nHeldLevel = 0;
  m_nRewriteWork = 0;
  m_nRewriteMoved = 0;

  {
    CFirstMessageOnly oneMessage;
    if (count == 0) {
      m_strInput = CanonicalNumber(m_strInput);
    } else {
      // No "(" stands right of scanFrom: brackets are taken from the right, and the rewriting
      // inserts its own only a few places right of the last splice.
      int scanFrom = m_strInput.GetLength() - 1;
      // Most of the text right of the last splice waits aside (HoldAside); it comes back as far
      // as the next pass needs: up to the ")" that closes the bracket taken and a few beyond.
      while (m_nOperations > 1 && !m_bCalcFailed) {
        int open = std::min(scanFrom, m_strInput.GetLength() - 1);
        while (open >= 0 && m_strInput[open] != '(') --open;
        if (open >= 0) {
          ++m_nOperations;
          int close = m_strInput.Find(')', open);
          while (close < 0 && !m_strHeld.empty()) {
            const int from = m_strInput.GetLength();
            BringBack(64);
            close = m_strInput.Find(')', from);
          }
          if (m_strInput.GetLength() < close + 8) BringBack(static_cast<size_t>(close + 8 - m_strInput.GetLength()));
          const CString inner = m_strInput.Mid(open + 1, close - open - 1);
          m_strInput.Delete(open, close - open + 1);
          CString value = Evaluate(inner);
          if (m_bCalcFailed) break;
          if (!value.IsEmpty() && value[0] == '-') {
            if (value == "-0") {
              value = "0";  // a zero carries no sign into the expression
            } else if (open < m_strInput.GetLength() && m_strInput[open] == '^') {
              value.SetAt(0, '~');  // a negative base stays one operand of its power
            }
          }
          m_strInput.Insert(open, value.GetString());
          TermStartsAfterSplice(open, value.GetLength() - (close - open + 1));
          m_nSplicePos = open;
          RewriteAfterSplice();
          scanFrom = open + 8;
          const int keep = open + 16;
          if (m_strInput.GetLength() > keep + 64) HoldAside(static_cast<size_t>(keep));
        } else {
          BringBack(m_strHeld.size());
          m_strInput = Evaluate(m_strInput);
          // Every further pass would find one plain number and leave it.
          m_nOperations = 2;
        }
        --m_nOperations;
      }
      BringBack(m_strHeld.size());
      m_termStarts.clear();
      if (!m_strInput.IsEmpty() && m_strInput[0] == '+') m_strInput.Delete(0);
    }
  }

  if (m_bCalcFailed) {
    // As after a refused check: no history entry, the input box and displays as they were.
    m_strHistory = m_strHistory.Left(historyLength);
    m_strInput = checked;
    m_nResultIntLen = intLenBefore;
    m_nResultFracLen = fracLenBefore;
    m_nOperations = 0;
    m_nProgress = 0;
    m_ctlProgress.SetPos(0);
    m_ctlInput.SetFocus();
    m_bCalcFailed = false;
    return;
  }

  m_strShortResult = FormatShortResult(m_strInput, 12);
  m_strInput = FormatFullResult(m_strInput, m_nVisibleDigits);
  m_strHistory += m_strInput + "\r\n\r\n";
  UpdateData(FALSE);
  m_ctlInput.SetSel(0, m_strInput.GetLength(), FALSE);
  m_ctlInput.Copy();
  m_ctlInput.SetSel(0, 0, FALSE);
  m_ctlInput.SetFocus();
  m_nOperations = 0;
  m_ctlProgress.SetPos(0);
  m_bCalcSucceeded = true;
}
