/*
 * Finds the manual on disk and hands documents and addresses to the desktop's shell; a target that
 * fails to open is named in a message box.
 */
#include "ui/OpenTargets.h"

#include <filesystem>
#include <system_error>

#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Shell.h"
#include "ui/UiTexts.h"

using namespace UiTexts;

namespace {

bool IsFile(const CString& path) {
  std::error_code error;
  // With an error code passed, a failed lookup gives false instead of throwing, so the search goes
  // on.
  return std::filesystem::is_regular_file(std::filesystem::path(path.Str()), error);
}

void SayCannotOpen(const CString& what) { AfxMessageBox(CString::FromUtf8(kCannotOpen) + what); }

}  // namespace

CString FindGuide(const CString& programFolder) {
  const CString inWorkingFolder = ShellAbsolutePath(CString::FromUtf8(kGuidePath));
  if (IsFile(inWorkingFolder)) return inWorkingFolder;
  // An empty folder plus "/" would turn the candidates into paths from the file system's root.
  if (!programFolder.IsEmpty()) {
    const CString folder = programFolder + "/";
    const CString candidates[] = {
        folder + ZIFFRANT_GUIDE_FROM_BIN + "/" + kGuideFile,
        folder + kBuildTreeGuide,
    };
    for (const CString& candidate : candidates)
      if (IsFile(candidate)) return candidate;
  }
  return inWorkingFolder;
}

BOOL OpenDocumentOrSay(const CString& path) {
  // The message names the path as a file manager shows it: the file system's bytes converted,
  // never taken as text of the code page.
  const CString shown = AfxPathForDisplay(ShellAbsolutePath(path));
  // The callback captures its own copy of the text, so it can still name the document after this
  // function has returned.
  if (ShellOpenDocument(path, [shown] { SayCannotOpen(shown); })) return TRUE;
  SayCannotOpen(shown);
  return FALSE;
}

BOOL OpenUrlOrSay(const CString& address) {
  if (ShellOpenUrl(address, [address] { SayCannotOpen(address); })) return TRUE;
  SayCannotOpen(address);
  return FALSE;
}
