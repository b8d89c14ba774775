#include "ui/OpenTargets.h"

#include <filesystem>
#include <system_error>

#include "platform/core/MessageBox.h"
#include "platform/core/Shell.h"
#include "ui/UiTexts.h"

using namespace UiTexts;

namespace {

bool IsFile(const CString& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path.Str()), error);
}

void SayCannotOpen(const CString& what) { AfxMessageBox(CString::FromUtf8(kCannotOpen) + what); }

}  // namespace

CString FindGuide(const CString& programFolder) {
  const CString inWorkingFolder = ShellAbsolutePath(CString::FromUtf8(kGuidePath));
  if (IsFile(inWorkingFolder)) return inWorkingFolder;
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
  if (ShellOpenDocument(path)) return TRUE;
  // A path holds the file system's bytes, which are UTF-8; the message is text of the code page.
  SayCannotOpen(CString::FromUtf8(ShellAbsolutePath(path).Str()));
  return FALSE;
}

BOOL OpenUrlOrSay(const CString& address) {
  if (ShellOpenUrl(address)) return TRUE;
  SayCannotOpen(address);
  return FALSE;
}
