// CFile: opening, the platform's error texts, and the atomic replacement that keeps the old
// file intact until the new one is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/TempDir.h"

namespace {

constexpr UINT kReplace = CFile::modeCreate | CFile::modeWrite | CFile::modeAtomicReplace;

class FileTest : public ::testing::Test {
protected:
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
    CFile file(CString("absent.txt"), CFile::modeRead);
    FAIL() << "no error";
  } catch (const CException& e) {
    e.ReportError();
  }
  ASSERT_EQ(recorder.Total(), 1);
  EXPECT_EQ(recorder.Count("absent.txt was not found."), 1);
  EXPECT_EQ(recorder.Entries()[0].type & MB_ICONMASK, MB_ICONSTOP);
}

struct CauseCase {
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
  EXPECT_EQ(file.Read(buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), "new");
  EXPECT_EQ(file.GetPosition(), 3u);
  EXPECT_EQ(file.Read(buffer, 8), 0u);
}

TEST_F(FileTest, AtomicReplacementKeepsTheOldFileUntilClose) {
  WriteBytes("config.ini", "old");
  CFile file(CString("config.ini"), kReplace);
  file.Write("new content", 11);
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
    file.Abort();
  }
  EXPECT_EQ(ReadBytes("config.ini"), "old");
  EXPECT_EQ(CountEntries(m_dir.Path()), 1);
}

TEST_F(FileTest, ReplacementCreatesAMissingFileInItsOwnFolder) {
  std::filesystem::create_directory("sub");
  CFile file(CString("sub/h.txt"), kReplace);
  file.Write("x", 1);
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
  EXPECT_EQ(CountEntries(m_dir.Path() / "real"), 1);
  EXPECT_EQ(CountEntries(m_dir.Path()), 2);
}

TEST_F(FileTest, ReplacementKeepsTheFileMode) {
  WriteBytes("h.txt", "old");
  ASSERT_EQ(::chmod("h.txt", 0640), 0);
  CFile file(CString("h.txt"), kReplace);
  file.Close();
  struct stat st {};
  ASSERT_EQ(::stat("h.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileTest, FailedRenameIsRaisedAndCleansUp) {
  // A folder in the way of the target: the new file cannot take its place.
  std::filesystem::create_directory("h.txt");
  WriteBytes("h.txt/inside", "x");
  CFile file(CString("h.txt"), kReplace);
  file.Write("data", 4);
  EXPECT_THROW(file.Close(), CFileException);
  EXPECT_EQ(CountEntries(m_dir.Path()), 1);
  EXPECT_TRUE(std::filesystem::is_directory("h.txt"));
}

TEST_F(FileTest, ReplacementInAMissingFolderFailsToOpen) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(CString("nowhere/h.txt"), kReplace, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_strFileName, "nowhere/h.txt");
}

TEST_F(FileTest, WriteErrorIsRaisedWithTheCause) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  CFile file(CString("/dev/full"), CFile::modeWrite);
  try {
    file.Write("x", 1);
    FAIL() << "no error";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.GetErrorMessage(), "Disk full while accessing /dev/full.");
  }
}

}  // namespace
