#pragma once
// The fixture of the window tests: each test runs in its own temporary working directory (the
// settings file lives there), every modal dialog and file dialog is answered by a script step
// that the test queued, and the test fails on any dialog or message box it did not expect.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ZiffrantDlg.h"
#include "platform/core/Dialog.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Shell.h"
#include "tests/platform/TempDir.h"

// Runs each modal dialog with the next queued step: the host initialises the dialog, the step
// plays the user (types, presses buttons through OnCommand) and must end the dialog.
class CScriptedHost : public CModalHost {
public:
  using Step = std::function<void(CDialog&)>;
  void Expect(UINT templateId, Step step) { m_steps.push_back({templateId, std::move(step)}); }
  int RunModal(CDialog& dialog) override;
  bool Done() const { return m_steps.empty(); }

private:
  struct Entry {
    UINT templateId;
    Step step;
  };
  std::deque<Entry> m_steps;
};

// What a file dialog was shown with.
struct CFileDialogSeen {
  BOOL bOpen;
  CString strDefExt;
  UINT nFlags;
  CString strFilter;
  CWnd* pParent;
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The next file dialog picks this name (relative names are taken in the working directory);
  // std::nullopt cancels it.
  void ExpectFileDialog(std::optional<std::string> name);
  // The next modal dialog must have this template; step plays the user.
  void ExpectDialog(UINT templateId, CScriptedHost::Step step) { m_host.Expect(templateId, std::move(step)); }
  // Takes the message boxes shown so far: they must be exactly these texts (UTF-8), each with
  // the given icon.
  void ExpectMessages(const std::vector<std::string>& texts, UINT icon = MB_ICONEXCLAMATION);

  // A main dialog as the application creates it, initialised as its modal run does.
  std::unique_ptr<CZiffrantDlg> StartMain();
  // Types into a control as the user does.
  static void Type(CDialog& dialog, int id, const std::string& utf8);
  static std::string Shown(CDialog& dialog, int id) { return dialog.GetDlgItemText(id).ToUtf8(); }

  std::filesystem::path Dir() const { return m_dir->Path(); }

  std::unique_ptr<CTempDirectory> m_dir;
  CScriptedHost m_host;
  std::unique_ptr<CMessageRecorder> m_messages;
  std::unique_ptr<CShellRecorder> m_shell;
  std::deque<std::optional<std::string>> m_fileChoices;
  std::vector<CFileDialogSeen> m_fileDialogs;

private:
  CModalHost* m_previousHost = nullptr;
  FileDialogPresenter m_previousPresenter;
};

// A text of n characters (digits, cycling).
std::string Digits(int n);

// Compares long byte strings without printing them whole.
#define EXPECT_BYTES_EQ(actual, expected)                                                   \
  do {                                                                                      \
    const std::string actualBytes_ = (actual);                                              \
    const std::string expectedBytes_ = (expected);                                          \
    EXPECT_EQ(actualBytes_.size(), expectedBytes_.size());                                  \
    EXPECT_TRUE(actualBytes_ == expectedBytes_) << "first 16 bytes differ or later ones do: " \
                                                << ::testing::PrintToString(actualBytes_.substr(0, 16)); \
  } while (0)
