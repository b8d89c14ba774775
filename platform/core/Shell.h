#pragma once
// The shell seam: opens a document with the program the desktop associates with it, or a web or
// mail link with the desktop's handler. Only a fixed target is ever opened, and never through a
// command line. The widget layer installs a presenter that hands it to the desktop; the headless
// default does nothing; tests install a recorder.

#include <functional>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

struct CShellTarget {
  enum Kind { document, url };
  Kind nKind;
  // document: the absolute path (the given relative path resolved against the current
  // directory at the moment of the call); url: the address as given ("https://...",
  // "mailto:...").
  CString strTarget;
  // Called later, on the thread that asked, if the desktop's opener took the target and then
  // failed (no program for it, a non-zero exit); empty: such a failure goes unreported.
  std::function<void()> whenFailedLater = {};
};

// Opens a document given by a path (relative to the current directory unless absolute).
// Returns TRUE if the presenter handed it over, FALSE if the desktop could not open it; a
// failure that shows only after the handing over calls whenFailedLater.
BOOL ShellOpenDocument(const CString& path, std::function<void()> whenFailedLater = {});
// Opens a web or mail address; the result as for a document.
BOOL ShellOpenUrl(const CString& address, std::function<void()> whenFailedLater = {});

// Paths are the file system's bytes, as the files take them.
// The absolute form of a path: a relative one resolved against the current directory now,
// without "." and ".." parts and with the links of the part that exists resolved.
CString ShellAbsolutePath(const CString& path);
// The folder that holds the running program's file, without a trailing '/'; empty when the
// system cannot tell.
CString ShellProgramFolder();

using ShellPresenter = std::function<BOOL(const CShellTarget& target)>;
// Installs the presenter; returns the previous one. An empty one restores the headless default,
// which opens nothing and returns FALSE.
ShellPresenter SetShellPresenter(ShellPresenter presenter);

// Records every target opened while it lives, instead of opening it.
class CShellRecorder {
public:
  CShellRecorder();
  ~CShellRecorder();
  CShellRecorder(const CShellRecorder&) = delete;
  CShellRecorder& operator=(const CShellRecorder&) = delete;
  const std::vector<CShellTarget>& Targets() const { return m_targets; }

private:
  std::vector<CShellTarget> m_targets;
  ShellPresenter m_previous;
};
