// The main dialog's window side. Placeholder bodies until the window logic lands.
#include "calc/ZiffrantDlg.h"

#include "res/resource.h"

CZiffrantDlg::~CZiffrantDlg() { SaveSettings(); }

BOOL CZiffrantDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadSettings();
  m_ctlProgress.SetRange(0, 100);
  m_ctlProgress.SetPos(0);
  return TRUE;
}

void CZiffrantDlg::OnSysCommand(UINT, long) {}
void CZiffrantDlg::OnPaint() {}
HCURSOR CZiffrantDlg::OnQueryDragIcon() { return m_hIcon; }
void CZiffrantDlg::OnMenuExit() { OnExit(); }
void CZiffrantDlg::OnAbout() {}
void CZiffrantDlg::OnReset() {}
void CZiffrantDlg::OnExit() {}
void CZiffrantDlg::OnHistory() {}
void CZiffrantDlg::OnReadBuffer1() {}
void CZiffrantDlg::OnReadBuffer2() {}
void CZiffrantDlg::OnReadBuffer3() {}
void CZiffrantDlg::OnWriteBuffer1() {}
void CZiffrantDlg::OnWriteBuffer2() {}
void CZiffrantDlg::OnWriteBuffer3() {}
void CZiffrantDlg::OnPrecision() {}
void CZiffrantDlg::OnWww() {}
void CZiffrantDlg::OnSaveHistory() {}
void CZiffrantDlg::OnOpenHistory() {}
void CZiffrantDlg::OnGuide() {}
void CZiffrantDlg::OnEditUndo() { m_ctlInput.Undo(); }
void CZiffrantDlg::LoadSettings() {}
void CZiffrantDlg::SaveSettings() {}

BEGIN_COMMAND_TABLE(CZiffrantDlg)
  ON_COMMAND(ID_MENU_EXIT, &CZiffrantDlg::OnMenuExit)
  ON_COMMAND(ID_ABOUT, &CZiffrantDlg::OnAbout)
  ON_COMMAND(IDC_RESET, &CZiffrantDlg::OnReset)
  ON_COMMAND(IDC_CALCULATE, &CZiffrantDlg::OnCalculate)
  ON_COMMAND(IDC_EXIT, &CZiffrantDlg::OnExit)
  ON_COMMAND(IDC_HISTORY, &CZiffrantDlg::OnHistory)
  ON_COMMAND(ID_VIEW_HISTORY, &CZiffrantDlg::OnHistory)
  ON_COMMAND(ID_READ_BUFFER1, &CZiffrantDlg::OnReadBuffer1)
  ON_COMMAND(ID_READ_BUFFER2, &CZiffrantDlg::OnReadBuffer2)
  ON_COMMAND(ID_READ_BUFFER3, &CZiffrantDlg::OnReadBuffer3)
  ON_COMMAND(ID_WRITE_BUFFER2, &CZiffrantDlg::OnWriteBuffer2)
  ON_COMMAND(ID_WRITE_BUFFER3, &CZiffrantDlg::OnWriteBuffer3)
  ON_COMMAND(ID_WRITE_BUFFER1, &CZiffrantDlg::OnWriteBuffer1)
  ON_COMMAND(ID_PRECISION, &CZiffrantDlg::OnPrecision)
  ON_COMMAND(ID_WWW, &CZiffrantDlg::OnWww)
  ON_COMMAND(ID_SAVE_HISTORY, &CZiffrantDlg::OnSaveHistory)
  ON_COMMAND(ID_OPEN_HISTORY, &CZiffrantDlg::OnOpenHistory)
  ON_COMMAND(ID_GUIDE, &CZiffrantDlg::OnGuide)
  ON_COMMAND(IDC_GUIDE, &CZiffrantDlg::OnGuide)
  ON_COMMAND(ID_EDIT_UNDO, &CZiffrantDlg::OnEditUndo)
END_COMMAND_TABLE()
