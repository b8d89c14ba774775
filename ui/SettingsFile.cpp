#include "ui/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "calc/CalcLimits.h"
#include "platform/core/File.h"
#include "ui/KeptHistory.h"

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

void LoadSettingsFile(CZiffrantDlg& dlg) {
  CFile file;
  // Missing, unopenable or not a regular file: the members keep their values, silently.
  if (file.Open(CString(kSettingsFileName), CFile::modeRead)) {
    try {
      CArchive ar(&file, CArchive::load);
      ReadSettingsFields(ar, dlg);
      ar.Close();
    } catch (const CException& e) {
      // Reported, and the start-up goes on: the window works with what could be read. The
      // file is written again at the next store, changed or not.
      e.ReportError();
      dlg.m_bSettingsMustWrite = true;
    }
    dlg.m_strSettingsKept = SettingsBytes(dlg, dlg.m_strInput);
    // Extra bytes at the end or texts of 16-bit characters: the file is written again in the
    // writer's form at the next store. (A file in that form is exactly as long as the bytes
    // of its fields.)
    if (file.GetLength() != dlg.m_strSettingsKept.size()) dlg.m_bSettingsMustWrite = true;
    file.Abort();
    return;
  }
  dlg.m_strSettingsKept = SettingsBytes(dlg, dlg.m_strInput);
}

void StoreSettingsFile(CZiffrantDlg& dlg, CString* errors) {
  const CString name(kSettingsFileName);
  const CFile::Kind kind = CFile::GetKind(name);
  if (!MayReplace(kind)) return;
  std::string bytes = SettingsBytes(dlg, dlg.m_ctlInput.GetWindowText());
  // A window that changed nothing leaves the file to the others. A missing file is created,
  // and a directory or a dangling link in its place is tried, so that the user hears why it
  // failed.
  if (bytes == dlg.m_strSettingsKept && !dlg.m_bSettingsMustWrite && kind == CFile::kindRegular) return;
  try {
    CFile file(name, kUserFileReplaceFlags);
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    dlg.m_strSettingsKept = std::move(bytes);
    dlg.m_bSettingsMustWrite = false;
  } catch (const CException& e) {
    // The old file is still in place.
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
  ReadCapacityField(ar, dlg);
}

void ReadCapacityField(CArchive& ar, CZiffrantDlg& dlg) {
  unsigned char bytes[4];
  if (ar.Read(bytes, sizeof bytes) != sizeof bytes) return;
  const UINT capacity = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<UINT>(bytes[3]) << 24;
  if (CalcLimits::IsValidCapacity(capacity)) dlg.m_nCapacity = capacity;
}

void WriteSettingsFields(CArchive& ar, CZiffrantDlg& dlg) { WriteSettingsFields(ar, dlg, dlg.m_ctlInput.GetWindowText()); }

void WriteSettingsFields(CArchive& ar, CZiffrantDlg& dlg, const CString& input) {
  for (const CSettingsField& field : kSettingsFields) {
    if (field.kind == CSettingsKind::Word) {
      ar << field.word(dlg);
    } else {
      const CString& text = field.text(dlg);
      ar << (&text == &dlg.m_strInput ? input : text);
    }
  }
  if (dlg.m_nCapacity != CalcLimits::kCapacityDefault) ar << dlg.m_nCapacity;
}

std::string SettingsBytes(CZiffrantDlg& dlg, const CString& input) {
  std::string bytes;
  CArchive ar(&bytes);
  WriteSettingsFields(ar, dlg, input);
  ar.Close();
  return bytes;
}

void LoadUserFiles(CZiffrantDlg& dlg) {
  LoadSettingsFile(dlg);
  LoadKeptHistory(dlg);
}

void StoreUserFiles(CZiffrantDlg& dlg, CString* errors) {
  StoreSettingsFile(dlg, errors);
  StoreKeptHistory(dlg, errors);
}
