// The file system in the way: settings and history files that are not regular files (links
// to devices, pipes, sockets, directories), files without read or write permission, a folder
// without write permission and a full disk. Loading falls back as the format's rules say,
// saving reports what the platform reports (once, while the window is still shown), and in
// every case the previous file stays on disk as it was, no temporary file is left behind and
// the history in memory is unchanged.
//
// Root reads and writes whatever the permissions say, so the permission cases run as the user
// nobody when the tests run as root (and as the user itself otherwise; scripts/test.d runs
// this program once more as nobody); the full disk is a 64 KB tmpfs where the machine allows
// mounting one (root only), and a file-size limit (which makes writes fail the same way)
// everywhere.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/CString.h"
#include "res/resource.h"
#include "tests/platform/NonRegularFiles.h"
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

// A history file chosen in the dialogs that is a named pipe, or a link to /dev/zero: opening
// it neither waits for a writer nor reads endless zeros, saving over it does not replace it;
// both report the platform's message and the history stays as it was.
TEST_F(FileSystem, HistoryFilesThatAreNotRegularFiles) {
  ASSERT_EQ(::mkfifo("pipe.txt", 0644), 0);
  fs::create_symlink("/dev/zero", "zero.txt");
  auto dlg = StartMain();
  dlg->m_strHistory = kHistoryBefore;
  ::alarm(20);  // were an open to wait, the alarm ends the program instead of hanging it
  for (const char* name : {"pipe.txt", "zero.txt"}) {
    SCOPED_TRACE(name);
    PickFile(name);
    dlg->OnCommand(ID_OPEN_HISTORY);
    EXPECT_NE(ExpectFileErrorNaming(name).find("denied"), std::string::npos);
    PickFile(name);
    dlg->OnCommand(ID_SAVE_HISTORY);
    EXPECT_NE(ExpectFileErrorNaming(name).find("denied"), std::string::npos);
    EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
  }
  ::alarm(0);
  EXPECT_TRUE(fs::is_fifo("pipe.txt"));
  EXPECT_EQ(fs::read_symlink("zero.txt"), "/dev/zero");
  EXPECT_TRUE(fs::is_character_file("/dev/zero"));
  dlg->m_bSettingsLoaded = false;
  ExpectEntries(Dir(), {"pipe.txt", "zero.txt"});
}

// Settings files the user protected: unreadable (mode 000) and read-only (0444). Start-up
// reads what it may; the closing write never replaces a file that may not be written.
struct ProtectedCase {
  const char* name;
  mode_t mode;
  bool readable;
  // The owner of a write-only file may write it: only another user, which root can switch to,
  // meets a file it may write but not read.
  bool needsRoot;
  friend void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }
};

class ProtectedSettings : public ReliabilityTest, public ::testing::WithParamInterface<ProtectedCase> {};

TEST_P(ProtectedSettings, StartReadsWhatItMayAndCloseLeavesTheFile) {
  const ProtectedCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0)
    GTEST_SKIP() << "needs root: a file of root's that nobody may write but not read";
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
                         ::testing::Values(ProtectedCase{"Unreadable", 0000, false, false},
                                           ProtectedCase{"WriteOnlyForNobody", 0200, false, true},
                                           ProtectedCase{"ReadOnly", 0444, true, false}),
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

// A folder without write permission holding files the user protected (read-only): explicit
// saves into it report the failure, the closing save leaves the protected files silently.
TEST_F(FileSystem, FolderWithoutWritePermissionAndProtectedFiles) {
  fs::create_directory("locked");
  const std::string file = SettingsFile(OwnSettings());
  WriteBytes("locked/config.ini", file);
  WriteBytes("locked/history.txt", ArchiveString("old history\r\n"));
  ::chmod("locked/config.ini", 0444);
  ::chmod("locked/history.txt", 0444);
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
      EXPECT_EQ(dlg->m_strHistory, "old history\r\n") << "the kept history is read from a read-only file";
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
    // The files the user protected are not written, and that is what the user asked for.
    ExpectNoMessage();
    fs::current_path(Dir());
  }
  ::chmod("locked", 0755);
  EXPECT_EQ(ReadBytes("locked/config.ini"), file);
  EXPECT_EQ(ReadBytes("locked/history.txt"), ArchiveString("old history\r\n"));
  ExpectEntries(Dir() / "locked", {"config.ini", "history.txt"});
}

