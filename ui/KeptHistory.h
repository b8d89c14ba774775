#pragma once
// The kept history, history.txt: one archive string (as a saved history file holds), shared by
// every window started in the same folder.
//
// A window adds its new entries at the end of what the file holds at that moment, and takes
// the entries that other windows added meanwhile into its own history, so that each window
// shows the merged history. Adding does not rewrite the file: the characters go after the
// text, then the length prefix is updated in place, each step put on the disk. A process
// killed between the two leaves the old history followed by a surplus, which the reader
// ignores and the next addition overwrites. The whole file is written again (into a temporary
// file renamed over it) only when the prefix grows (at 255 and 65534 characters), when the file
// holds 16-bit characters, or when the user changed the history in the history dialog.
//
// The windows agree through an exclusive lock on the file itself. A window that replaces the
// file keeps the old one locked until the new one is in place; a window that then gets the
// lock finds that the name names another file and opens it again.

#include <cstddef>
#include <cstdint>

#include "platform/core/CString.h"

class CZiffrantDlg;

// What a window knows of history.txt.
struct CKeptHistoryState {
  // The file's text length when this window last read or wrote it.
  uint32_t m_nFileLength = 0;
  // The history's characters up to here are in the file, or are not meant for it (a history
  // opened from another file, an edit of such a history).
  size_t m_nStored = 0;
  // The window's history is the kept one, not one opened from another file.
  bool m_bMirrors = true;
  // The user changed the kept history in the history dialog: the file is written again, with
  // the window's history followed by what other windows added since.
  bool m_bRewrite = false;
  // A damaged file could not be moved aside: this run leaves it alone.
  bool m_bLeftAlone = false;
};

// The longest history the file may hold: the reader refuses a text of more characters.
inline constexpr uint32_t kKeptHistoryMaxLength = 0x7FFFFFFF;

// Reads history.txt into m_strHistory at start-up. A damaged or unreadable file is moved aside
// (history.txt.damaged-<date>-<time>, never over another file) and named in a message; the
// history then starts empty.
void LoadKeptHistory(CZiffrantDlg& dlg);
// Puts what changed in the window's history since its last store into history.txt: nothing
// when nothing changed. A store that fails leaves the file as it was, keeps the entries for
// the next store, and adds its message to *errors. A file the user protected (read-only), or
// that is not a regular file, is left alone silently; an empty history creates no file.
void StoreKeptHistory(CZiffrantDlg& dlg, CString* errors);
// The window's history was replaced by the history dialog's OK (edited: the kept history
// follows the edit) or by a file opened to look at (the kept history stays as it is).
void KeptHistoryEdited(CZiffrantDlg& dlg);
void KeptHistoryReplacedByOpenedFile(CZiffrantDlg& dlg);
