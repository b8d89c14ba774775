#pragma once
// The clipboard seam. The default keeps the text in the process (so tests and the command line
// never touch the system clipboard); the Qt layer installs the system clipboard.

#include <functional>

#include "platform/core/CString.h"

struct CClipboardBackend {
  std::function<void(const CString&)> setText;
  std::function<CString()> getText;
};

void SetClipboardText(const CString& text);
CString GetClipboardText();
// Installs a backend; an empty one restores the in-process clipboard. Returns the previous one.
CClipboardBackend SetClipboardBackend(CClipboardBackend backend);
