// The main dialog's "=" command, window side: it reads the input box and the precision
// settings, calls the calculation function, and shows the outcome: the result in the input box
// and on the clipboard, the forms and digit counts in the displays, a history entry, the
// progress bar's positions, and a failure's message with its place marked.
#include <algorithm>
#include <new>

#include "calc/CalcTexts.h"
#include "calc/Format.h"
#include "calc/SyntaxCheck.h"
#include "platform/core/MessageBox.h"
#include "ui/ZiffrantDlg.h"

namespace {

// Until Commit, what a command changes of the history, the input text and the displays is put
// back when the guard goes: a command that fails half-way leaves them as they were.
class CCommandRollback {
public:
  explicit CCommandRollback(CZiffrantDlg& dlg)
      : m_dlg(dlg),
        m_nHistoryLength(dlg.m_strHistory.Str().size()),
        m_strShortResult(dlg.m_strShortResult),
        m_nIntLen(dlg.m_nResultIntLen),
        m_nFracLen(dlg.m_nResultFracLen) {}
  ~CCommandRollback() {
    if (m_bCommitted) return;
    std::string& history = m_dlg.m_strHistory.Str();
    history.resize(std::min(m_nHistoryLength, history.size()));
    m_dlg.m_strShortResult = std::move(m_strShortResult);
    m_dlg.m_nResultIntLen = m_nIntLen;
    m_dlg.m_nResultFracLen = m_nFracLen;
  }
  CCommandRollback(const CCommandRollback&) = delete;
  CCommandRollback& operator=(const CCommandRollback&) = delete;
  void Commit() { m_bCommitted = true; }

private:
  CZiffrantDlg& m_dlg;
  std::size_t m_nHistoryLength;
  CString m_strShortResult;
  UINT m_nIntLen;
  UINT m_nFracLen;
  bool m_bCommitted = false;
};

void Say(std::string_view utf8) { AfxMessageBox(CString::FromUtf8(utf8)); }

}  // namespace

CCalcSettings CZiffrantDlg::CalculationSettings() const {
  CCalcSettings settings;
  settings.m_nRounding = m_nRounding;
  settings.m_nVisibleDigits = m_nVisibleDigits;
  settings.m_nCapacity = m_nCapacity;
  return settings;
}

void CZiffrantDlg::OnCalculate() {
  // One calculation at a time: Enter and "=" start no second one while one runs.
  if (IsCalculating()) return;
  try {
    // Read the input box and the settings.
    UpdateData(TRUE);
    const CCalcSettings settings = CalculationSettings();
    m_bEndedAtCalculationStart = IsEnded();
    // Calculate off the event loop, on a copy of the text. The outcome is shown when it comes
    // (OnCalculationEnded): at once for a calculation that ends within the task's grace (or
    // runs in line, without a window), otherwise from the event loop, the window meanwhile
    // showing it calculating.
    m_calculation.Start(
        m_strInput.Str(), settings, [this](int position) { ShowProgress(position); },
        [this](const CCalcOutcome& outcome) { OnCalculationEnded(outcome); });
    if (IsCalculating()) ShowCalculating(true);
  } catch (const std::bad_alloc&) {
    // Reading the input box or showing a failure ran out of memory: the command ends as a
    // failed operation does.
    Say(CalcTexts::kOutOfMemory);
    m_ctlProgress.SetPos(0);
    m_ctlInput.SetFocus();
  }
}

void CZiffrantDlg::ShowOutcome(const CCalcOutcome& outcome) {
  switch (outcome.m_failure) {
    case CCalcFailure::kEmpty:
      m_strInput.Empty();
      m_ctlInput.SetFocus();
      return;
    case CCalcFailure::kSyntax: {
      m_strInput = CString(outcome.m_strChecked);
      // The place to mark: in the text of the input box, or in the checked text it then shows.
      auto mark = [&] {
        m_ctlInput.SetFocus();
        m_ctlInput.SetSel(ClampedPosition(static_cast<std::int64_t>(outcome.m_nMarkStart)), ClampedPosition(static_cast<std::int64_t>(outcome.m_nMarkEnd)), TRUE);
      };
      if (outcome.m_bMarked && outcome.m_bMarkFirst) mark();
      Say(outcome.m_strMessage);
      if (outcome.m_bShowChecked) UpdateData(FALSE);
      if (outcome.m_bMarked && !outcome.m_bMarkFirst) mark();
      return;
    }
    case CCalcFailure::kNone:
      break;
    default:
      // A failed operation or a stop: no history entry, the input box and displays as they were.
      if (!outcome.m_strMessage.empty()) Say(outcome.m_strMessage);
      m_ctlProgress.SetPos(0);
      m_ctlInput.SetFocus();
      return;
  }

  try {
    CCommandRollback rollback(*this);
    m_strHistory.Str().append(outcome.m_strChecked).append(" =\r\n").append(outcome.m_strFull).append("\r\n\r\n");
    m_strShortResult = CString(outcome.m_strShort);
    if (outcome.m_nOperations > 0) {
      m_nResultIntLen = static_cast<UINT>(outcome.m_nIntDigits);
      m_nResultFracLen = static_cast<UINT>(outcome.m_nFracDigits);
    }
    m_strInput = CString(outcome.m_strFull);
    rollback.Commit();
  } catch (const std::bad_alloc&) {
    Say(CalcTexts::kOutOfMemory);
    m_ctlProgress.SetPos(0);
    m_ctlInput.SetFocus();
    return;
  }
  m_ctlProgress.SetPos(0);
  try {
    UpdateData(FALSE);
    m_ctlInput.SetSel(0, ClampedPosition(m_strInput.GetLength()), FALSE);
    m_ctlInput.Copy();
    m_ctlInput.SetSel(0, 0, FALSE);
    m_ctlInput.SetFocus();
  } catch (const std::bad_alloc&) {
    // The result stands (history entry made); showing it or copying it ran out of memory.
    Say(CalcTexts::kOutOfMemory);
  }
}

BOOL CZiffrantDlg::CheckSyntax() {
  std::string checked;
  const SyntaxCheck::CVerdict verdict = SyntaxCheck::Check(m_strInput.Str(), checked);
  if (verdict.passed) {
    if (!checked.empty()) m_strInput = CString(std::move(checked));  // else it has no blank
    return TRUE;
  }
  // The whole command shows a syntax fault the same way: through the calculation's outcome.
  ShowOutcome(Calculate(m_strInput.Str(), CalculationSettings()));
  return FALSE;
}

CString CZiffrantDlg::Evaluate(CString text) {
  CCalcSettings settings = CalculationSettings();
  settings.m_bFullForm = settings.m_bShortForm = false;
  const CCalcOutcome outcome = Calculate(text.Str(), settings);
  if (outcome.Succeeded()) return CString(outcome.m_strValue);
  if (!outcome.m_strMessage.empty()) Say(outcome.m_strMessage);
  return CString("0");
}

CString CZiffrantDlg::FormatShortResult(CString text, UINT digits) {
  return CString(::FormatShortResult(text.Str(), digits));
}

CString CZiffrantDlg::FormatFullResult(CString text, UINT digits) {
  return CString(::FormatFullResult(text.Str(), digits));
}
