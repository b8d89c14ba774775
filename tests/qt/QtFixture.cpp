/*
 * Runs Qt dialog tests against queues of prepared answers and turns whatever is left over into
 * failures. SetUp changes into a fresh directory, builds the platform, then installs callbacks
 * that take the front entry of the dialog and file name queues and record messages and file
 * dialogs. A test fills the queues before it opens a dialog, and takes the recorded messages
 * before it ends. TearDown reports unused expectations and untaken messages, then returns to the
 * old directory. main creates the one application object that the tests share.
 */
#include "QtFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "platform/core/MessageBox.h"
#include "platform/qt/QtText.h"

void QtDialogTest::SetUp() {
  char pattern[] = "/tmp/ziffrant-qt-XXXXXX";
  // mkdtemp replaces the X's in pattern itself, so the array holds the real path afterwards. On
  // failure the assertion leaves SetUp before anything else is built.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  m_strDir = pattern;
  m_strOldDir = std::filesystem::current_path().string();
  std::filesystem::current_path(m_strDir);

  m_pPlatform = std::make_unique<CQtPlatform>();
  // A calculation ends before the command that started it returns, as in a headless dialog:
  // the tests read its outcome right after Enter. The tests of a running calculation set no
  // grace.
  SetTaskGrace(std::chrono::milliseconds(-1));
  SetMessageBoxPresenter([this](const CString& text, UINT type) {
    m_messages.push_back(text.ToUtf8());
    m_messageTypes.push_back(type);
    return IDOK;
  });
  SetFileDialogPresenter([this](CFileDialog& dialog) {
    // Recorded before an answer is chosen, so cancelled and unexpected dialogs are listed too.
    m_fileDialogs.push_back({dialog.IsOpenDialog() != FALSE, dialog.GetDefExt().ToUtf8(),
                             dialog.GetFlags(), dialog.GetFilter().ToUtf8()});
    if (m_fileNames.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return static_cast<int>(IDCANCEL);
    }
    const std::string name = m_fileNames.front();
    m_fileNames.pop_front();
    if (name.empty()) return static_cast<int>(IDCANCEL);
    dialog.SetPathName(CString::FromUtf8(name));
    return static_cast<int>(IDOK);
  });
  m_pShell = std::make_unique<CShellRecorder>();
  // A modal widget that none of the seams shows (a stray message box, a file dialog outside
  // the presenter) would wait for a user forever: after two seconds it fails the test and is
  // closed.
  m_pWatchdog = std::make_unique<QTimer>();
  m_pWatchdog->setInterval(200);
  QObject::connect(m_pWatchdog.get(), &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    // A scripted dialog may stay up for long: it is ended by the shown hook, and seeing one
    // restarts the count.
    if (!modal || dynamic_cast<CQtDialogWindow*>(modal)) {
      m_pStrayModal = nullptr;
      m_nStrayTicks = 0;
      return;
    }
    if (modal != m_pStrayModal) {
      m_pStrayModal = modal;
      m_nStrayTicks = 0;
    }
    // The tick that first sees a widget already counts as one, so at 200 ms a tick the tenth comes
    // 1.8 seconds after it.
    if (++m_nStrayTicks >= 10) {
      ADD_FAILURE() << "unexpected modal widget: " << modal->metaObject()->className() << " \""
                    << modal->windowTitle().toStdString() << "\"";
      modal->close();
      m_nStrayTicks = 0;
    }
  });
  m_pWatchdog->start();
  m_pPlatform->Host().SetShownHook([this](CQtDialogWindow& window) {
    CDialog& dialog = window.Dialog();
    // Only the front entry is compared, so dialogs must appear in the order expected. A mismatch
    // leaves the entry queued, and TearDown then reports it as well.
    if (m_dialogs.empty() || m_dialogs.front().nTemplateId != dialog.GetTemplateId()) {
      ADD_FAILURE() << "unexpected dialog " << dialog.GetTemplateId();
      dialog.EndDialog(IDCANCEL);
      return;
    }
    // Taken off the queue before it runs: the script may open a nested dialog, which has to meet
    // the next entry.
    Script script = std::move(m_dialogs.front().script);
    m_dialogs.pop_front();
    script(window);
    if (!dialog.IsEnded()) {
      ADD_FAILURE() << "dialog " << dialog.GetTemplateId() << " left open by its script";
      dialog.EndDialog(IDCANCEL);
    }
  });
}

void QtDialogTest::TearDown() {
  // Torn down in the reverse order of SetUp, the timer first because its callback uses this
  // fixture.
  m_pWatchdog.reset();
  m_pShell.reset();
  m_pPlatform.reset();
  EXPECT_TRUE(m_dialogs.empty()) << "an expected dialog was not shown";
  EXPECT_TRUE(m_fileNames.empty()) << "an expected file dialog was not shown";
  for (const std::string& message : m_messages) ADD_FAILURE() << "unexpected message: " << message;
  std::filesystem::current_path(m_strOldDir);
  // With an error code, remove_all reports a file system failure there instead of throwing out of
  // TearDown.
  std::error_code error;
  std::filesystem::remove_all(m_strDir, error);
}

void QtDialogTest::ExpectDialog(UINT templateId, Script script) {
  m_dialogs.push_back({templateId, std::move(script)});
}

void QtDialogTest::ExpectFileDialog(const std::string& name) { m_fileNames.push_back(name); }

std::vector<std::string> QtDialogTest::TakeMessages() {
  m_messageTypes.clear();
  return std::exchange(m_messages, {});
}

// Returns a copy and keeps the list. TakeMessages clears the types along with the texts, so ask
// for the types first.
std::vector<UINT> QtDialogTest::TakeMessageTypes() { return m_messageTypes; }

std::vector<CShellTarget> QtDialogTest::TakeOpened() {
  std::vector<CShellTarget> opened = m_pShell->Targets();
  m_pShell.reset();  // the next recorder must take over from the Qt presenter, not this one
  m_pShell = std::make_unique<CShellRecorder>();
  return opened;
}

std::vector<QtDialogTest::FileDialogSeen> QtDialogTest::TakeFileDialogs() {
  return std::exchange(m_fileDialogs, {});
}

std::string QtDialogTest::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void QtDialogTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

void QtDialogTest::Type(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    // For "5Ж", the 5 (0x35) goes through keyClick, while Ж (0x416) is sent as the event pair
    // below.
    if (ch.unicode() < 0x80) {
      QTest::keyClick(widget, ch.toLatin1());
    } else {
      // A character of another layout: a key event carrying just its text.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(widget, &press);
      QApplication::sendEvent(widget, &release);
    }
  }
}

void QtDialogTest::Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

void QtDialogTest::Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void QtDialogTest::ClickAt(QWidget* widget, QPoint point) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

void QtDialogTest::Activate(CQtDialogWindow& window) {
  window.activateWindow();
  (void)QTest::qWaitForWindowActive(&window, 2000);
}

int main(int argc, char** argv) {
  // Headless everywhere: the offscreen platform, whatever display the session has.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable is read while the application is constructed, so it has to be set before
  // this line.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
