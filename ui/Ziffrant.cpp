#include "ui/Ziffrant.h"

#include "ui/ZiffrantDlg.h"

CZiffrantApp theApp;

CZiffrantApp::CZiffrantApp() : CWinApp(nullptr) {}

BOOL CZiffrantApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CZiffrantDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // The application ends here, without a loop of its own; leaving the function destroys the
  // dialog, whose destructor saves the settings.
  return FALSE;
}