// A folder without write permission where the files could be replaced (a writable config.ini,
// no history.txt yet): whichever way the window is closed, the user hears once, before the
// window goes, that the input and the history were not kept.
struct CloseWay {
  const char* name;
  void (*close)(CZiffrantDlg&);
  friend void PrintTo(const CloseWay& c, std::ostream* os) { *os << c.name; }
};

const CloseWay kCloseWays[] = {
    {"Exit", [](CZiffrantDlg& d) { d.OnCommand(IDC_EXIT); }},
    {"Escape", [](CZiffrantDlg& d) { d.OnCommand(IDCANCEL); }},
    {"CloseBox", [](CZiffrantDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
};

class LockedFolder : public ReliabilityTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(LockedFolder, ClosingReportsOnceWhileTheWindowIsShown) {
  fs::create_directory("locked");
  const std::string file = SettingsFile(OwnSettings());
  WriteBytes("locked/config.ini", file);
  // The running user's own file; root's would be read-only for nobody.
  if (::geteuid() == 0 && ::chown("locked/config.ini", 65534, 65534) != 0) GTEST_SKIP() << "cannot hand the file to nobody";
  ::chmod("locked/config.ini", 0644);
  fs::permissions(Dir(), fs::perms::all);
  ::chmod("locked", 0555);
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    fs::current_path(Dir() / "locked");
    {
      auto dlg = StartMain();
      ExpectNoMessage();
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("2+3"));
      dlg->OnCommand(IDC_CALCULATE);
      ASSERT_FALSE(dlg->m_strHistory.IsEmpty());
      // The store after the calculation fails: said at once, and not again after the next.
      ExpectStopMessage("Access to config.ini was denied.\nAccess to history.txt was denied.");
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("3+4"));
      dlg->OnCommand(IDC_CALCULATE);
      ExpectNoMessage();
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("typed since"));
      GetParam().close(*dlg);
      EXPECT_TRUE(dlg->IsEnded());
      // Closing says it again: what the window holds is lost now.
      ExpectStopMessage("Access to config.ini was denied.\nAccess to history.txt was denied.");
    }
    ExpectNoMessage();  // and nothing more once the window is gone
    fs::current_path(Dir());
  }
  ::chmod("locked", 0755);
  EXPECT_EQ(ReadBytes("locked/config.ini"), file);
  ExpectEntries(Dir() / "locked", {"config.ini"});
}

