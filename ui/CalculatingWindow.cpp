// The main dialog while a calculation runs off its event loop: the commands it refuses, the
// read-only input box, the progress bar's positions, the finish, and the stop that Esc, the
// close box and "В&ыход" ask for.
#include <algorithm>
#include <new>

#include "calc/CalcTexts.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"
#include "ui/ZiffrantDlg.h"

namespace {

// Refused while a calculation runs: a second start; whatever would change the input box under
// it (Reset, reading a buffer, undo); and the dialogs whose own loop the outcome would arrive
// in, editing or replacing the history that the outcome adds to (the history, its files, the
// precision and the capacity). Leaving, writing a buffer (the input as the calculation took it), the about box
// and the manual stay at hand.
constexpr UINT kRefusedWhileCalculating[] = {
    IDC_CALCULATE,   IDC_RESET,       IDC_HISTORY,     ID_VIEW_HISTORY, ID_READ_BUFFER1, ID_READ_BUFFER2,
    ID_READ_BUFFER3, ID_PRECISION,    ID_CAPACITY,     ID_OPEN_HISTORY, ID_SAVE_HISTORY, ID_EDIT_UNDO,
};

}  // namespace

void CZiffrantDlg::ShowCalculating(bool calculating) {
  if (calculating == m_bShowsCalculating) return;
  m_bShowsCalculating = calculating;
  for (UINT id : kRefusedWhileCalculating) EnableCommand(id, calculating ? FALSE : TRUE);
  // The input box keeps the text the calculation took: typing into it would be lost when the
  // result replaces it, so it is read-only meanwhile (it still scrolls, selects and copies).
  m_ctlInput.SetReadOnly(calculating ? TRUE : FALSE);
}

void CZiffrantDlg::ShowProgress(int position) {
  int lower = 0;
  int upper = 0;
  m_ctlProgress.GetRange(lower, upper);
  position = std::clamp(position, std::min(lower, upper), std::max(lower, upper));
  if (position != m_ctlProgress.GetPos()) m_ctlProgress.SetPos(position);
}

void CZiffrantDlg::OnCalculationEnded(const CCalcOutcome& outcome) {
  ShowCalculating(false);
  // A window whose modal run ended while it calculated takes no result.
  if (IsEnded() && !m_bEndedAtCalculationStart) return;
  try {
    // Show the outcome; the result, its history entry and the input reach the disk.
    ShowOutcome(outcome);
    SaveSoon();
  } catch (const std::bad_alloc&) {
    // Showing the outcome ran out of memory: the command ends as a failed operation does.
    AfxMessageBox(CString::FromUtf8(CalcTexts::kOutOfMemory));
    m_ctlProgress.SetPos(0);
    m_ctlInput.SetFocus();
  }
}

bool CZiffrantDlg::StopCalculation() {
  if (!IsCalculating()) return false;
  // The outcome handler has run (a stop: the progress bar at 0, the focus in the input box)
  // when Cancel returns; the calculation's thread ends at its next check.
  m_calculation.Cancel();
  return true;
}
