#pragma once
// The fixed targets the window opens through the shell: the manual, the web page and the mail
// links. A target the desktop cannot open is never passed over in silence: a message box names
// it, so the user knows what to look for.

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// The manual to open, given the folder of the program's file: the first that exists of
// guide/guide.htm under the current directory, the installed manual (the path from the
// program's folder that installing uses) and the build tree's copy. When none exists, the one
// under the current directory, so that the failure names the place looked at first.
CString FindGuide(const CString& programFolder);

// Open the document or address; when the desktop cannot, show "Не удалось открыть: " and what
// could not be opened (a document by its absolute path). Return TRUE if it was opened.
BOOL OpenDocumentOrSay(const CString& path);
BOOL OpenUrlOrSay(const CString& address);
