// The application object: AfxGetApp, the start-up sequence of AfxWinMain, icons and help.
#include <gtest/gtest.h>

#include "platform/core/WinApp.h"

namespace {

// Drives AfxWinMain with an application that logs its own calls: each override appends a digit to
// m_nCalls, 1 for InitInstance, 2 for Run and 3 for ExitInstance, so the number spells the order.
class CTestApp : public CWinApp {
public:
  explicit CTestApp(BOOL initResult) : m_bInitResult(initResult) {}
  BOOL InitInstance() override {
    m_nCalls = m_nCalls * 10 + 1;
    return m_bInitResult;
  }
  int Run() override {
    m_nCalls = m_nCalls * 10 + 2;
    return CWinApp::Run();
  }
  int ExitInstance() override {
    m_nCalls = m_nCalls * 10 + 3;
    return 7;
  }
  BOOL m_bInitResult;
  int m_nCalls = 0;
};

TEST(WinApp, InitInstanceFalseEndsWithoutRun) {
  CTestApp app(FALSE);
  EXPECT_EQ(AfxGetApp(), &app);
  EXPECT_EQ(AfxWinMain(app), 7);
  // Digits 1 and 3: a FALSE from InitInstance skips Run, but ExitInstance still runs and supplies
  // the exit code 7.
  EXPECT_EQ(app.m_nCalls, 13);
}

TEST(WinApp, InitInstanceTrueRunsTheApplication) {
  CTestApp app(TRUE);
  EXPECT_EQ(AfxWinMain(app), 7);
  EXPECT_EQ(app.m_nCalls, 123);
}

TEST(WinApp, DestroyedApplicationIsGone) {
  { CTestApp app(FALSE); }
  // The inner scope has destroyed app, so the global pointer must be cleared by then.
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(WinApp, NameIconsAndHelp) {
  CTestApp app(FALSE);
  EXPECT_EQ(app.GetAppName(), "Ziffrant");
  EXPECT_EQ(app.LoadIcon(128), 128u);
  EXPECT_TRUE(app.OnCommand(57670));
  EXPECT_FALSE(app.OnCommand(1));
  EXPECT_TRUE(app.Enable3dControlsStatic());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
