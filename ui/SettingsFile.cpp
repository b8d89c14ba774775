#include "ui/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/core/File.h"

namespace {

void AppendError(CString* errors, const CString& text) {
  if (!errors) return;
  if (!errors->IsEmpty()) *errors += '\n';
  *errors += text;
}

// Whether a save may replace what the name holds: a missing file or one this user may write.
// Anything else is left as it is without a word: the user protected it (read-only), or put a
// device, pipe or socket there (a link to /dev/null keeps nothing). A directory or a dangling
// link in the file's place is most likely a mistake and can hold nothing: the save tries, and
// the user hears why it failed.
bool MayReplace(CFile::Kind kind) { return kind != CFile::kindReadOnly && kind != CFile::kindSpecial; }

// Moves a damaged file aside to "<name>.damaged-<date>-<time>" (with "-2", "-3", ... when that
// name is taken), never over another file. FALSE when it could not be moved.
bool MoveAside(const CString& name) {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = name.Str() + ".damaged-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    int moved = ::renameat2(AT_FDCWD, name.GetString(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      // A file system without the no-replace rename: a new link never replaces a file either.
      moved = ::link(name.GetString(), aside.c_str());
      if (moved == 0) ::unlink(name.GetString());
    }
    if (moved == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

void LoadSettingsFile(CZiffrantDlg& dlg) {
  CFile file;
  // Missing, unopenable or not a regular file: the members keep their values, silently.
  if (!file.Open(CString(kSettingsFileName), CFile::modeRead)) return;
  try {
    CArchive ar(&file, CArchive::load);
    ReadSettingsFields(ar, dlg);
    ar.Close();
  } catch (const CException& e) {
    // Reported, and the start-up goes on: the window works with what could be read.
    e.ReportError();
  }
  file.Abort();
}

void LoadKeptHistory(CZiffrantDlg& dlg) {
  const CString name(kKeptHistoryFileName);
  const CFile::Kind kind = CFile::GetKind(name);
  if (kind != CFile::kindRegular && kind != CFile::kindReadOnly) return;
  try {
    CFile file(name, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CString loaded;
    ar >> loaded;
    ar.Close();
    file.Close();
    dlg.m_strHistory = loaded;
  } catch (const CException& e) {
    e.ReportError();
    // Kept aside for the user; where it cannot be moved, this run leaves it alone.
    if (!MoveAside(name)) dlg.m_bKeptHistoryLeftAlone = true;
  }
}

void StoreSettingsFile(CZiffrantDlg& dlg, CString* errors) {
  const CString name(kSettingsFileName);
  if (!MayReplace(CFile::GetKind(name))) return;
  try {
    CFile file(name, kUserFileReplaceFlags);
    CArchive ar(&file, CArchive::store);
    WriteSettingsFields(ar, dlg);
    ar.Close();
    file.Close();
  } catch (const CException& e) {
    // The old file is still in place.
    AppendError(errors, e.GetErrorMessage());
  }
}

void StoreKeptHistory(CZiffrantDlg& dlg, CString* errors) {
  if (dlg.m_bKeptHistoryLeftAlone) return;
  const CString name(kKeptHistoryFileName);
  const CFile::Kind kind = CFile::GetKind(name);
  if (!MayReplace(kind) || (kind == CFile::kindMissing && dlg.m_strHistory.IsEmpty())) return;
  try {
    CFile file(name, kUserFileReplaceFlags);
    CArchive ar(&file, CArchive::store);
    ar << dlg.m_strHistory;
    ar.Close();
    file.Close();
  } catch (const CException& e) {
    AppendError(errors, e.GetErrorMessage());
  }
}

}  // namespace

void ReadSettingsFields(CArchive& ar, CZiffrantDlg& dlg) {
  for (const CSettingsField& field : kSettingsFields) {
    if (field.kind == CSettingsKind::Word)
      ar >> field.word(dlg);
    else
      ar >> field.text(dlg);
  }
}

void WriteSettingsFields(CArchive& ar, CZiffrantDlg& dlg) {
  for (const CSettingsField& field : kSettingsFields) {
    if (field.kind == CSettingsKind::Word) {
      ar << field.word(dlg);
    } else {
      const CString& text = field.text(dlg);
      if (&text == &dlg.m_strInput)
        ar << dlg.m_ctlInput.GetWindowText();
      else
        ar << text;
    }
  }
}

void LoadUserFiles(CZiffrantDlg& dlg) {
  LoadSettingsFile(dlg);
  LoadKeptHistory(dlg);
}

void StoreUserFiles(CZiffrantDlg& dlg, CString* errors) {
  StoreSettingsFile(dlg, errors);
  StoreKeptHistory(dlg, errors);
}
