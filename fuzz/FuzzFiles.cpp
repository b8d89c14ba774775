// Fuzz target: arbitrary bytes as an archive, as the settings file, as the kept history and as
// a history file.
//
// The bytes are read four ways: as a run of archive strings through CArchive, as config.ini
// and as history.txt by the main dialog's start-up (LoadSettings), and as a history file
// through the open-history command. Each reading is compared with an independent decoder of
// the format written here, which takes the settings fields' order and kinds from their table
// (ui/SettingsFile.h): the same fields, the end-of-file error exactly where the bytes run out,
// the past-end message with the stop icon, the fields read before it kept and the rest at
// their defaults, a damaged history.txt moved aside byte for byte, and a failed history load
// leaving the history as it was. What was read is then written back (SaveSettings, the
// save-history command, CArchive) and must come out in the canonical layout.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/ZiffrantDlg.h"
#include "calc/CalcLimits.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"
#include "ui/SettingsFile.h"
#include "ui/UiTexts.h"

using FuzzSupport::Check;

namespace {

constexpr const char* kPastEnd = "An attempt was made to access an unnamed file past its end.";
constexpr const char* kFileName = "config.ini";
constexpr const char* kSavedHistory = "saved.txt";

// An archive string as the independent decoder sees it.
struct CPlainString {
  std::string raw;  // the character bytes (two per character in the wide form)
  bool wide = false;
};

// Reads the format from a byte range; every method returns false when the bytes run out.
class CPlainReader {
public:
  CPlainReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool Dword(uint32_t& value) {
    if (m_size - m_pos < 4) return false;
    value = static_cast<uint32_t>(m_data[m_pos]) | static_cast<uint32_t>(m_data[m_pos + 1]) << 8 |
            static_cast<uint32_t>(m_data[m_pos + 2]) << 16 | static_cast<uint32_t>(m_data[m_pos + 3]) << 24;
    m_pos += 4;
    return true;
  }

