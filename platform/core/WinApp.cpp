/*
 * Keeps the pointer to the one application object and drives it from start-up through its loop to
 * the exit code.
 */
#include "platform/core/WinApp.h"


namespace {

CWinApp* g_pApp = nullptr;

constexpr const char* kDefaultAppName = "Ziffrant";
// The platform's help command.
constexpr UINT kHelpCommand = 57670;

}  // namespace

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : kDefaultAppName) {
  g_pApp = this;
}

CWinApp::~CWinApp() {
  // An object that is no longer the registered one leaves the pointer alone.
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() { return ExitInstance(); }

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::OnCommand(UINT id) {
  if (id == kHelpCommand) {
    OnHelp();
    return TRUE;
  }
  return FALSE;
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_pApp; }

void AfxEnableControlContainer() {}

int AfxWinMain(CWinApp& app) {
  // Run is skipped here, so the clean-up is called directly; otherwise Run's result is the exit
  // code.
  if (!app.InitInstance()) return app.ExitInstance();
  return app.Run();
}
