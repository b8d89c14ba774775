// File names: a history is saved and opened under exactly the name the file dialog gave, in
// any folder, and the kept files live in a folder of any name. A path is the file system's
// bytes throughout; no name turns into another file's name.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/Shell.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
  const char* label;
  const char* folder;  // bytes, relative to the test's folder ("" for the folder itself)
  const char* name;    // bytes, as typed into the dialog (without the extension)
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

// Names the code page cannot hold, names it can, and names that are no UTF-8 at all: the
// last two are the bytes of «тест» in code page 1251 and a Latin-1 «café».
const NameCase kNames[] = {
    {"cyrillic", "", "журнал"},
    {"cjk", "", "計算の記録"},
    {"accented", "", "café"},
    {"cp1251_bytes", "", "\xf2\xe5\xf1\xf2"},
    {"latin1_bytes", "", "caf\xe9"},
    {"cyrillic_in_documents", "Документы", "журнал"},
    {"cjk_in_cjk_folder", "文档", "計算"},
    {"accented_in_invalid_folder", "bad-\xff-folder", "café"},
    {"invalid_in_cyrillic_folder", "Документы/\xc0\xc1", "caf\xe9"},
};

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string ReadHistoryFile(const fs::path& path) {
  CFile file(CString(path.string()), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  CString text;
  ar >> text;
  return text.Str();
}

class FileNames : public UiTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, HistoryIsSavedAndOpenedUnderExactlyTheChosenName) {
  const NameCase& c = GetParam();
  const fs::path folder = Dir() / c.folder;
  fs::create_directories(folder);
  // An unrelated file whose name the code page would make of a lossy conversion.
  std::string lossy = c.name;
  for (char& ch : lossy)
    if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
  const fs::path unrelated = folder / (lossy + ".txt");
  WriteBytes(unrelated, "keep");

  auto dlg = StartMain();
  dlg->m_strHistory = "1+1 =\r\n2\r\n\r\n";
  ExpectFileDialog((folder / c.name).string());
  dlg->OnCommand(ID_SAVE_HISTORY);
  const fs::path saved = folder / (std::string(c.name) + ".txt");
  ASSERT_TRUE(fs::is_regular_file(saved)) << "saved under another name";
  EXPECT_EQ(ReadHistoryFile(saved), "1+1 =\r\n2\r\n\r\n");
  EXPECT_EQ(ReadBytes(unrelated), "keep");
  std::set<std::string> expected = {lossy + ".txt", std::string(c.name) + ".txt"};
  std::set<std::string> found = Entries(folder);
  for (auto it = found.begin(); it != found.end();)
    it = fs::is_directory(folder / *it) ? found.erase(it) : std::next(it);
  EXPECT_EQ(found, expected);

  dlg->m_strHistory = "";
  ExpectFileDialog(saved.string());
  dlg->OnCommand(ID_OPEN_HISTORY);
  EXPECT_EQ(dlg->m_strHistory, "1+1 =\r\n2\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(AnyName, FileNames, ::testing::ValuesIn(kNames));

// An error names the file as a file manager shows it: UTF-8 converted, not taken as bytes of
// the code page (which would show «Р¶СѓСЂРЅР°Р»»).
TEST_F(UiTest, AFileThatCannotBeOpenedIsNamedReadably) {
  auto dlg = StartMain();
  const fs::path missing = Dir() / "Документы" / "журнал.txt";
  ExpectFileDialog(missing.string());
  dlg->OnCommand(ID_OPEN_HISTORY);
  ExpectMessages({missing.string() + " was not found."}, MB_ICONSTOP);
}

// The manual that the desktop takes and then fails to open (no program for it, a non-zero exit)
// is reported like one it refuses at once: by its clean absolute path, readably, in any folder.
TEST_F(UiTest, TheManualThatFailsToOpenIsNamedByItsCleanPath) {
  const fs::path folder = Dir() / "Документы";
  fs::create_directories(folder / "guide");
  WriteBytes(folder / "guide" / "guide.htm", "<html></html>");
  fs::current_path(folder);
  const std::string expected = "Не удалось открыть: " + (fs::canonical(folder) / "guide/guide.htm").string();
  for (const bool later : {true, false}) {
    std::vector<std::string> targets;
    ShellPresenter previous = SetShellPresenter([&](const CShellTarget& target) {
      targets.push_back(target.strTarget.Str());
      if (!later) return FALSE;
      target.whenFailedLater();
      return TRUE;
    });
    auto dlg = StartMain();
    dlg->OnCommand(IDC_GUIDE);
    SetShellPresenter(previous);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], (fs::canonical(folder) / "guide/guide.htm").string());
    ExpectMessages({expected}, MB_ICONEXCLAMATION);
  }
  fs::current_path(Dir());
}

// The settings file and the kept history work in a folder of any name.
struct FolderCase {
  const char* label;
  const char* folder;
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }
};

class KeptFilesFolder : public UiTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(KeptFilesFolder, SettingsAndHistoryAreKeptThere) {
  const fs::path folder = Dir() / GetParam().folder;
  fs::create_directories(folder);
  fs::current_path(folder);
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "2+2");
    dlg->OnCommand(IDC_CALCULATE);
    dlg->OnCommand(IDC_EXIT);
  }
  EXPECT_TRUE(fs::is_regular_file(folder / "config.ini"));
  EXPECT_TRUE(fs::is_regular_file(folder / "history.txt"));
  auto again = StartMain();
  EXPECT_EQ(Shown(*again, IDC_INPUT), "4");
  EXPECT_NE(again->m_strHistory.Find("2+2"), -1);
  fs::current_path(Dir());
}

INSTANTIATE_TEST_SUITE_P(AnyFolder, KeptFilesFolder,
                         ::testing::Values(FolderCase{"cyrillic", "Документы"}, FolderCase{"cjk", "文档"},
                                           FolderCase{"invalid_utf8", "bad-\xff-folder"}));

}  // namespace
