#pragma once
// The ends of a session that do not pass through the window's close box, each saving what the
// close box saves, once, and then ending the program:
// - SIGTERM and SIGHUP (logout, shutdown, a closed terminal): the handler only writes a byte
//   into a pipe; the GUI thread reads it (QSocketNotifier) and saves there;
// - the session manager's request to commit the user's data (its request to save the
//   session's state, which lets the program go on, stores what changed and ends nothing);
// - the display gone (Qt's X11 platform then ends the process with exit()): an exit-time
//   handler saves synchronously, without the display.

class QApplication;

// Installs the handlers for the application's lifetime.
void InstallSessionEndHandlers(QApplication& application);
