#include "ui/KeptHistory.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <string>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "ui/SettingsFile.h"
#include "ui/UiTexts.h"
#include "ui/ZiffrantDlg.h"

namespace {

// How long a store waits for another window to finish with the file.
constexpr int kLockWaitMs = 3000;
// How often a store opens the file again because another window replaced it meanwhile.
constexpr int kReopenAttempts = 16;

// The absolute form of a name in the current folder, for messages (the file system's bytes).
std::string AbsoluteName(const std::string& name) {
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return name;
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

// Moves a damaged file aside to "<name>.damaged-<date>-<time>" (with "-2", "-3", ... when that
// name is taken), never over another file. The name it went to, or "" when it could not be
// moved.
std::string MoveAside(const std::string& name) {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = name + ".damaged-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    int moved = ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      moved = ::link(name.c_str(), aside.c_str());
      if (moved == 0) ::unlink(name.c_str());
    }
    if (moved == 0) return aside;
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

// "%1" and "%2" of a UTF-8 text filled with paths (the file system's bytes, UTF-8).
CString FillPaths(const char* text, const std::string& first, const std::string& second) {
  std::string filled(text);
  for (const auto& [mark, path] : {std::pair<std::string, std::string>{"%1", first}, {"%2", second}}) {
    const size_t at = filled.find(mark);
    if (at != std::string::npos) filled.replace(at, mark.size(), path);
  }
  return CString::FromUtf8(filled);
}

// The whole text of an open history file (any prefix form), read from its start.
CString ReadText(CFile& file) {
  file.Seek(0);
  CArchive ar(&file, CArchive::load);
  CString text;
  ar >> text;
  ar.Close();
  return text;
}

// Replaces the file at name with a history file holding text. With noReplace the new file
// goes in only where the name is still free.
void WriteWhole(const CString& name, const std::string& text, bool noReplace) {
  UINT flags = kUserFileReplaceFlags;
  if (noReplace) flags |= CFile::modeNoReplace;
  CFile file(name, flags);
  CArchive ar(&file, CArchive::store);
  ar << CString(text);
  ar.Close();
  file.Close();
}

[[noreturn]] void ThrowTooLong(const CString& name) {
  throw CFileException(CFileException::diskFull, EFBIG, name);
}

// One store with the file locked: the window's new characters added (or, for an edit, the
// whole history written with what others added since), and the entries others added taken
// into the window's history. Returns false when the file was replaced before the lock was
// taken (the caller opens it again).
bool StoreLocked(CZiffrantDlg& dlg, CFile& file, const CString& name) {
  CKeptHistoryState& kept = dlg.m_kept;
  std::string& history = dlg.m_strHistory.Str();
  if (!file.LockExclusive(kLockWaitMs)) throw CFileException(CFileException::lockViolation, EWOULDBLOCK, name);
  if (!file.IsStillNamed()) return false;

  char head[7];
  file.Seek(0);
  const UINT headLength = file.Read(head, sizeof head);
  size_t prefixSize = 0;
  uint32_t length = 0;
  const bool plain = ParseArchiveStringPrefix(head, headLength, &prefixSize, &length);
  if (plain && file.GetLength() < prefixSize + uint64_t{length})
    throw CArchiveException(CArchiveException::endOfFile, name);

  // What other windows added since this one last read or wrote the file (nothing if the file
  // got shorter: another window wrote an edited history).
  std::string others;
  if (kept.m_bMirrors && plain && length > kept.m_nFileLength) {
    others.resize(length - kept.m_nFileLength);
    file.Seek(prefixSize + kept.m_nFileLength);
    if (file.Read(others.data(), static_cast<UINT>(others.size())) != others.size())
      throw CArchiveException(CArchiveException::endOfFile, name);
  }

  if (kept.m_bRewrite || !plain) {
    std::string text;
    if (kept.m_bRewrite) {
      text = history + others;
    } else {
      text = ReadText(file).Str();
      text.append(history, kept.m_nStored, std::string::npos);
    }
    if (text.size() > kKeptHistoryMaxLength) ThrowTooLong(name);
    WriteWhole(name, text, false);
    kept.m_nFileLength = static_cast<uint32_t>(text.size());
  } else {
    const std::string_view added = std::string_view(history).substr(kept.m_nStored);
    const uint64_t newLength = uint64_t{length} + added.size();
    if (newLength > kKeptHistoryMaxLength) ThrowTooLong(name);
    const std::string newPrefix = ArchiveStringPrefix(static_cast<uint32_t>(newLength));
    if (newPrefix.size() == prefixSize) {
      // The characters first, then the length that takes them in.
      file.Seek(prefixSize + length);
      file.Write(added.data(), static_cast<UINT>(added.size()));
      file.Flush();
      file.Seek(0);
      file.Write(newPrefix.data(), static_cast<UINT>(newPrefix.size()));
      if (file.GetLength() > prefixSize + newLength) file.SetLength(prefixSize + newLength);
      file.Flush();
    } else {
      std::string text = ReadText(file).Str();
      text.append(added);
      WriteWhole(name, text, false);
    }
    kept.m_nFileLength = static_cast<uint32_t>(newLength);
  }
  // The file now holds the window's history with the others' entries where they came: after
  // the stored part, or after an edited history.
  if (!others.empty()) history.insert(kept.m_bRewrite ? history.size() : kept.m_nStored, others);
  kept.m_nStored = history.size();
  kept.m_bRewrite = false;
  return true;
}

}  // namespace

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
    dlg.m_kept.m_nFileLength = static_cast<uint32_t>(loaded.GetLength());
    dlg.m_kept.m_nStored = static_cast<size_t>(loaded.GetLength());
  } catch (const CException&) {
    // Kept aside for the user; where it cannot be moved, this run leaves it alone.
    const std::string aside = MoveAside(name.Str());
    dlg.m_kept.m_bLeftAlone = aside.empty();
    const std::string path = AbsoluteName(name.Str());
    if (aside.empty())
      AfxMessageBox(FillPaths(UiTexts::kDamagedHistoryLeftAlone, path, ""), MB_OK | MB_ICONSTOP);
    else
      AfxMessageBox(FillPaths(UiTexts::kDamagedHistoryMovedAside, path, AbsoluteName(aside)), MB_OK | MB_ICONSTOP);
  }
}

