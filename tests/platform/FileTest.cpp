// CFile: opening, the platform's error texts, and the atomic replacement that keeps the old
// file intact until the new one is complete.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/NonRegularFiles.h"
#include "tests/platform/CaseText.h"

namespace {

// Exercises CFile on real files in a temporary directory, mostly through the replacing mode
// defined here. The tests follow one path: Open refuses unsuitable targets, Write goes to a
// temporary file beside the target, and Close puts it in the target's place, while Abort or
// destruction discards it. They read the target at each stage and count directory entries to find
// stray temporaries. The parameterised tests repeat this with pipes, devices, sockets, folders and
// links, both as the target and as a leftover temporary.
constexpr UINT kReplace = CFile::modeCreate | CFile::modeWrite | CFile::modeAtomicReplace;

class FileTest : public ::testing::Test {
protected:
  // The bare file names used in the tests land in this directory, which is why counting its
  // entries reveals a temporary left behind.
  CTempDirectory m_dir;
};

TEST_F(FileTest, MissingFileIsNotFoundWithItsName) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(CString("absent.txt"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.GetErrorMessage(), "absent.txt was not found.");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, ConstructorRaisesAndReportErrorUsesTheStopIcon) {
  CMessageRecorder recorder;
  try {
    // The constructor has no error argument and throws instead. FAIL returns from the test without
    // throwing, so the handler below cannot swallow it.
    CFile file(CString("absent.txt"), CFile::modeRead);
    FAIL() << "no error";
  } catch (const CException& e) {
    e.ReportError();
  }
  ASSERT_EQ(recorder.Total(), 1);
  EXPECT_EQ(recorder.Count("absent.txt was not found."), 1);
  // The type also carries the button bits; the mask leaves the icon alone for the comparison.
  EXPECT_EQ(recorder.Entries()[0].type & MB_ICONMASK, MB_ICONSTOP);
}

struct CauseCase {
  friend void PrintTo(const CauseCase& c, std::ostream* os) { *os << "cause " << c.cause; }
  int cause;
  const char* text;
};

class FileErrorText : public ::testing::TestWithParam<CauseCase> {};

TEST_P(FileErrorText, FillsTheNameOrTheUnnamedFile) {
  EXPECT_EQ(CFileException(GetParam().cause, 0, CString("h.txt")).GetErrorMessage(),
            GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FileErrorText,
    ::testing::Values(CauseCase{CFileException::fileNotFound, "h.txt was not found."},
                      CauseCase{CFileException::accessDenied, "Access to h.txt was denied."},
                      CauseCase{CFileException::diskFull, "Disk full while accessing h.txt."},
                      CauseCase{CFileException::endOfFile,
                                "An attempt was made to access h.txt past its end."}));

TEST(FileErrorTextUnnamed, EmptyNameIsAnUnnamedFile) {
  EXPECT_EQ(CFileException(CFileException::endOfFile).GetErrorMessage(),
            "An attempt was made to access an unnamed file past its end.");
}

TEST_F(FileTest, DirectoryCannotBeOpenedAsAFile) {
  std::filesystem::create_directory("folder");
  CFile file;
  CFileException error;
  // On POSIX, opening a directory for reading succeeds, so the refusal has to come from CFile's
  // own check of what it opened.
  EXPECT_FALSE(file.Open(CString("folder"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::accessDenied);
}

TEST_F(FileTest, CreateTruncatesAndReadReturnsWhatIsThere) {
  WriteBytes("f.bin", "old content");
  {
    CFile file(CString("f.bin"), CFile::modeCreate | CFile::modeWrite);
    file.Write("new", 3);
    file.Close();
  }
  EXPECT_EQ(ReadBytes("f.bin"), "new");
  CFile file(CString("f.bin"), CFile::modeRead);
  EXPECT_EQ(file.GetLength(), 3u);
  char buffer[8] = {};
  // Asking for 8 bytes of a 3-byte file gives a short count, not an exception; a further read at
  // the end gives 0.
  EXPECT_EQ(file.Read(buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), "new");
  EXPECT_EQ(file.GetPosition(), 3u);
  EXPECT_EQ(file.Read(buffer, 8), 0u);
}

TEST_F(FileTest, AtomicReplacementKeepsTheOldFileUntilClose) {
  WriteBytes("config.ini", "old");
  CFile file(CString("config.ini"), kReplace);
  file.Write("new content", 11);
  // The new bytes are already written at this point, yet a reader of the name still sees the
  // complete old file.
  EXPECT_EQ(ReadBytes("config.ini"), "old");
  file.Close();
  EXPECT_EQ(ReadBytes("config.ini"), "new content");
  EXPECT_EQ(CountEntries(m_dir.Path()), 1) << "a temporary file was left behind";
}

TEST_F(FileTest, UnfinishedReplacementLeavesTheOldFileAndNoTemporary) {
  WriteBytes("config.ini", "old");
  {
    CFile file(CString("config.ini"), kReplace);
    file.Write("half", 4);
    // Destroyed without Close, as after an error.
  }
  EXPECT_EQ(ReadBytes("config.ini"), "old");
  {
    CFile file(CString("config.ini"), kReplace);
    file.Write("half", 4);
    // Abort must discard the new content just as destruction without Close does, so the block's
    // end has nothing left to commit.
    file.Abort();
  }
  EXPECT_EQ(ReadBytes("config.ini"), "old");
  EXPECT_EQ(CountEntries(m_dir.Path()), 1);
}

TEST_F(FileTest, ReplacementCreatesAMissingFileInItsOwnFolder) {
  std::filesystem::create_directory("sub");
  CFile file(CString("sub/h.txt"), kReplace);
  file.Write("x", 1);
  // The target does not exist before Close, so the single entry can only be the temporary. A
  // rename cannot cross file systems, which is why its folder matters.
  EXPECT_EQ(CountEntries(m_dir.Path() / "sub"), 1) << "the temporary file lives beside the target";
  file.Close();
  EXPECT_EQ(ReadBytes("sub/h.txt"), "x");
  EXPECT_EQ(CountEntries(m_dir.Path() / "sub"), 1);
}

TEST_F(FileTest, ReplacementThroughASymbolicLinkReplacesItsTarget) {
  std::filesystem::create_directory("real");
  WriteBytes("real/config.ini", "old");
  std::filesystem::create_symlink("real/config.ini", "config.ini");
  CFile file(CString("config.ini"), kReplace);
  file.Write("new", 3);
  file.Close();
  EXPECT_TRUE(std::filesystem::is_symlink("config.ini")) << "the link stays";
  EXPECT_EQ(ReadBytes("real/config.ini"), "new");
  // The temporary belongs in the link target's folder and must be gone from it; the top folder
  // holds just "real" and the link.
  EXPECT_EQ(CountEntries(m_dir.Path() / "real"), 1);
  EXPECT_EQ(CountEntries(m_dir.Path()), 2);
}

TEST_F(FileTest, ReplacementKeepsTheFileMode) {
  WriteBytes("h.txt", "old");
  // 0640 differs from both the usual 0644 of a new file and the 0600 of a mkstemp file, so a mode
  // that was not carried over shows up.
  ASSERT_EQ(::chmod("h.txt", 0640), 0);
  CFile file(CString("h.txt"), kReplace);
  // Closing without any Write still completes the replacement, here with an empty file.
  file.Close();
  struct stat st {};
  ASSERT_EQ(::stat("h.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Something else takes the target's place while the new file is written: a folder or a named
// pipe. Close refuses to put the new file there, raises, and leaves no temporary file.
class FileReplacedMeanwhile : public FileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FileReplacedMeanwhile, CloseRaisesAndLeavesIt) {
  const bool folder = GetParam();
  WriteBytes("h.txt", "old");
  CFile file(CString("h.txt"), kReplace);
  file.Write("data", 4);
  // Open has already accepted the regular file, so only a second look at the target during Close
  // can notice the swap.
  std::filesystem::remove("h.txt");
  if (folder) {
    std::filesystem::create_directory("h.txt");
    WriteBytes("h.txt/inside", "x");
  } else {
    // A plain rename would fail on a folder but silently replace a pipe, so this case proves that
    // Close checks the type itself.
    ASSERT_EQ(::mkfifo("h.txt", 0644), 0);
  }
  EXPECT_THROW(file.Close(), CFileException);
  // The one entry is the folder or pipe now standing at "h.txt"; the temporary must be gone
  // although Close threw.
  EXPECT_EQ(CountEntries(m_dir.Path()), 1);
  if (folder) {
    EXPECT_TRUE(std::filesystem::is_directory("h.txt"));
    EXPECT_EQ(ReadBytes("h.txt/inside"), "x");
  } else {
    EXPECT_TRUE(std::filesystem::is_fifo("h.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Things, FileReplacedMeanwhile, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Folder" : "NamedPipe"); });

// Only regular files are opened: whatever else stands at the name is refused at once (a pipe
// without a writer never makes the open wait) and a replacement leaves it exactly as it is.
struct KindCase {
  const char* name;
  // Runs inside the test body after the fixture has made its directory, so the bare names resolve
  // there.
  std::function<void()> make;  // puts the thing at "f"
  CFile::Kind kind;
  int readCause;
  // Kept apart from readCause because a dangling link fails differently: reading finds no file,
  // while replacing reports a bad path.
  int replaceCause;
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

// What stands at "f": its type and, for a link, where it leads.
std::string Describe(const char* path) {
  // lstat looks at the link itself and stat at what it leads to, so a change on either side alters
  // the text. A link to a pipe gives "40960 -> target (4096, 0)": link type, destination, then the
  // pipe's type and size. A dangling link has no part in brackets.
  struct stat st {};
  if (::lstat(path, &st) != 0) return "nothing";
  std::string text = std::to_string(st.st_mode & S_IFMT);
  if (S_ISLNK(st.st_mode)) text += " -> " + std::filesystem::read_symlink(path).string();
  if (::stat(path, &st) == 0) text += " (" + std::to_string(st.st_mode & S_IFMT) + ", " + std::to_string(st.st_size) + ")";
  return text;
}

class FileKinds : public FileTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FileKinds, OnlyRegularFilesAreReadOrReplaced) {
  const KindCase& c = GetParam();
  c.make();
  // GTEST_SKIP inside the lambda returns from the lambda alone, so the test has to leave by itself
  // when no device node could be made.
  if (IsSkipped()) return;
  const std::string before = Describe("f");
  EXPECT_EQ(CFile::GetKind(CString("f")), c.kind);
  // Were an open to wait, the alarm ends the test program instead of hanging it.
  ::alarm(20);
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(CString("f"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, c.readCause) << error.GetErrorMessage().GetString();
  EXPECT_FALSE(file.Open(CString("f"), kReplace, &error));
  EXPECT_EQ(error.m_cause, c.replaceCause) << error.GetErrorMessage().GetString();
  // Creating without replacement is the riskiest open for a dangling link, since a plain O_CREAT
  // would follow it and make the file "nowhere".
  EXPECT_FALSE(file.Open(CString("f"), CFile::modeCreate | CFile::modeWrite, &error));
  ::alarm(0);
  // A file created through the dangling link would add the bracketed part to the description and a
  // second entry to the directory.
  EXPECT_EQ(Describe("f"), before);
  EXPECT_EQ(CountEntries(m_dir.Path()), 1 + (std::filesystem::exists("target") ? 1 : 0)) << "a temporary file was left";
}

// The same things under the name of a temporary file a killed save left behind: the next
// save's cleaning neither waits on them (a pipe), nor follows them (a link), nor removes them.
TEST_P(FileKinds, LeftoverOfThisKindNeitherStopsNorMisleadsTheNextSave) {
  const KindCase& c = GetParam();
  c.make();
  if (IsSkipped()) return;
  const char* leftover = ".config.ini.abc123.tmp";
  // rename moves a link itself, not its destination, and a relative link still resolves because
  // the folder is unchanged. The new name has the form of a temporary for config.ini, so the next
  // save's cleaning considers it.
  ASSERT_EQ(::rename("f", leftover), 0) << std::strerror(errno);
  const std::string before = Describe(leftover);
  // Gives "nothing" for kinds without a separate target, which must then still be absent after the
  // save.
  const std::string targetBefore = Describe("target");
  WriteBytes("config.ini", "old");
  ::alarm(20);
  {
    CFile file(CString("config.ini"), kReplace);
    file.Write("new", 3);
    file.Close();
  }
  ::alarm(0);
  EXPECT_EQ(ReadBytes("config.ini"), "new");
  EXPECT_EQ(Describe(leftover), before);
  EXPECT_EQ(Describe("target"), targetBefore);
  // Two entries are config.ini and the leftover; kinds that link to "target" add a third.
  EXPECT_EQ(CountEntries(m_dir.Path()), 2 + (std::filesystem::exists("target") ? 1 : 0)) << "a temporary file was left";
}

// The lambdas put the thing at "f", and a link's destination, where there is one, at "target"; the
// tests rely on both names for their descriptions and counts.
INSTANTIATE_TEST_SUITE_P(
    Table, FileKinds,
    ::testing::Values(
        KindCase{"LinkToDevNull", [] { std::filesystem::create_symlink("/dev/null", "f"); }, CFile::kindSpecial,
                 CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"LinkToDevZero", [] { std::filesystem::create_symlink("/dev/zero", "f"); }, CFile::kindSpecial,
                 CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"CharacterDevice",
                 [] {
                   // Only root may make a device node, and not in every container.
                   if (::mknod("f", S_IFCHR | 0666, ::makedev(1, 3)) != 0) GTEST_SKIP() << std::strerror(errno);
                 },
                 CFile::kindSpecial, CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"NamedPipe", [] { ASSERT_EQ(::mkfifo("f", 0644), 0); }, CFile::kindSpecial,
                 CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"LinkToNamedPipe",
                 [] {
                   ASSERT_EQ(::mkfifo("target", 0644), 0);
                   std::filesystem::create_symlink("target", "f");
                 },
                 CFile::kindSpecial, CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"Socket", [] { MakeSocket("f"); }, CFile::kindSpecial, CFileException::accessDenied,
                 CFileException::accessDenied},
        KindCase{"Directory", [] { std::filesystem::create_directory("f"); }, CFile::kindDirectory,
                 CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"LinkToDirectory",
                 [] {
                   std::filesystem::create_directory("target");
                   std::filesystem::create_symlink("target", "f");
                 },
                 CFile::kindDirectory, CFileException::accessDenied, CFileException::accessDenied},
        KindCase{"DanglingLink", [] { std::filesystem::create_symlink("nowhere", "f"); }, CFile::kindBrokenLink,
                 CFileException::fileNotFound, CFileException::badPath}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, KindsOfRegularFiles) {
  EXPECT_EQ(CFile::GetKind(CString("absent")), CFile::kindMissing);
  // An empty name counts as missing, the same answer as for a name with nothing behind it.
  EXPECT_EQ(CFile::GetKind(CString()), CFile::kindMissing);
  WriteBytes("plain", "x");
  EXPECT_EQ(CFile::GetKind(CString("plain")), CFile::kindRegular);
  std::filesystem::create_symlink("plain", "link");
  // The kind is that of the file the link leads to, not of the link.
  EXPECT_EQ(CFile::GetKind(CString("link")), CFile::kindRegular);
  ASSERT_EQ(::chmod("plain", 0444), 0);
  // Root may write any file: it asks as the user nobody for the while.
  const bool root = ::geteuid() == 0;
  if (root) {
    // The other user has to be able to pass through the temporary directory, or the file could not
    // be reached and would not be judged by its own mode.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    // The group goes first: once the user id is dropped, the process has no right left to change
    // its group.
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const CFile::Kind kind = CFile::GetKind(CString("link"));
  // The user id comes back first, since that restores the right to reset the group. If either
  // fails, the program stops rather than run the remaining tests under the wrong identity.
  if (root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  EXPECT_EQ(kind, CFile::kindReadOnly);
}

// Temporary files of replacements: one that a killed save left is removed by the next save;
// one that a live save is still writing (it holds the lock) is not.
TEST_F(FileTest, NextReplacementRemovesOnlyAbandonedTemporaries) {
  WriteBytes("config.ini", "old");
  // Of the four temporaries only this one should go: it has this target's name, a six-character
  // middle part and no lock. The others differ in one point each: a held lock, another file's
  // name, or eight characters instead of six.
  WriteBytes(".config.ini.abc123.tmp", "abandoned");
  WriteBytes(".config.ini.live01.tmp", "being written");
  WriteBytes(".other.ini.abc123.tmp", "another file's");
  WriteBytes(".config.ini.toolong1.tmp", "not a temporary of ours");
  const int live = ::open(".config.ini.live01.tmp", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // A flock lock belongs to the open file description, so this descriptor conflicts with one that
  // CFile opens even in the same process and can play the part of another live save.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  {
    CFile file(CString("config.ini"), kReplace);
    file.Write("new", 3);
    file.Close();
  }
  ::close(live);
  EXPECT_EQ(ReadBytes("config.ini"), "new");
  EXPECT_FALSE(std::filesystem::exists(".config.ini.abc123.tmp"));
  EXPECT_TRUE(std::filesystem::exists(".config.ini.live01.tmp"));
  EXPECT_TRUE(std::filesystem::exists(".other.ini.abc123.tmp"));
  EXPECT_TRUE(std::filesystem::exists(".config.ini.toolong1.tmp"));
}

TEST_F(FileTest, ReplacementInAMissingFolderFailsToOpen) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(CString("nowhere/h.txt"), kReplace, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  // The error names the requested target, not the temporary file that could not be made in the
  // missing folder.
  EXPECT_EQ(error.m_strFileName, "nowhere/h.txt");
}

TEST_F(FileTest, WriteErrorIsRaisedWithTheCause) {
  // Writes past the file size limit fail as on a full disk.
  rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit previous = limit;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  limit.rlim_cur = 16;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  CFile file(CString("f.bin"), CFile::modeCreate | CFile::modeWrite);
  try {
    // Of 64 bytes at most 16 fit, so the kernel may take a first part before it refuses the rest.
    // Write must raise in that case too, not accept the short count. The temporary string lives
    // until the call returns.
    file.Write(std::string(64, 'x').data(), 64);
    // ADD_FAILURE does not return, unlike FAIL, so the limit and the signal handler are restored
    // even when no error was raised.
    ADD_FAILURE() << "no error";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.GetErrorMessage(), "Disk full while accessing f.bin.");
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, handler);
}

}  // namespace
