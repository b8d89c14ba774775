// ziffrant: the calculator window. Reads its options first (--help and --version answer without
// a display), then starts the Qt application, installs the Qt platform and runs the application
// object, whose InitInstance shows the main dialog.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "Version.h"
#include "app/SessionEnd.h"
#include "platform/core/CString.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtPlatform.h"
#include "ui/Ziffrant.h"

#ifndef ZIFFRANT_GUIDE_FROM_BIN
#define ZIFFRANT_GUIDE_FROM_BIN "../share/ziffrant/guide"
#endif

namespace {

const char* const kUsage =
    "Usage: ziffrant [--user-folder]\n"
    "\n"
    "Opens the calculator window for very long decimal numbers: up to 9900 digits per\n"
    "operand, + - * / ^ with brackets, a comma as the decimal separator.\n"
    "The window, its messages and the manual (the ? button) are in Russian.\n"
    "Without options it works in the current folder: the settings file config.ini is kept\n"
    "there and the manual is looked for in guide/guide.htm.\n"
    "\n"
    "  --user-folder  work in $XDG_DATA_HOME/ziffrant (~/.local/share/ziffrant): config.ini\n"
    "                 is kept there and guide/ leads to the installed manual; the desktop\n"
    "                 entry starts the program this way\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Calculations in a terminal or a script: ziffrant-calc(1).\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not be shown (no display,\n"
    "or the folder of --user-folder could not be made) or writing this text failed, 2 for\n"
    "bad options.\n";

const char* const kVersion =
    "ziffrant (Ziffrant) " ZIFFRANT_VERSION_NUMBER "\n" ZIFFRANT_COPYRIGHT_LINE "\n" ZIFFRANT_LICENSE_LINE "\n";

// Writes the text to standard output; a text that cannot be written (a full disk, a closed
// pipe) ends the program with status 1 rather than passing for success.
int PrintAndExit(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "ziffrant: write error\n");
    return 1;
  }
  return 0;
}

// The per-user folder: $XDG_DATA_HOME/ziffrant when that is an absolute path, else
// $HOME/.local/share/ziffrant. Empty if neither can be found.
std::string UserFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/ziffrant";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/ziffrant";
  return std::string();
}

// Makes the per-user folder the current directory and lets guide/ in it lead to the manual
// installed beside the program. A guide/ the user put there is left alone. On failure *problem
// says why (UTF-8).
bool EnterUserFolder(const char* argv0, std::string* problem) {
  const std::string folder = UserFolder();
  if (folder.empty()) {
    *problem = "Не удалось найти папку для файлов программы: не заданы ни XDG_DATA_HOME, ни HOME.";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    *problem = "Не удалось создать папку для файлов программы " + folder + ": " +
               (error ? error.message() : std::string("на её месте не папка")) + ".";
    return false;
  }
  const QDir dir(QString::fromStdString(folder));
  const QString programDir = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
  const QString guide =
      QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral(ZIFFRANT_GUIDE_FROM_BIN)));
  const QString link = dir.absoluteFilePath(QStringLiteral("guide"));
  const QFileInfo linkInfo(link);
  if (linkInfo.isSymLink() && linkInfo.symLinkTarget() != guide) QFile::remove(link);
  if (!QFileInfo(link).exists() && !QFileInfo(link).isSymLink() && QFileInfo(guide).isDir())
    QFile::link(guide, link);
  if (!QDir::setCurrent(dir.absolutePath())) {
    *problem = "Не удалось перейти в папку для файлов программы " + folder + ".";
    return false;
  }
  return true;
}

// The program's own path, for the manual beside it (argv[0] may be a bare name from PATH).
const char* ProgramPath(const char* argv0) {
  static std::string path;
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    path.assign(buffer, static_cast<size_t>(length));
    return path.c_str();
  }
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  bool userFolder = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user-folder") == 0) {
      userFolder = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return PrintAndExit(kUsage);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      return PrintAndExit(kVersion);
    } else {
      std::fprintf(stderr, "ziffrant: unknown option '%s'\nTry 'ziffrant --help'.\n", argv[i]);
      return 2;
    }
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if ((!display || !*display) && (!wayland || !*wayland) && (!platformName || !*platformName)) {
    std::fprintf(stderr,
                 "ziffrant: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "Start it from a desktop session, or calculate in the terminal with ziffrant-calc,\n"
                 "for example: ziffrant-calc '2+3*4'\n");
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ziffrant"));
  QApplication::setApplicationVersion(QStringLiteral(ZIFFRANT_VERSION_NUMBER));
  QApplication::setDesktopFileName(QStringLiteral("ziffrant"));
  CQtPlatform platform;
  if (userFolder) {
    // Without its folder the program would keep the user's files wherever it was started:
    // it says why and stops.
    std::string problem;
    if (!EnterUserFolder(ProgramPath(argv[0]), &problem)) {
      std::fprintf(stderr, "ziffrant: %s\n", problem.c_str());
      AfxMessageBox(CString::FromUtf8(problem), MB_OK | MB_ICONSTOP);
      return 1;
    }
  }
  InstallSessionEndHandlers(application);
  return AfxWinMain(theApp);
}
