#pragma once
// The user's files beside the program's current directory: the settings file config.ini and
// the kept history history.txt.
//
// config.ini is the fields of kSettingsFields, in the table's order, nothing between them:
// a word is a 32-bit little-endian integer, a text an archive string (platform/core/Archive.h).
// The loader, the saver, the tests and the fuzz corpus (fuzz/corpus/make_corpus.py reads this
// table from here) all take the order and kinds from this one table.
//
// history.txt holds the history as a saved history file does: one archive string; the windows
// of one folder share it (ui/KeptHistory.h).
//
// Both are read and replaced only when they are regular files (or links to them). Anything
// else in their place (a link to /dev/null, a device, a pipe, a socket) reads as a missing file
// and is left as it is when saving: a link to /dev/null keeps no settings.

#include <cstddef>
#include <iterator>
#include <string>

#include "ui/ZiffrantDlg.h"
#include "platform/core/Archive.h"
#include "platform/core/CString.h"
#include "platform/core/File.h"
#include "platform/core/Types.h"

inline constexpr const char* kSettingsFileName = "config.ini";
inline constexpr const char* kKeptHistoryFileName = "history.txt";

// The user's files (these two and the history files saved through the dialog) are replaced in
// one step: the bytes go to a temporary file in the same folder, which is renamed over the old
// file once it is complete.
inline constexpr UINT kUserFileReplaceFlags = CFile::modeCreate | CFile::modeWrite | CFile::modeAtomicReplace;

enum class CSettingsKind { Word, Text };

struct CSettingsField {
  const char* name;     // the dialog member that holds the field
  CSettingsKind kind;
  UINT& (*word)(CZiffrantDlg&);      // the member of a word, nullptr for a text
  CString& (*text)(CZiffrantDlg&);   // the member of a text, nullptr for a word
};

// clang-format off
inline constexpr CSettingsField kSettingsFields[] = {
    {"m_nVisibleDigits", CSettingsKind::Word, [](CZiffrantDlg& d) -> UINT& { return d.m_nVisibleDigits; }, nullptr},
    {"m_nRounding",      CSettingsKind::Word, [](CZiffrantDlg& d) -> UINT& { return d.m_nRounding; }, nullptr},
    {"m_strInput",       CSettingsKind::Text, nullptr, [](CZiffrantDlg& d) -> CString& { return d.m_strInput; }},
    {"m_nReserved1",     CSettingsKind::Word, [](CZiffrantDlg& d) -> UINT& { return d.m_nReserved1; }, nullptr},
    {"m_nReserved2",     CSettingsKind::Word, [](CZiffrantDlg& d) -> UINT& { return d.m_nReserved2; }, nullptr},
    {"m_nReserved3",     CSettingsKind::Word, [](CZiffrantDlg& d) -> UINT& { return d.m_nReserved3; }, nullptr},
    {"m_strBuffers[1]",  CSettingsKind::Text, nullptr, [](CZiffrantDlg& d) -> CString& { return d.m_strBuffers[1]; }},
    {"m_strBuffers[2]",  CSettingsKind::Text, nullptr, [](CZiffrantDlg& d) -> CString& { return d.m_strBuffers[2]; }},
    {"m_strBuffers[3]",  CSettingsKind::Text, nullptr, [](CZiffrantDlg& d) -> CString& { return d.m_strBuffers[3]; }},
};
// clang-format on
inline constexpr size_t kSettingsFieldCount = std::size(kSettingsFields);

// Reads the fields in order into the dialog's members. Each lands as soon as it is read, so a
// file that ends early (CArchiveException) keeps what came before the end and the members'
// values after it. Values are taken as they are, with no range check.
void ReadSettingsFields(CArchive& ar, CZiffrantDlg& dlg);
// After the fields, a file may hold the capacity setting as one more word (written only when
// it is not the default, so a file at the default is exactly the fields). Fewer than four bytes
// left, or a value out of the capacity's range: the capacity stays as it is.
void ReadCapacityField(CArchive& ar, CZiffrantDlg& dlg);
// Writes the fields in order. The input is written as the input box shows it now, whichever
// way the window is being closed, not as the last transfer left m_strInput.
void WriteSettingsFields(CArchive& ar, CZiffrantDlg& dlg);
// The same with the given input text.
void WriteSettingsFields(CArchive& ar, CZiffrantDlg& dlg, const CString& input);
// The bytes of config.ini for the dialog's members and this input text.
std::string SettingsBytes(CZiffrantDlg& dlg, const CString& input);

// Reads config.ini (missing or not a regular file: the members stay as they are, silently) and
// then history.txt into m_strHistory (LoadKeptHistory).
void LoadUserFiles(CZiffrantDlg& dlg);
// Stores what changed since the window last read or wrote its files: config.ini, replaced
// through a temporary file renamed over the old one when its bytes differ from the ones this
// window read or wrote last (or the file is missing or was found damaged), and then the
// history's new entries (StoreKeptHistory). So several windows in one folder keep each
// other's work: the history is merged, and config.ini holds the settings of the window that
// changed them last. A save that fails leaves that file as it was and its message goes into
// *errors (one line per failed file). A file the user protected (read-only), or that is not a
// regular file, is left alone silently.
void StoreUserFiles(CZiffrantDlg& dlg, CString* errors);
