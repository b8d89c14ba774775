#pragma once
// CZiffrantApp: the application object. It runs the main dialog modally and ends the program
// when the dialog closes.

#include "platform/core/WinApp.h"

class CZiffrantApp : public CWinApp {
public:
  CZiffrantApp();
  BOOL InitInstance() override;
};

// The one application object; the program's entry point passes it to AfxWinMain.
extern CZiffrantApp theApp;
