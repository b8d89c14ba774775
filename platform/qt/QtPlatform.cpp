#include "platform/qt/QtPlatform.h"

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
#include <QUrl>

#include "platform/core/WinApp.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"

namespace {

QString AppTitle() {
  if (CWinApp* app = AfxGetApp()) return ToQString(app->GetAppName());
  return QStringLiteral("Ziffrant");
}

}  // namespace

int QtMessageBox(const CString& text, UINT type, QWidget* owner) {
  const QMessageBox::Icon icon =
      (type & MB_ICONMASK) == MB_ICONSTOP ? QMessageBox::Critical : QMessageBox::Warning;
  // A window not yet shown (the main window while it starts up) has no place to centre on.
  if (owner && !owner->isVisible()) owner = nullptr;
  QMessageBox box(icon, AppTitle(), ToWidgetText(text), QMessageBox::Ok, owner);
  box.setDefaultButton(QMessageBox::Ok);
  // The platform's message box shows a plain OK button, without the style's button icon.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  PlaceMessageBox(box, owner);
  box.exec();
  return IDOK;
}

void PlaceMessageBox(QWidget& box, const QWidget* owner) {
  box.adjustSize();
  QRect area;
  if (owner) {
    area = owner->window()->frameGeometry();
  } else {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) area = screen->availableGeometry();
  }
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

int QtFileDialog(CFileDialog& dialog, QWidget* owner) {
  QFileDialog fileDialog(owner, QString(), QDir::currentPath(), QtFileFilter(dialog));
  // The desktop's own dialog speaks the system's language; Qt's speaks the window's.
  fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const bool open = dialog.IsOpenDialog();
  const UINT flags = dialog.GetFlags();
  fileDialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  fileDialog.setFileMode(open && (flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
  if (!dialog.GetDefExt().IsEmpty()) fileDialog.setDefaultSuffix(ToQString(dialog.GetDefExt()));
  if (!open && !(flags & OFN_OVERWRITEPROMPT))
    fileDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!dialog.GetInitialFileName().IsEmpty())
    fileDialog.selectFile(ToQString(dialog.GetInitialFileName()));
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return IDCANCEL;
  dialog.SetPathName(FromQString(fileDialog.selectedFiles().constFirst()));
  return IDOK;
}

QUrl QtShellUrl(const CShellTarget& target) {
  if (target.nKind == CShellTarget::document)
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(ToQString(target.strTarget)));
  return QUrl(ToQString(target.strTarget), QUrl::StrictMode);
}

BOOL QtShellOpen(const CShellTarget& target) {
  // The target goes to the desktop's handler as a URL; no command line is ever built. A
  // document that is not there counts as not opened: the handler would be started all the
  // same and fail out of sight. openUrl itself answers false when no handler can be found.
  if (target.nKind == CShellTarget::document &&
      !QFileInfo(QFile::decodeName(target.strTarget.Str().c_str())).isFile())
    return FALSE;
  const QUrl url = QtShellUrl(target);
  if (!url.isValid()) return FALSE;
  return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

CClipboardBackend QtClipboard() {
  // Other programs on Linux break lines with "\n".
  return {[](const CString& text) { QGuiApplication::clipboard()->setText(ToWidgetText(text)); },
          [] { return FromWidgetText(QGuiApplication::clipboard()->text()); }};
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
  m_pPreviousHost = SetModalHost(&m_host);
  m_previousMessageBox = SetMessageBoxPresenter(
      [this](const CString& text, UINT type) { return QtMessageBox(text, type, m_host.TopWindow()); });
  m_previousClipboard = SetClipboardBackend(QtClipboard());
  m_previousFileDialog =
      SetFileDialogPresenter([this](CFileDialog& dialog) { return QtFileDialog(dialog, m_host.TopWindow()); });
  m_previousShell = SetShellPresenter(QtShellOpen);
}

CQtPlatform::~CQtPlatform() {
  SetShellPresenter(m_previousShell);
  SetFileDialogPresenter(m_previousFileDialog);
  SetClipboardBackend(m_previousClipboard);
  SetMessageBoxPresenter(m_previousMessageBox);
  SetModalHost(m_pPreviousHost);
  if (m_bTranslated) QCoreApplication::removeTranslator(&m_translator);
}