  bool String(CPlainString& out) {
    out = CPlainString();
    uint64_t length = 0;
    for (;;) {
      if (m_pos >= m_size) return false;
      const uint8_t first = m_data[m_pos++];
      if (first != 0xFF) {
        length = first;
        break;
      }
      if (m_size - m_pos < 2) return false;
      const unsigned word = m_data[m_pos] | m_data[m_pos + 1] << 8;
      m_pos += 2;
      if (word == 0xFFFE) {
        out.wide = true;
        continue;
      }
      if (word != 0xFFFF) {
        length = word;
        break;
      }
      uint32_t dword = 0;
      if (!Dword(dword)) return false;
      length = dword;
      break;
    }
    const uint64_t bytes = length * (out.wide ? 2 : 1);
    if (bytes > m_size - m_pos) return false;
    out.raw.assign(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(bytes));
    m_pos += static_cast<size_t>(bytes);
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

std::string Le32(uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

// The layout the writer must produce for a text.
std::string Canonical(const CString& text) {
  const uint32_t n = static_cast<uint32_t>(text.GetLength());
  std::string prefix;
  if (n < 0xFF) {
    prefix = std::string(1, static_cast<char>(n));
  } else if (n < 0xFFFE) {
    prefix = std::string("\xFF") + static_cast<char>(n & 0xFF) + static_cast<char>(n >> 8);
  } else {
    prefix = "\xFF\xFF\xFF" + Le32(n);
  }
  return prefix + text.Str();
}

std::string ReadWhole(const char* name) {
  CFile file(CString(name), CFile::modeRead);
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  if (!bytes.empty()) Check(file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size(), "short read");
  return bytes;
}

// What CArchive read for a string must agree with the decoder's view of it. The 16-bit form
// is converted to the code page: one character per character (or surrogate pair) at most, and
// plain ASCII stays as it was.
void CheckSameString(const CString& read, const CPlainString& plain, const char* where) {
  if (!plain.wide) {
    Check(read.Str() == plain.raw, std::string(where) + ": 8-bit text differs");
    return;
  }
  const size_t units = plain.raw.size() / 2;
  Check(static_cast<size_t>(read.GetLength()) <= units, std::string(where) + ": 16-bit text grew");
  bool ascii = true;
  std::string narrow;
  for (size_t i = 0; i < units; ++i) {
    const unsigned unit = static_cast<unsigned char>(plain.raw[2 * i]) | static_cast<unsigned char>(plain.raw[2 * i + 1]) << 8;
    if (unit >= 0x80) ascii = false;
    narrow += static_cast<char>(unit);
  }
  if (ascii) Check(read.Str() == narrow, std::string(where) + ": 16-bit ASCII text differs");
}

void CheckPastEndMessage(const std::vector<FuzzSupport::CShownMessage>& shown, const char* where) {
  Check(shown.size() == 1, std::string(where) + ": expected one past-end message");
  Check(shown[0].text == kPastEnd, std::string(where) + ": wrong message " + shown[0].text.ToUtf8());
  Check((shown[0].type & MB_ICONMASK) == MB_ICONSTOP, std::string(where) + ": message without stop icon");
}

// The bytes as a run of archive strings, then what was read stored again.
void ReadAsStrings(const uint8_t* data, size_t size) {
  CPlainReader plain(data, size);
  std::vector<CString> read;
  bool ended = false;
  {
    CFile file(CString(kFileName), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    for (int i = 0; i < 64 && !ended; ++i) {
      CPlainString expected;
      const bool plainOk = plain.String(expected);
      CString text("untouched");
      try {
        ar >> text;
      } catch (const CArchiveException& e) {
        Check(!plainOk, "archive: end-of-file error where the decoder read a whole string");
        Check(e.m_cause == CArchiveException::endOfFile, "archive: not an end-of-file error");
        Check(e.GetErrorMessage() == kPastEnd, "archive: wrong error text");
        Check(text == "untouched", "archive: a failed read changed the target");
        ended = true;
        break;
      }
      Check(plainOk, "archive: a string read where the decoder found the end");
      CheckSameString(text, expected, "archive");
      read.push_back(text);
    }
  }
  // Round trip: the writer's layout, and the reader gives the same texts back.
  std::string expectedBytes;
  {
    CFile file(CString("strings.bin"), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    for (const CString& text : read) {
      ar << text;
      expectedBytes += Canonical(text);
    }
    ar.Close();
    file.Close();
  }
  Check(ReadWhole("strings.bin") == expectedBytes, "archive: stored layout is not canonical");
  CFile file(CString("strings.bin"), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  for (const CString& text : read) {
    CString back;
    ar >> back;
    Check(back == text, "archive: round trip changed a text");
  }
}

// The settings fields as the decoder reads them, one per entry of the field table; the count
// of fields read before the end.
struct CPlainSettings {
  uint32_t words[kSettingsFieldCount] = {};
  CPlainString texts[kSettingsFieldCount];
  size_t fieldsRead = 0;
};

CPlainSettings DecodeSettings(const uint8_t* data, size_t size) {
  CPlainSettings s;
  CPlainReader r(data, size);
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    const bool read = kSettingsFields[i].kind == CSettingsKind::Word ? r.Dword(s.words[i]) : r.String(s.texts[i]);
    if (!read) break;
    ++s.fieldsRead;
  }
  return s;
}

// Each field of the dialog against the decoder: what was read, or the value a new dialog has.
void CheckSettingsFields(CZiffrantDlg& dlg, const CPlainSettings& s) {
  CZiffrantDlg fresh;
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    const CSettingsField& field = kSettingsFields[i];
    const std::string where = std::string("settings: ") + field.name;
    if (field.kind == CSettingsKind::Word) {
      Check(field.word(dlg) == (i < s.fieldsRead ? s.words[i] : field.word(fresh)), where);
    } else if (i < s.fieldsRead) {
      CheckSameString(field.text(dlg), s.texts[i], where.c_str());
    } else {
      Check(field.text(dlg) == field.text(fresh), where + ": default lost");
    }
  }
}

// The file the saver must write for the dialog: the fields in the table's order in the
// canonical layout, the input as the input box shows it.
std::string ExpectedSettingsFile(CZiffrantDlg& dlg) {
  std::string bytes;
  for (const CSettingsField& field : kSettingsFields) {
    if (field.kind == CSettingsKind::Word)
      bytes += Le32(field.word(dlg));
    else
      bytes += Canonical(&field.text(dlg) == &dlg.m_strInput ? dlg.m_ctlInput.GetWindowText() : field.text(dlg));
  }
  // The capacity follows the fields only when it is not the default, and only a valid one.
  if (dlg.m_nCapacity != CalcLimits::kCapacityDefault) {
    Check(CalcLimits::IsValidCapacity(dlg.m_nCapacity), "settings: a capacity out of its range was taken");
    bytes += Le32(dlg.m_nCapacity);
  }
  return bytes;
}

// The damaged kept histories moved aside in the working folder.
std::vector<std::string> MovedAside() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind(std::string(kKeptHistoryFileName) + ".damaged-", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

void LoadAndSave(const uint8_t* data, size_t size) {
  const CPlainSettings expected = DecodeSettings(data, size);
  CPlainReader keptReader(data, size);
  CPlainString kept;
  const bool keptOk = keptReader.String(kept);
  std::string savedSettings;
  {
    CZiffrantDlg dlg;
    dlg.BeginModal();
    dlg.OnInitDialog();
    // The settings file's message first, then the kept history's.
    std::vector<FuzzSupport::CShownMessage> shown = FuzzSupport::TakeMessages();
    const size_t settingsMessages = expected.fieldsRead < kSettingsFieldCount ? 1 : 0;
    Check(shown.size() == settingsMessages + (keptOk ? 0 : 1), "start: wrong number of messages");
    if (settingsMessages == 1 && !shown.empty()) CheckPastEndMessage({shown.front()}, "start");
    CheckSettingsFields(dlg, expected);
    if (keptOk) {
      CheckSameString(dlg.m_strHistory, kept, "kept history");
      Check(MovedAside().empty(), "kept history: a complete file moved aside");
    } else {
      Check(dlg.m_strHistory.IsEmpty(), "kept history: a damaged file left a history");
      const std::vector<std::string> aside = MovedAside();
      Check(aside.size() == 1, "kept history: the damaged file was not moved aside");
      Check(ReadWhole(aside[0].c_str()) == std::string(reinterpret_cast<const char*>(data), size),
            "kept history: the file moved aside differs");
      Check(!std::filesystem::exists(kKeptHistoryFileName), "kept history: the damaged file is still in place");
      // The message names the file and where it went.
      if (!shown.empty()) {
        const std::string folder = std::filesystem::current_path().string() + "/";
        std::string text = UiTexts::kDamagedHistoryMovedAside;
        text.replace(text.find("%1"), 2, folder + kKeptHistoryFileName);
        text.replace(text.find("%2"), 2, folder + aside[0]);
        Check(shown.back().text.ToUtf8() == text, "start: wrong message " + shown.back().text.ToUtf8());
        Check((shown.back().type & MB_ICONMASK) == MB_ICONSTOP, "start: message without stop icon");
      }
    }
    // The rest of the start-up ran: the input box shows the text, the progress bar is set up.
    Check(dlg.m_ctlInput.GetWindowText() == dlg.m_strInput, "settings: input box not filled");
    int lower = -1;
    int upper = -1;
    dlg.m_ctlProgress.GetRange(lower, upper);
    Check(lower == 0 && upper == 100 && dlg.m_ctlProgress.GetPos() == 0, "settings: progress bar not set up");

    // The same bytes as a history file: a complete string replaces the history, anything else
    // leaves it exactly as it was.
    const CString historyBefore = dlg.m_strHistory;
    CPlainReader historyReader(data, size);
    CPlainString history;
    const bool historyOk = historyReader.String(history);
    SetFileDialogPresenter([](CFileDialog& dialog) {
      dialog.SetPathName(CString(dialog.IsOpenDialog() ? kFileName : kSavedHistory));
      return IDOK;
    });
    dlg.OnOpenHistory();
    shown = FuzzSupport::TakeMessages();
    if (historyOk) {
      Check(shown.empty(), "history: a message for a complete string");
      CheckSameString(dlg.m_strHistory, history, "history");
    } else {
      CheckPastEndMessage(shown, "history");
      Check(dlg.m_strHistory == historyBefore, "history: a failed load changed the history");
    }
    dlg.OnSaveHistory();
    Check(FuzzSupport::TakeMessages().empty(), "history: saving showed a message");
    Check(ReadWhole(kSavedHistory) == Canonical(dlg.m_strHistory), "history: saved layout");
    SetFileDialogPresenter(nullptr);

    savedSettings = ExpectedSettingsFile(dlg);
    dlg.OnCommand(IDCANCEL);
    Check(FuzzSupport::TakeMessages().empty(), "closing showed a message");
  }
  Check(FuzzSupport::TakeMessages().empty(), "the destructor saved a second time");
  Check(ReadWhole(kFileName) == savedSettings, "settings: saved layout");
  // A history opened to look at leaves history.txt as it was, and this window calculated
  // nothing: a complete file is not touched; one begun again after a damaged file was moved
  // aside holds an empty history.
  if (keptOk)
    Check(ReadWhole(kKeptHistoryFileName) == std::string(reinterpret_cast<const char*>(data), size),
          "kept history: a window that added nothing changed the file");
  else if (std::filesystem::exists(kKeptHistoryFileName))
    Check(ReadWhole(kKeptHistoryFileName) == Canonical(CString()),
          "kept history: the file begun again holds more than an empty history");
}

// Every input starts in an empty folder.
void EmptyWorkingFolder() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  FuzzSupport::PrepareScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzSupport::CInScratchDirectory scratch;
  EmptyWorkingFolder();
  FuzzSupport::WriteFileBytes(kFileName, data, size);
  FuzzSupport::WriteFileBytes(kKeptHistoryFileName, data, size);
  ReadAsStrings(data, size);
  LoadAndSave(data, size);
  return 0;
}
