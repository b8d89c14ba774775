#pragma once
// CWinApp: the application object. Exactly one exists (a global of the program); constructing
// it makes it the application that AfxGetApp returns. The program's entry point hands it to
// AfxWinMain, which runs InitInstance and, if that returns TRUE, the application's own loop.

#include "platform/core/Controls.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CWinApp {
public:
  // appName: the application's name; nullptr takes the default name "Ziffrant".
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up of the application; FALSE ends it without running Run.
  virtual BOOL InitInstance();
  // The application's own loop after a successful InitInstance; the default has none and
  // returns ExitInstance().
  virtual int Run();
  // Clean-up; the result is the program's exit code.
  virtual int ExitInstance();

  // Icons are named by their resource id: the handle is the id itself.
  HICON LoadIcon(UINT id) const { return static_cast<HICON>(id); }
  // Command dispatch of the application's command table (ID_HELP goes to OnHelp).
  // Returns TRUE if the command was handled.
  virtual BOOL OnCommand(UINT id);
  // The help command: this application has no help file, so there is nothing to show.
  void OnHelp();
  // The three-dimensional look of a statically linked platform: every control here has it.
  BOOL Enable3dControlsStatic() { return TRUE; }

  const CString& GetAppName() const { return m_strAppName; }

  // The main window while InitInstance runs it (set by the derived application).
  CWnd* m_pMainWnd = nullptr;

private:
  CString m_strAppName;
};

// The one application object (nullptr before it is constructed and after it is destroyed).
CWinApp* AfxGetApp();
// Control container support: the controls here need none; kept for the start-up's sake.
void AfxEnableControlContainer();
// Runs the application: InitInstance, then Run if it returned TRUE, else ExitInstance.
// Returns the program's exit code.
int AfxWinMain(CWinApp& app);
