#include "platform/qt/QtPlatform.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QScreen>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/core/WinApp.h"
#include "platform/qt/QtFileNames.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"

namespace {

const QString kOpenerName = QStringLiteral("ziffrant-opener");

QString AppTitle() {
  if (CWinApp* app = AfxGetApp()) return ToQString(app->GetAppName());
  return QStringLiteral("Ziffrant");
}

}  // namespace

namespace {

// A message box lays its text out (and may grow) only as it is shown: it is centred then, on
// its final size.
class CCentredMessageBox : public QMessageBox {
public:
  CCentredMessageBox(Icon icon, const QString& title, const QString& text, QWidget* owner)
      : QMessageBox(icon, title, text, QMessageBox::Ok, owner), m_pOwner(owner) {}

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    PlaceMessageBox(*this, m_pOwner);
  }

private:
  QWidget* m_pOwner;
};

}  // namespace

int QtMessageBox(const CString& text, UINT type, QWidget* owner) {
  const QMessageBox::Icon icon =
      (type & MB_ICONMASK) == MB_ICONSTOP ? QMessageBox::Critical : QMessageBox::Warning;
  // A window not yet shown (the main window while it starts up) has no place to centre on.
  if (owner && !owner->isVisible()) owner = nullptr;
  CCentredMessageBox box(icon, AppTitle(), ToWidgetText(text), owner);
  box.setDefaultButton(QMessageBox::Ok);
  // The platform's message box shows a plain OK button, without the style's button icon.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  PlaceMessageBox(box, owner);
  box.exec();
  return IDOK;
}

void PlaceMessageBox(QWidget& box, const QWidget* owner) {
  if (!box.isVisible()) box.adjustSize();
  QRect area;
  if (owner) {
    area = owner->window()->frameGeometry();
  } else {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) area = screen->availableGeometry();
  }
  // The box's frame is the window manager's and not known before the box is mapped: its centre
  // is taken as that of the client area.
  if (area.isValid()) box.move(area.center() - box.rect().center());
}

QString QtFileFilter(const CFileDialog& dialog) {
  QStringList filters;
  for (const CFileDialog::FilterEntry& entry : dialog.GetFilterEntries()) {
    QString description = ToQString(entry.strDescription).trimmed();
    // Qt reads the patterns from a trailing bracket: the entry's own patterns go there.
    if (description.endsWith(u')')) {
      const qsizetype open = description.lastIndexOf(u'(');
      if (open >= 0) description = description.left(open).trimmed();
    }
    QString patterns = ToQString(entry.strPattern);
    patterns.replace(u';', u' ');
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.simplified());
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

// Qt's own texts of its file dialog, in the window's language.
QString FileDialogText(const char* english) { return QCoreApplication::translate("QFileDialog", english); }

bool ExistsOnDisk(const QByteArray& bytes) {
  struct stat st {};
  return ::stat(bytes.constData(), &st) == 0;
}

}  // namespace

