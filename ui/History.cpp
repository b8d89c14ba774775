/*
 * Moves the history between m_strText and the edit box; m_ctlText drives the same box.
 */
#include "ui/History.h"

#include "res/resource.h"

CHistory::CHistory(CWnd* /*pParent*/) : CDialog(IDD_HISTORY) {}

void CHistory::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HISTORY_TEXT, m_ctlText);
  DDX_Text(pDX, IDC_HISTORY_TEXT, m_strText);
}

BOOL CHistory::OnInitDialog() {
  // Must come first: it fills the box whose length is measured below.
  CDialog::OnInitDialog();
  m_ctlText.SetFocus();
  const int end = m_ctlText.GetWindowTextLength();
  m_ctlText.SetSel(end, end);
  return FALSE;
}

void CHistory::OnClearAll() {
  m_strText.Empty();
  // FALSE copies member to box; TRUE would bring the old text back.
  UpdateData(FALSE);
}

BEGIN_COMMAND_TABLE(CHistory)
  ON_COMMAND(IDC_CLEAR_ALL, &CHistory::OnClearAll)
END_COMMAND_TABLE()