void StoreKeptHistory(CZiffrantDlg& dlg, CString* errors) {
  CKeptHistoryState& kept = dlg.m_kept;
  if (kept.m_bLeftAlone) return;
  const std::string& history = dlg.m_strHistory.Str();
  if (kept.m_nStored > history.size()) kept.m_nStored = history.size();
  if (!kept.m_bRewrite && kept.m_nStored == history.size()) return;
  const CString name(kKeptHistoryFileName);
  try {
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
      const CFile::Kind kind = CFile::GetKind(name);
      if (kind == CFile::kindReadOnly || kind == CFile::kindSpecial) return;
      if (kind == CFile::kindMissing) {
        if (history.empty()) {
          kept.m_bRewrite = false;
          return;
        }
        try {
          const std::string text = kept.m_bMirrors ? history : history.substr(kept.m_nStored);
          WriteWhole(name, text, true);
          kept.m_nFileLength = static_cast<uint32_t>(text.size());
          kept.m_nStored = history.size();
          kept.m_bRewrite = false;
          return;
        } catch (const CFileException& e) {
          // Another window created the file meanwhile: this one adds to it.
          if (e.m_lOsError != EEXIST) throw;
          continue;
        }
      }
      CFile file(name, CFile::modeReadWrite);
      if (StoreLocked(dlg, file, name)) return;
    }
    throw CFileException(CFileException::sharingViolation, EBUSY, name);
  } catch (const CException& e) {
    // The file is as it was; the entries wait for the next store.
    if (errors) {
      if (!errors->IsEmpty()) *errors += '\n';
      *errors += e.GetErrorMessage();
    }
  }
}

void KeptHistoryEdited(CZiffrantDlg& dlg) {
  dlg.m_kept.m_nStored = dlg.m_strHistory.Str().size();
  if (dlg.m_kept.m_bMirrors) dlg.m_kept.m_bRewrite = true;
}

void KeptHistoryReplacedByOpenedFile(CZiffrantDlg& dlg) {
  dlg.m_kept.m_nStored = dlg.m_strHistory.Str().size();
  dlg.m_kept.m_bMirrors = false;
  dlg.m_kept.m_bRewrite = false;
}
