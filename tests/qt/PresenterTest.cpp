// The presenters of the Qt platform: message boxes, file dialogs, the clipboard, the desktop
// opening of documents and links, the window icons.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "QtFixture.h"
#include "ui/ZiffrantDlg.h"
#include "platform/core/Clipboard.h"
#include "platform/qt/QtFileNames.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"

namespace {

// Runs check on the modal widget that shows up next, from inside its loop.
template <typename Widget, typename Check>
void OnNextModal(Check check) {
  QTimer::singleShot(0, [check] {
    auto* widget = dynamic_cast<Widget*>(QApplication::activeModalWidget());
    if (!widget) {
      ADD_FAILURE() << "no modal dialog of the expected kind";
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    check(widget);
  });
}

}  // namespace

TEST_F(QtDialogTest, MessageBoxesShowTheirIconTitleAndOkButton) {
  struct Case {
    UINT type;
    QMessageBox::Icon icon;
  };
  for (const Case c : {Case{MB_OK, QMessageBox::Warning}, Case{MB_ICONEXCLAMATION, QMessageBox::Warning},
                       Case{MB_ICONSTOP, QMessageBox::Critical}}) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    int buttons = 0;
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
      icon = box->icon();
      title = box->windowTitle();
      text = box->text();
      buttons = static_cast<int>(box->buttons().size());
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(QtMessageBox(CString::FromUtf8("Ошибка!\r\nВторая строка"), c.type, nullptr), IDOK);
    EXPECT_EQ(icon, c.icon) << c.type;
    EXPECT_EQ(title, QStringLiteral("Ziffrant"));
    EXPECT_EQ(text, QString::fromUtf8("Ошибка!\nВторая строка"));
    EXPECT_EQ(buttons, 1);
  }
}

TEST_F(QtDialogTest, TheSaveDialogAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  bool checked = false;
  OnNextModal<QFileDialog>([&](QFileDialog* files) {
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(files->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir::current().canonicalPath());
    checked = true;
    files->selectFile(QStringLiteral("history"));
    static_cast<QDialog*>(files)->accept();
  });
  ASSERT_EQ(QtFileDialog(dialog, nullptr), IDOK);
  EXPECT_TRUE(checked);
  EXPECT_EQ(QDir(ToQString(dialog.GetPathName())).absolutePath(), QDir::current().absoluteFilePath("history.txt"));
  EXPECT_EQ(dialog.GetFileExt(), CString("txt"));
}

TEST_F(QtDialogTest, TheOpenDialogShowsTheFilterAndTakesOnlyAnExistingFile) {
  WriteFile("old.txt", std::string(1, '\0'));
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Ziffra History Files (*.txt)|*.txt||", nullptr);
  EXPECT_EQ(QtFileFilter(dialog), QStringLiteral("Ziffra History Files (*.txt)"));
  QString refusal;
  OnNextModal<QFileDialog>([&](QFileDialog* files) {
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("Ziffra History Files (*.txt)")});
    // A name that is not there is refused with the dialog's own message, and the dialog stays.
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
      refusal = box->text();
      box->button(QMessageBox::Ok)->click();
      OnNextModal<QFileDialog>([](QFileDialog* again) {
        again->selectFile(QStringLiteral("old.txt"));
        static_cast<QDialog*>(again)->accept();
      });
    });
    files->selectFile(QStringLiteral("missing.txt"));
    static_cast<QDialog*>(files)->accept();
  });
  ASSERT_EQ(QtFileDialog(dialog, nullptr), IDOK);
  EXPECT_EQ(dialog.GetFileName(), CString("old.txt"));
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("missing.txt\n"))) << refusal.toStdString();
  // Cancelling chooses nothing.
  OnNextModal<QFileDialog>([](QFileDialog* files) { files->reject(); });
  EXPECT_EQ(QtFileDialog(dialog, nullptr), IDCANCEL);
}

// Names as the file system holds them: UTF-8 in any script, and bytes that are no UTF-8 (the
// code page's «тест», a Latin-1 «café»), also in folders of such names. The open dialog gives
// back the bytes of the file it listed, whatever Qt shows for them. (Qt's dialog cannot enter a
// folder whose own name is no UTF-8: it goes there by the shown name.)
struct DiskName {
  const char* label;
  const char* folder;
  const char* name;
  friend void PrintTo(const DiskName& c, std::ostream* os) { *os << c.label; }
};

