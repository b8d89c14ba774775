#include "app/SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include "ui/Ziffrant.h"
#include "ui/ZiffrantDlg.h"

namespace {

int g_signalPipe[2] = {-1, -1};

// Async-signal-safe: one write into a non-blocking pipe, errno kept.
extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

CZiffrantDlg* MainDialog() { return dynamic_cast<CZiffrantDlg*>(theApp.m_pMainWnd); }

// Saves once and ends every running loop: the main dialog's and any modal one above it. A
// loop started after that (a message box of a command that was running) is ended as well.
void EndSession() {
  if (CZiffrantDlg* dlg = MainDialog()) dlg->SaveAtSessionEnd();
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] { QCoreApplication::exit(0); });
  timer->start(50);
  QCoreApplication::exit(0);
}

// At exit() from anywhere (the X11 platform's when the connection broke): the window's state
// is kept by the platform's models, so it is saved without the display.
extern "C" void SaveAtExit() {
  if (CZiffrantDlg* dlg = MainDialog()) dlg->SaveAtSessionEnd();
}

}  // namespace

void InstallSessionEndHandlers(QApplication& application) {
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      char bytes[16];
      while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      EndSession();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
  }
  QObject::connect(&application, &QGuiApplication::commitDataRequest, [](QSessionManager&) { EndSession(); });
  // A checkpoint of the session (it goes on): the window's files brought up to date.
  QObject::connect(&application, &QGuiApplication::saveStateRequest, [](QSessionManager&) {
    if (CZiffrantDlg* dlg = MainDialog()) dlg->SaveForSessionManager();
  });
  std::atexit(SaveAtExit);
}