INSTANTIATE_TEST_SUITE_P(Ways, LockedFolder, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands at a path: its type, where a link leads, and the device a device node is.
std::string Describe(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return "nothing";
  std::string text = "mode " + std::to_string(st.st_mode);
  if (S_ISLNK(st.st_mode)) text += ", link to " + fs::read_symlink(path).string();
  if (::stat(path, &st) == 0)
    text += ", leads to mode " + std::to_string(st.st_mode) + " device " + std::to_string(st.st_rdev) + " size " +
            std::to_string(st.st_size);
  return text;
}

// config.ini or history.txt that is not a regular file: a link to /dev/null (keep nothing), to
// /dev/zero, a named pipe (whose open would wait for a writer), a socket, a directory. The
// start reads it as missing, without a word; the closing save leaves it exactly as it is (the
// device nodes too: nothing is renamed over them), and writes the other file as usual. A
// directory cannot be told from a mistake, so its failed save is reported.
struct HostileThing {
  const char* name;
  void (*make)(const char* path);
  bool reported;
  friend void PrintTo(const HostileThing& c, std::ostream* os) { *os << c.name; }
};

class HostileUserFile : public ReliabilityTest,
                        public ::testing::WithParamInterface<std::tuple<const char*, HostileThing>> {};

TEST_P(HostileUserFile, ReadsAsMissingAndIsLeftAsItIs) {
  const char* file = std::get<0>(GetParam());
  const HostileThing& thing = std::get<1>(GetParam());
  const bool settings = std::string(file) == "config.ini";
  const char* other = settings ? "history.txt" : "config.ini";
  thing.make(file);
  const std::string before = Describe(file);
  // Were an open to wait, the alarm ends the test program instead of hanging it.
  ::alarm(20);
  {
    auto dlg = StartMain();
    ExpectNoMessage();
    EXPECT_EQ(FieldsOf(*dlg), CSettingsFields());
    EXPECT_EQ(dlg->m_strHistory, "");
    dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("2+3"));
    dlg->OnCommand(IDC_CALCULATE);
    // Once by the store after the calculation, once more at closing.
    for (int store = 0; store < 2; ++store) {
      if (thing.reported)
        ExpectStopMessage(std::string("Access to ") + file + " was denied.");
      else
        ExpectNoMessage();
      if (store == 0) dlg->OnCommand(IDCANCEL);
    }
  }
  ::alarm(0);
  ExpectNoMessage();
  EXPECT_EQ(Describe(file), before);
  EXPECT_TRUE(fs::is_regular_file(other)) << "the other file is written as usual";
  std::vector<std::string> entries = {file, other};
  if (fs::exists("target")) entries.push_back("target");
  ExpectEntries(Dir(), entries);
}

const HostileThing kHostileThings[] = {
    {"LinkToDevNull", [](const char* p) { fs::create_symlink("/dev/null", p); }, false},
    {"LinkToDevZero", [](const char* p) { fs::create_symlink("/dev/zero", p); }, false},
    {"NamedPipe", [](const char* p) { ASSERT_EQ(::mkfifo(p, 0644), 0); }, false},
    {"LinkToNamedPipe",
     [](const char* p) {
       ASSERT_EQ(::mkfifo("target", 0644), 0);
       fs::create_symlink("target", p);
     },
     false},
    {"Socket", [](const char* p) { MakeSocket(p); }, false},
    {"Directory", [](const char* p) { fs::create_directory(p); }, true},
};

INSTANTIATE_TEST_SUITE_P(Table, HostileUserFile,
                         ::testing::Combine(::testing::Values("config.ini", "history.txt"),
                                            ::testing::ValuesIn(kHostileThings)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)[0] == 'c' ? "Settings" : "History") +
                                  std::get<1>(info.param).name;
                         });

// A damaged history.txt in a folder the user may not write: it cannot be moved aside, so the
// message says it is left alone, and this run never writes it.
TEST_F(FileSystem, DamagedHistoryThatCannotBeMovedIsLeftAlone) {
  fs::create_directory("locked");
  const std::string damaged = "\x7F" "short";
  WriteBytes("locked/history.txt", damaged);
  fs::permissions(Dir(), fs::perms::all);
  ::chmod("locked", 0555);
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    fs::current_path(Dir() / "locked");
    {
      auto dlg = StartMain();
      const std::string folder = fs::canonical(".").string() + "/";
      ExpectStopMessage("Файл истории " + folder +
                        "history.txt не удалось прочитать: он повреждён или недоступен. Переименовать его тоже "
                        "не удалось, поэтому до закрытия окна он не изменяется, а история начата заново.");
      dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString("2+3"));
      dlg->OnCommand(IDC_CALCULATE);
      // config.ini cannot be made there either, and says so; the history is not tried.
      ExpectStopMessage("Access to config.ini was denied.");
      dlg->OnCommand(IDCANCEL);
      ExpectStopMessage("Access to config.ini was denied.");
    }
    fs::current_path(Dir());
  }
  ::chmod("locked", 0755);
  EXPECT_EQ(ReadBytes("locked/history.txt"), damaged);
  ExpectEntries(Dir() / "locked", {"history.txt"});
}

