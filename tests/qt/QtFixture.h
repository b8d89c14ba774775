#pragma once
// The fixture of the Qt binding's tests: the offscreen Qt platform, a temporary working
// directory per test (the settings file lives in the current directory), and every modal
// interaction scripted. A dialog, message box, file dialog or opened document that the test
// did not expect fails the test and is closed, so a test never hangs on a modal loop.

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FileDialog.h"
#include "platform/core/Shell.h"
#include "platform/qt/QtPlatform.h"


class QWidget;

class QtDialogTest : public ::testing::Test {
public:
  // Input through the real widgets.
  static void Type(QWidget* widget, const QString& text);
  static void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static void Click(QWidget* widget);
  static void ClickAt(QWidget* widget, QPoint point);
  // Lets the window show and take the focus.
  static void Activate(CQtDialogWindow& window);

protected:
  void SetUp() override;
  void TearDown() override;

  using Script = std::function<void(CQtDialogWindow& window)>;
  // The next modal dialog must have this template; the script works with its window and must
  // end it (a dialog still open afterwards fails the test and is cancelled).
  void ExpectDialog(UINT templateId, Script script);
  // The next file dialog picks this name (relative names are taken in the working directory);
  // an empty name cancels it.
  void ExpectFileDialog(const std::string& name);

  // Message boxes shown so far, as UTF-8 text, and taken off the list.
  std::vector<std::string> TakeMessages();
  std::vector<UINT> TakeMessageTypes();
  // Documents and links opened so far, taken off the list.
  std::vector<CShellTarget> TakeOpened();
  // The file dialogs shown so far, taken off the list (their settings, for checks).
  struct FileDialogSeen {
    bool bOpen;
    std::string strDefExt;
    UINT nFlags;
    std::string strFilter;
  };
  std::vector<FileDialogSeen> TakeFileDialogs();

  std::string WorkDir() const { return m_strDir; }
  // The bytes of a file in the working directory ("" if missing).
  static std::string ReadFile(const std::string& name);
  static void WriteFile(const std::string& name, const std::string& bytes);

  std::unique_ptr<CQtPlatform> m_pPlatform;

private:
  struct Expected {
    UINT nTemplateId;
    Script script;
  };
  std::deque<Expected> m_dialogs;
  std::deque<std::string> m_fileNames;
  std::vector<std::string> m_messages;
  std::vector<UINT> m_messageTypes;
  std::vector<FileDialogSeen> m_fileDialogs;
  std::unique_ptr<CShellRecorder> m_pShell;
  std::unique_ptr<QTimer> m_pWatchdog;
  QWidget* m_pStrayModal = nullptr;
  int m_nStrayTicks = 0;
  std::string m_strDir;
  std::string m_strOldDir;
};