const DiskName kDiskNames[] = {
    {"cyrillic", "Документы", "журнал.txt"},
    {"cjk", "文档", "計算の記録.txt"},
    {"accented", "dossier", "café.txt"},
    {"cp1251_bytes", "Документы", "\xf2\xe5\xf1\xf2.txt"},
    {"latin1_bytes", "Ärger", "caf\xe9.txt"},
};

class FileDialogNames : public QtDialogTest, public ::testing::WithParamInterface<DiskName> {};

TEST_P(FileDialogNames, TheOpenDialogGivesTheBytesOfTheListedFile) {
  const DiskName& c = GetParam();
  const std::string folder = WorkDir() + "/" + c.folder;
  const std::string path = folder + "/" + c.name;
  std::filesystem::create_directories(folder);
  WriteFile(path, std::string(1, '\0'));
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Ziffra History Files (*.txt)|*.txt||", nullptr);
  OnNextModal<QFileDialog>([&](QFileDialog* files) {
    files->setDirectory(DisplayedPath(QByteArray::fromStdString(folder)));
    files->selectFile(DisplayedPath(QByteArray::fromStdString(c.name)));
    static_cast<QDialog*>(files)->accept();
  });
  ASSERT_EQ(QtFileDialog(dialog, nullptr), IDOK);
  EXPECT_EQ(dialog.GetPathName().Str(), path);
}

TEST_P(FileDialogNames, TheSaveDialogReplacesTheListedFileOnlyAfterAsking) {
  const DiskName& c = GetParam();
  const std::string folder = WorkDir() + "/" + c.folder;
  const std::string path = folder + "/" + c.name;
  std::filesystem::create_directories(folder);
  WriteFile(path, std::string(1, '\0'));
  CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
  int asked = 0;
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    OnNextModal<QFileDialog>([&, answer](QFileDialog* files) {
      files->setDirectory(DisplayedPath(QByteArray::fromStdString(folder)));
      OnNextModal<QMessageBox>([&, answer](QMessageBox* box) {
        ++asked;
        box->button(answer)->click();
        // "No" leaves the dialog open for another name: it is cancelled here.
        if (answer == QMessageBox::No)
          OnNextModal<QFileDialog>([](QFileDialog* again) { again->reject(); });
      });
      files->selectFile(DisplayedPath(QByteArray::fromStdString(c.name)));
      static_cast<QDialog*>(files)->accept();
    });
    const int result = QtFileDialog(dialog, nullptr);
    EXPECT_EQ(result, answer == QMessageBox::Yes ? IDOK : IDCANCEL);
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dialog.GetPathName().Str(), path);
}

TEST_P(FileDialogNames, TheManualsUrlIsTheFilesPath) {
  const DiskName& c = GetParam();
  const std::string path = WorkDir() + "/" + c.folder + "/" + c.name;
  const QUrl url = QtShellUrl({CShellTarget::document, CString(path)});
  ASSERT_TRUE(url.isValid());
  // Percent-decoding the URL's path gives the bytes back.
  EXPECT_EQ(QByteArray::fromPercentEncoding(url.toEncoded()).toStdString(), "file://" + path);
  if (RoundTrips(QByteArray::fromStdString(path))) {
    EXPECT_EQ(url, QUrl::fromLocalFile(DisplayedPath(QByteArray::fromStdString(path))));
  }
}

INSTANTIATE_TEST_SUITE_P(AnyName, FileDialogNames, ::testing::ValuesIn(kDiskNames));

// A name typed into the save dialog is saved as its UTF-8, not as the code page's bytes, and
// an unrelated file whose name a lossy conversion would give is left alone.
TEST_F(QtDialogTest, ATypedNameIsSavedAsItsUtf8) {
  WriteFile("caf?.txt", "keep");
  for (const char* typed : {"café", "тест", "計算"}) {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
    OnNextModal<QFileDialog>([&](QFileDialog* files) {
      files->selectFile(QString::fromUtf8(typed));
      static_cast<QDialog*>(files)->accept();
    });
    ASSERT_EQ(QtFileDialog(dialog, nullptr), IDOK);
    EXPECT_EQ(dialog.GetFileName().Str(), std::string(typed) + ".txt");
    EXPECT_EQ(dialog.GetPathName().Str(), WorkDir() + "/" + typed + ".txt");
  }
}