// A history.txt the user may not read: its message once at start, the file moved aside with
// its bytes and mode, the history empty; the close keeps the new history in a new file.
TEST_F(FileSystem, UnreadableKeptHistoryIsMovedAside) {
  const std::string old = ArchiveString("old history\r\n");
  WriteBytes("history.txt", old);
  ::chmod("history.txt", 0000);
  fs::permissions(Dir(), fs::perms::all);
  std::string aside;
  {
    CUnprivileged nobody;
    if (!nobody.Active()) GTEST_SKIP() << nobody.Reason();
    auto dlg = StartMain();
    for (const auto& entry : fs::directory_iterator(Dir()))
      if (entry.path().filename().string().rfind("history.txt.damaged-", 0) == 0) aside = entry.path().filename().string();
    EXPECT_FALSE(aside.empty()) << "the unreadable file was not moved aside";
    const std::string folder = fs::canonical(Dir()).string() + "/";
    ExpectStopMessage("Файл истории " + folder + "history.txt не удалось прочитать: он повреждён или недоступен. " +
                      "Он сохранён под именем " + folder + aside + ", а история начата заново.");
    EXPECT_EQ(dlg->m_strHistory, "");
    dlg->m_strHistory = kHistoryBefore;
    dlg->OnCommand(IDCANCEL);
    ExpectNoMessage();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ModeOf(aside), 0u);
  ::chmod(aside.c_str(), 0600);
  EXPECT_EQ(ReadBytes(aside), old);
  EXPECT_EQ(ReadBytes("history.txt"), ArchiveString(kHistoryBefore));
  ExpectEntries(Dir(), {"config.ini", "history.txt", aside});
}

// A write that runs out of room: the history save reports it; closing the window (each way)
// reports the settings and the kept history once, before the window goes; both old files stay
// as they were.
class FullDisk : public ReliabilityTest {
protected:
  // Saves a 200 KB history over a history file and closes with a 200 KB buffer, in dir (the
  // working directory meanwhile), where 64 KB at most can be written.
  void SaveIntoFullSpace(const fs::path& dir) {
    for (const CloseWay& way : kCloseWays) {
      SCOPED_TRACE(way.name);
      const std::string settings = SettingsFile(OwnSettings());
      const std::string history = ArchiveString("old history\r\n");
      WriteBytes(dir / "config.ini", settings);
      WriteBytes(dir / "history.txt", history);
      WriteBytes(dir / "saved.txt", history);
      const CString big(std::string(200 * 1024, '5'));
      fs::current_path(dir);
      {
        auto dlg = StartMain();
        ExpectNoMessage();
        dlg->m_strHistory = big;
        PickFile(dir / "saved.txt");
        dlg->OnCommand(ID_SAVE_HISTORY);
        EXPECT_NE(ExpectFileErrorNaming("saved.txt").find("Disk full"), std::string::npos);
        EXPECT_TRUE(dlg->m_strHistory == big) << "the history in memory changed";
        dlg->m_strBuffers[2] = big;
        way.close(*dlg);
        ExpectStopMessage("Disk full while accessing config.ini.\nDisk full while accessing history.txt.");
      }
      ExpectNoMessage();  // once: nothing more after the window has gone
      fs::current_path(Dir());
      EXPECT_EQ(ReadBytes(dir / "config.ini"), settings) << "the old settings file was damaged";
      EXPECT_EQ(ReadBytes(dir / "history.txt"), history) << "the old kept history was damaged";
      EXPECT_EQ(ReadBytes(dir / "saved.txt"), history) << "the old history file was damaged";
      ExpectEntries(dir, {"config.ini", "history.txt", "saved.txt"});
    }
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
