// The file system in the way: a settings or history file that is a directory, files without
// read or write permission, a folder without write permission and a full disk. Loading falls
// back as the format's rules say, saving reports what the platform reports, and in every case
// the previous file stays on disk as it was, no temporary file is left behind and the history
// in memory is unchanged.
//
// Root reads and writes whatever the permissions say, so the permission cases run as the user
// nobody when the tests run as root; the full disk is a 64 KB tmpfs where the machine allows
// mounting one, and a file-size limit (which makes writes fail the same way) everywhere.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/CString.h"
#include "res/resource.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace Reliability {
namespace {

namespace fs = std::filesystem;

CSettingsFields OwnSettings() {
  CSettingsFields f;
  f.Word("m_nVisibleDigits") = 250;
  f.Word("m_nRounding") = 20;
  f.Text("m_strInput") = "2^64";
  f.Word("m_nReserved2") = 7;
  f.Text("m_strBuffers[1]") = "1/3";
  return f;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

using FileSystem = ReliabilityTest;

TEST_F(FileSystem, SettingsFileThatIsADirectory) {
  fs::create_directory("config.ini");
  WriteBytes("config.ini/inside", "kept");
  {
    auto dlg = StartMain();
    ExpectNoMessage();  // unopenable at start: the defaults, silently
    EXPECT_EQ(FieldsOf(*dlg), CSettingsFields());
  }
  // Closing cannot put a file where the directory is; at most the platform's error is shown.
  const auto shown = TakeMessages();
  EXPECT_LE(shown.size(), 1u);
  for (const auto& m : shown) EXPECT_EQ(m.type & MB_ICONMASK, MB_ICONSTOP) << m.text.ToUtf8();
  EXPECT_TRUE(fs::is_directory("config.ini"));
  EXPECT_EQ(ReadBytes("config.ini/inside"), "kept");
  ExpectEntries(Dir(), {"config.ini"});
}

TEST_F(FileSystem, HistoryFileThatIsADirectory) {
  fs::create_directory("folder.txt");
  WriteBytes("folder.txt/inside", "kept");
  auto dlg = StartMain();
  dlg->m_strHistory = kHistoryBefore;
  PickFile("folder.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  ExpectFileErrorNaming("folder.txt");
  EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);

  PickFile("folder.txt");
  dlg->OnCommand(ID_SAVE_HISTORY);
  ExpectFileErrorNaming("folder.txt");
  EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
  EXPECT_TRUE(fs::is_directory("folder.txt"));
  EXPECT_EQ(ReadBytes("folder.txt/inside"), "kept");
  dlg->m_bSettingsLoaded = false;
  ExpectEntries(Dir(), {"folder.txt"});
}

// Settings files the user protected: unreadable (mode 000) and read-only (0444). Start-up
// reads what it may; the closing write never replaces a file that may not be written.
struct ProtectedCase {
  const char* name;
  mode_t mode;
  bool readable;
  friend void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }
};

class ProtectedSettings : public ReliabilityTest, public ::testing::WithParamInterface<ProtectedCase> {};

TEST_P(ProtectedSettings, StartReadsWhatItMayAndCloseLeavesTheFile) {
  const ProtectedCase& c = GetParam();
  const std::string file = SettingsFile(OwnSettings());
  WriteBytes("config.ini", file);
  fs::permissions(Dir(), fs::perms::all);
  ::chmod("config.ini", c.mode);
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    {
      auto dlg = StartMain();
      ExpectNoMessage();
      EXPECT_EQ(FieldsOf(*dlg), c.readable ? OwnSettings() : CSettingsFields());
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("typed since"));
    }
    // A file that may not be written is not written: silently, as an unopenable one.
    ExpectNoMessage();
  }
  EXPECT_EQ(ModeOf("config.ini"), c.mode);
  ::chmod("config.ini", 0600);
  EXPECT_EQ(ReadBytes("config.ini"), file) << "the protected settings file was replaced";
  ExpectEntries(Dir(), {"config.ini"});
}