TEST(QtFileFilter, EachEntryKeepsItsOwnPatterns) {
  CFileDialog dialog(TRUE, nullptr, nullptr, 0, "Texts (*.doc)|*.txt;*.text|All|*||", nullptr);
  EXPECT_EQ(QtFileFilter(dialog), QStringLiteral("Texts (*.txt *.text);;All (*)"));
}

TEST_F(QtDialogTest, TheSystemClipboardTakesTheTextWithLinuxLineBreaks) {
  SetClipboardText(CString::FromUtf8("14\r\nЖ"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("14\nЖ"));
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
  EXPECT_EQ(GetClipboardText(), CString("a\r\nb"));
}

TEST_F(QtDialogTest, DocumentsBecomeLocalFileUrlsAndAddressesStayAsTheyAre) {
  const QString dir = QDir::currentPath();
  struct Case {
    CShellTarget::Kind kind;
    const char* target;
    QString url;
  };
  const Case cases[] = {
      {CShellTarget::document, "guide/guide.htm", QUrl::fromLocalFile(dir + "/guide/guide.htm").toString()},
      // A name full of shell characters is a file name, nothing more.
      {CShellTarget::document, "a;b $(rm x)&.htm", QUrl::fromLocalFile(dir + "/a;b $(rm x)&.htm").toString()},
      {CShellTarget::url, "https://ziffrant.example.org/", QStringLiteral("https://ziffrant.example.org/")},
      {CShellTarget::url, "mailto:ziffrant@example.org?subject=how", QStringLiteral("mailto:ziffrant@example.org?subject=how")},
  };
  for (const Case& c : cases) {
    const QUrl url = QtShellUrl({c.kind, CString::FromUtf8(c.target)});
    EXPECT_TRUE(url.isValid()) << c.target;
    EXPECT_EQ(url.toString(), c.url) << c.target;
  }
  EXPECT_TRUE(QtShellUrl({CShellTarget::document, "guide/guide.htm"}).isLocalFile());
}

// The desktop's handler would be started for a missing document and fail out of sight.
TEST_F(QtDialogTest, AMissingDocumentIsReportedAsNotOpened) {
  const std::string missing = QDir::current().absoluteFilePath(QStringLiteral("none.htm")).toStdString();
  EXPECT_FALSE(QtShellOpen({CShellTarget::document, CString(missing)}));
}

TEST_F(QtDialogTest, TheMainWindowSetsItsIconsAndHasNoSystemMenuToExtend) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    EXPECT_EQ(dialog.GetIcon(TRUE), static_cast<HICON>(IDR_MAINFRAME));
    EXPECT_EQ(dialog.GetIcon(FALSE), static_cast<HICON>(IDR_MAINFRAME));
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    // A Linux window has no system menu: the start-up adds no About item, and the About box is
    // reached from the Help menu.
    EXPECT_EQ(dialog.GetSystemMenu(FALSE), nullptr);
    EXPECT_FALSE(dialog.IsIconic());
    // The minimised window is drawn by the window manager; a paint message while the window is
    // shown leaves painting to the widgets, and the drag icon is the window's icon.
    window.repaint();
    EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON), static_cast<long>(IDR_MAINFRAME));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// Qt's translations: a locale without them (the tests' own "C") loads nothing; Russian loads.
TEST(PlatformTranslation, TheRussianTranslationLoadsAndCanBeRemoved) {
  const QString english = QStringLiteral("Save As");
  QTranslator none;
  EXPECT_FALSE(LoadPlatformTranslation(none, QLocale::c()));
  QTranslator russian;
  ASSERT_TRUE(LoadPlatformTranslation(russian, QLocale(QLocale::Russian, QLocale::Russia)))
      << "Qt's Russian translations are missing (scripts/install-deps.sh installs them)";
  ASSERT_TRUE(QCoreApplication::installTranslator(&russian));
  const QString translated = QCoreApplication::translate("QFileDialog", "Save As");
  QCoreApplication::removeTranslator(&russian);
  EXPECT_NE(translated, english);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), english);
}