int QtFileDialog(CFileDialog& dialog, QWidget* owner) {
  QFileDialog fileDialog(owner, QString(), QDir::currentPath(), QtFileFilter(dialog));
  // The desktop's own dialog speaks the system's language; Qt's speaks the window's.
  fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const bool open = dialog.IsOpenDialog();
  const UINT flags = dialog.GetFlags();
  const bool mustExist = open && (flags & OFN_FILEMUSTEXIST);
  fileDialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // The dialog's own test that a file exists goes by the shown name, which for bytes that are
  // not UTF-8 names no file: the test is made here, on the bytes the name stands for.
  fileDialog.setFileMode(QFileDialog::AnyFile);
  if (!dialog.GetDefExt().IsEmpty()) fileDialog.setDefaultSuffix(ToQString(dialog.GetDefExt()));
  const bool confirmOverwrite = !open && (flags & OFN_OVERWRITEPROMPT);
  if (!confirmOverwrite) fileDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!dialog.GetInitialFileName().IsEmpty())
    fileDialog.selectFile(DisplayedPath(QByteArray::fromStdString(dialog.GetInitialFileName().Str())));
  for (;;) {
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
      return IDCANCEL;
    const QString chosen = fileDialog.selectedFiles().constFirst();
    const QByteArray bytes = FileSystemPath(chosen);
    if (mustExist && !ExistsOnDisk(bytes)) {
      QMessageBox::warning(&fileDialog, fileDialog.windowTitle(),
                           FileDialogText("%1\nFile not found.\nPlease verify the correct file name was given.")
                               .arg(QFileInfo(chosen).fileName()));
      continue;
    }
    // The dialog asked before replacing a file it could see under the shown name; a name that
    // stands for other bytes is asked about here.
    if (confirmOverwrite && bytes != QFile::encodeName(chosen) && ExistsOnDisk(bytes) &&
        QMessageBox::warning(&fileDialog, fileDialog.windowTitle(),
                             FileDialogText("%1 already exists.\nDo you want to replace it?")
                                 .arg(QFileInfo(chosen).fileName()),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      continue;
    // The path stays the file system's bytes: it never passes through the code page.
    dialog.SetPathName(CString(bytes.toStdString()));
    return IDOK;
  }
}

QUrl QtShellUrl(const CShellTarget& target) {
  if (target.nKind == CShellTarget::document) {
    QByteArray bytes = QByteArray::fromStdString(target.strTarget.Str());
    if (!bytes.startsWith('/')) bytes = QFile::encodeName(QDir::currentPath()) + '/' + bytes;
    return LocalFileUrl(bytes);
  }
  return QUrl(ToQString(target.strTarget), QUrl::StrictMode);
}

BOOL QtShellOpen(const CShellTarget& target) {
  // The target goes to the desktop's handler as one URL argument; no command line is ever
  // built. A document that is not there counts as not opened: the handler would be started all
  // the same and fail out of sight.
  if (target.nKind == CShellTarget::document && !ExistsOnDisk(QByteArray::fromStdString(target.strTarget.Str())))
    return FALSE;
  const QUrl url = QtShellUrl(target);
  if (!url.isValid()) return FALSE;
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // Without xdg-open, Qt's own search for a handler; it answers false when it finds none.
  if (opener.isEmpty()) return QDesktopServices::openUrl(url) ? TRUE : FALSE;
  // xdg-open reports a missing handler only by its exit status (and may wait for the program
  // it started): the outcome comes later, and a failure is reported then. What it prints is
  // meant for a terminal, not for the window's user.
  auto* process = new QProcess(qApp);
  process->setObjectName(kOpenerName);
  process->setProgram(opener);
  process->setArguments({QString::fromLatin1(url.toEncoded())});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const std::function<void()> whenFailed = target.whenFailedLater;
  QObject::connect(process, &QProcess::finished, process,
                   [process, whenFailed](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if ((status != QProcess::NormalExit || exitCode != 0) && whenFailed) whenFailed();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, whenFailed](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    if (whenFailed) whenFailed();
  });
  process->start();
  return TRUE;
}

CClipboardBackend QtClipboard() {
  // Other programs on Linux break lines with "\n".
  return {[](const CString& text) { QGuiApplication::clipboard()->setText(ToWidgetText(text)); },
          [] { return FromWidgetText(QGuiApplication::clipboard()->text()); }};
}

CTaskQueue QtTaskQueue(std::chrono::milliseconds grace) {
  CTaskQueue queue;
  queue.post = [](std::function<void()> function) {
    QMetaObject::invokeMethod(qApp, std::move(function), Qt::QueuedConnection);
  };
  queue.grace = grace;
  return queue;
}

bool LoadPlatformTranslation(QTranslator& translator, const QLocale& locale) {
  return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QLocale WindowLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

CQtPlatform::CQtPlatform() {
  // The platform's own texts (file dialogs, standard buttons, an edit box's context menu) are
  // Russian like the rest of the window, whatever the system's locale.
  QLocale::setDefault(WindowLocale());
  if (LoadPlatformTranslation(m_translator, WindowLocale()))
    m_bTranslated = QCoreApplication::installTranslator(&m_translator);
  QApplication::setWindowIcon(IconFromResource(IDR_MAINFRAME));
  qApp->installEventFilter(&m_keys);
  m_pPreviousHost = SetModalHost(&m_host);
  m_previousMessageBox = SetMessageBoxPresenter(
      [this](const CString& text, UINT type) { return QtMessageBox(text, type, m_host.TopWindow()); });
  m_previousClipboard = SetClipboardBackend(QtClipboard());
  m_previousFileDialog =
      SetFileDialogPresenter([this](CFileDialog& dialog) { return QtFileDialog(dialog, m_host.TopWindow()); });
  m_previousShell = SetShellPresenter(QtShellOpen);
  m_previousTaskQueue = SetTaskQueue(QtTaskQueue(kTaskGrace));
}

CQtPlatform::~CQtPlatform() {
  SetTaskQueue(m_previousTaskQueue);
  SetShellPresenter(m_previousShell);
  // An opener still running reports to no one once the window side is gone.
  for (QProcess* opener : qApp->findChildren<QProcess*>(kOpenerName, Qt::FindDirectChildrenOnly))
    opener->disconnect();
  SetFileDialogPresenter(m_previousFileDialog);
  SetClipboardBackend(m_previousClipboard);
  SetMessageBoxPresenter(m_previousMessageBox);
  SetModalHost(m_pPreviousHost);
  if (m_bTranslated) QCoreApplication::removeTranslator(&m_translator);
  qApp->removeEventFilter(&m_keys);
}