INSTANTIATE_TEST_SUITE_P(Table, ProtectedSettings,
                         ::testing::Values(ProtectedCase{"Unreadable", 0000, false},
                                           ProtectedCase{"WriteOnlyForNobody", 0200, false},
                                           ProtectedCase{"ReadOnly", 0444, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSystem, HistoryFilesWithoutPermission) {
  const std::string old = ArchiveString("old history\r\n");
  WriteBytes("unreadable.txt", old);
  WriteBytes("readonly.txt", old);
  ::chmod("unreadable.txt", 0000);
  ::chmod("readonly.txt", 0444);
  fs::permissions(Dir(), fs::perms::all);
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    auto dlg = StartMain();
    ExpectNoMessage();
    dlg->m_strHistory = kHistoryBefore;
    PickFile("unreadable.txt");
    dlg->OnCommand(ID_OPEN_HISTORY);
    EXPECT_NE(ExpectFileErrorNaming("unreadable.txt").find("denied"), std::string::npos);
    EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);

    PickFile("readonly.txt");
    dlg->OnCommand(ID_SAVE_HISTORY);
    EXPECT_NE(ExpectFileErrorNaming("readonly.txt").find("denied"), std::string::npos);
    EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
    dlg->m_bSettingsLoaded = false;
  }
  ::chmod("unreadable.txt", 0600);
  EXPECT_EQ(ReadBytes("unreadable.txt"), old);
  EXPECT_EQ(ReadBytes("readonly.txt"), old) << "a read-only history file was replaced";
  EXPECT_EQ(ModeOf("readonly.txt"), 0444u);
  ExpectEntries(Dir(), {"readonly.txt", "unreadable.txt"});
}

TEST_F(FileSystem, FolderWithoutWritePermission) {
  fs::create_directory("locked");
  const std::string file = SettingsFile(OwnSettings());
  WriteBytes("locked/config.ini", file);
  WriteBytes("locked/history.txt", ArchiveString("old history\r\n"));
  fs::permissions(Dir(), fs::perms::all);
  ::chmod("locked", 0555);
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    fs::current_path(Dir() / "locked");
    {
      auto dlg = StartMain();
      ExpectNoMessage();
      EXPECT_EQ(FieldsOf(*dlg), OwnSettings());
      dlg->m_strHistory = kHistoryBefore;
      PickFile(Dir() / "locked" / "history.txt");
      dlg->OnCommand(ID_SAVE_HISTORY);
      ExpectFileErrorNaming("history.txt");
      PickFile(Dir() / "locked" / "new.txt");
      dlg->OnCommand(ID_SAVE_HISTORY);
      ExpectFileErrorNaming("new.txt");
      EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("typed since"));
    }
    // The settings cannot be written into the folder: silently not written.
    ExpectNoMessage();
    fs::current_path(Dir());
  }
  ::chmod("locked", 0755);
  EXPECT_EQ(ReadBytes("locked/config.ini"), file);
  EXPECT_EQ(ReadBytes("locked/history.txt"), ArchiveString("old history\r\n"));
  ExpectEntries(Dir() / "locked", {"config.ini", "history.txt"});
}

// A write that runs out of room: the history save reports it, the settings write at most
// reports it, and both old files stay as they were.
class FullDisk : public ReliabilityTest {
protected:
  // Saves a 200 KB history over history.txt and closes with a 200 KB buffer, in dir (the
  // working directory meanwhile), where 64 KB at most can be written.
  void SaveIntoFullSpace(const fs::path& dir) {
    const std::string settings = SettingsFile(OwnSettings());
    const std::string history = ArchiveString("old history\r\n");
    WriteBytes(dir / "config.ini", settings);
    WriteBytes(dir / "history.txt", history);
    const CString big(std::string(200 * 1024, '5'));
    fs::current_path(dir);
    {
      auto dlg = StartMain();
      ExpectNoMessage();
      dlg->m_strHistory = big;
      PickFile(dir / "history.txt");
      dlg->OnCommand(ID_SAVE_HISTORY);
      EXPECT_NE(ExpectFileErrorNaming("history.txt").find("Disk full"), std::string::npos);
      EXPECT_TRUE(dlg->m_strHistory == big) << "the history in memory changed";
      dlg->m_strBuffers[2] = big;
    }
    const auto shown = TakeMessages();
    EXPECT_LE(shown.size(), 1u);
    for (const auto& m : shown) {
      EXPECT_NE(m.text.Str().find("config.ini"), std::string::npos) << m.text.ToUtf8();
      EXPECT_EQ(m.type & MB_ICONMASK, MB_ICONSTOP);
    }
    fs::current_path(Dir());
    EXPECT_EQ(ReadBytes(dir / "config.ini"), settings) << "the old settings file was damaged";
    EXPECT_EQ(ReadBytes(dir / "history.txt"), history) << "the old history file was damaged";
    ExpectEntries(dir, {"config.ini", "history.txt"});
  }
};

TEST_F(FullDisk, TinyFileSystem) {
  CTinyFileSystem tiny(Dir() / "tiny", 64 * 1024);
  if (!tiny.Mounted()) GTEST_SKIP() << tiny.Reason();
  SaveIntoFullSpace(tiny.Path());
}

TEST_F(FullDisk, FileSizeLimit) {
  fs::create_directory("limited");
  CFileSizeLimit limit(64 * 1024);
  SaveIntoFullSpace(Dir() / "limited");
}

}  // namespace
}  // namespace Reliability
