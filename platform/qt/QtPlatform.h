#pragma once
// The Qt 6 platform of the window program: while it lives, dialogs run as real windows,
// message boxes and file dialogs are real modal dialogs, the clipboard is the system's,
// documents and links open with the desktop's handler, and background tasks run on threads of
// their own and report to the GUI thread's event loop. Needs a QApplication.

#include "platform/core/BackgroundTask.h"
#include "platform/core/Clipboard.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Shell.h"
#include <QLocale>
#include <QTranslator>
#include <QUrl>

#include "platform/qt/QtDialog.h"
#include "platform/qt/QtKeys.h"

class CQtPlatform {
public:
  CQtPlatform();
  ~CQtPlatform();
  CQtPlatform(const CQtPlatform&) = delete;
  CQtPlatform& operator=(const CQtPlatform&) = delete;

  CQtModalHost& Host() { return m_host; }

private:
  CQtModalHost m_host;
  CKeyConventions m_keys;
  QTranslator m_translator;
  bool m_bTranslated = false;
  CModalHost* m_pPreviousHost;
  MessageBoxPresenter m_previousMessageBox;
  CClipboardBackend m_previousClipboard;
  FileDialogPresenter m_previousFileDialog;
  ShellPresenter m_previousShell;
  CTaskQueue m_previousTaskQueue;
};

// How long a background task's start waits for a job before it lets the window go on: a job
// that ends sooner (nearly every calculation) shows no busy state at all.
inline constexpr std::chrono::milliseconds kTaskGrace{100};
// The GUI thread's event loop as the queue of background tasks: a function posted from any
// thread runs there by queued invocation.
CTaskQueue QtTaskQueue(std::chrono::milliseconds grace);

// The platform's own texts (file dialogs, the buttons of message boxes, an edit box's context
// menu) in the language of this locale, from Qt's translations; false (and nothing loaded) if
// there are none for it. The program's own texts are not touched.
bool LoadPlatformTranslation(QTranslator& translator, const QLocale& locale);
// The locale of the window and of the platform's texts: Russian.
QLocale WindowLocale();
// Centres a message box over its owner's window, or on the screen without an owner.
void PlaceMessageBox(QWidget& box, const QWidget* owner);

// The presenters one by one (tests install some of them and script the others).
int QtMessageBox(const CString& text, UINT type, QWidget* owner);
int QtFileDialog(CFileDialog& dialog, QWidget* owner);
BOOL QtShellOpen(const CShellTarget& target);
// The URL a shell target is handed over as: a document becomes a local file URL (resolved
// against the current directory), a web or mail address stays as it is.
QUrl QtShellUrl(const CShellTarget& target);
CClipboardBackend QtClipboard();
// The Qt form of a file dialog's filter list: "Description (*.a *.b)" entries joined by ";;".
QString QtFileFilter(const CFileDialog& dialog);