// While the platform lives, Qt's own texts are Russian and the default locale is Russian,
// whatever the system's locale (the tests run under "C").
TEST_F(QtDialogTest, ThePlatformsOwnTextsAreRussianWhateverTheSystemLocale) {
  EXPECT_EQ(QLocale().language(), QLocale::Russian);
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  bool nonNative = false;
  QString cancel;
  OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
    nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
    if (auto* button = dialog->findChild<QDialogButtonBox*>())
      if (QPushButton* c = button->button(QDialogButtonBox::Cancel)) cancel = c->text();
    dialog->reject();
  });
  CFileDialog open(TRUE, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(QtFileDialog(open, nullptr), IDCANCEL);
  EXPECT_TRUE(nonNative);
  EXPECT_EQ(cancel, QString::fromUtf8("Отмена"));
}

// A message box shown while the main window is not yet on the screen (a damaged settings file
// at start-up) is centred on the screen; one shown over a window is centred over it.
TEST_F(QtDialogTest, MessageBoxesAreCentredOnTheScreenOrOverTheirWindow) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget hidden;
  QWidget shown;
  shown.setGeometry(screen.left() + 40, screen.top() + 50, 500, 300);
  shown.show();
  (void)QTest::qWaitForWindowExposed(&shown);
  struct Case {
    QWidget* owner;
    QPoint centre;
  };
  for (const Case& c : {Case{nullptr, screen.center()}, Case{&hidden, screen.center()},
                        Case{&shown, shown.frameGeometry().center()}}) {
    QPoint centre;
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
      centre = box->frameGeometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    QtMessageBox(CString::FromUtf8("Ошибка!"), MB_ICONSTOP, c.owner);
    EXPECT_LE((centre - c.centre).manhattanLength(), 4)
        << "centre " << centre.x() << "," << centre.y() << " wanted " << c.centre.x() << "," << c.centre.y();
  }
}

// The desktop's opener: xdg-open takes the target as one argument, and a failure that shows
// only in its exit status (no program for the document) is reported once it has ended. What it
// prints does not reach the terminal.
TEST_F(QtDialogTest, AnOpenerThatEndsInFailureIsReportedLater) {
  const std::string bin = WorkDir() + "/bin";
  std::filesystem::create_directory(bin);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  const std::string document = WorkDir() + "/Документы/guide.htm";
  std::filesystem::create_directories(WorkDir() + "/Документы");
  WriteFile(document, "<html></html>");
  struct Case {
    const char* script;
    bool failed;
  };
  for (const Case c : {Case{"echo 'xdg-open: no method available for opening' >&2; exit 3", true},
                       Case{"kill -9 $$", true},
                       Case{"[ \"$1\" = \"$EXPECTED\" ] || exit 9; echo fine", false}}) {
    WriteFile(bin + "/xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", bin.c_str(), 1);
    const QUrl url = QtShellUrl({CShellTarget::document, CString(document)});
    setenv("EXPECTED", url.toEncoded().constData(), 1);
    int failures = 0;
    EXPECT_TRUE(QtShellOpen({CShellTarget::document, CString(document), [&failures] { ++failures; }}));
    const auto running = [] {
      return !qApp->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !running(); }, 20000)) << c.script;
    EXPECT_EQ(failures, c.failed ? 1 : 0) << c.script;
  }
  // Without xdg-open, Qt's own search finds nothing here: not opened, at once.
  std::filesystem::remove(bin + "/xdg-open");
  int failures = 0;
  EXPECT_FALSE(QtShellOpen({CShellTarget::document, CString(document), [&failures] { ++failures; }}));
  EXPECT_EQ(failures, 0);
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("EXPECTED");
}

// A long message (a path) is laid out as the box is shown; the box is centred on that size.
TEST_F(QtDialogTest, ALongMessageIsCentredOverItsWindowToo) {
  QWidget shown;
  shown.setGeometry(60, 80, 700, 500);
  shown.show();
  (void)QTest::qWaitForWindowExposed(&shown);
  const QString path = QStringLiteral("/home/user/") + QString(30, u'д') + QStringLiteral("/guide/guide.htm");
  QPoint centre;
  OnNextModal<QMessageBox>([&](QMessageBox* box) {
    centre = box->frameGeometry().center();
    box->button(QMessageBox::Ok)->click();
  });
  QtMessageBox(FromQString(QString::fromUtf8("Не удалось открыть: ") + path), MB_OK, &shown);
  EXPECT_LE((centre - shown.frameGeometry().center()).manhattanLength(), 4)
      << "centre " << centre.x() << "," << centre.y();
}
