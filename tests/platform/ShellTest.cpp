// The shell seam: documents are resolved against the current directory at the moment of the
// call; addresses go through as given; the program's own folder is known.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Shell.h"
#include "tests/platform/TempDir.h"

namespace {

TEST(Shell, DocumentIsResolvedAgainstTheCurrentDirectory) {
  CTempDirectory dir;
  std::filesystem::create_directory("elsewhere");
  CShellRecorder recorder;
  EXPECT_TRUE(ShellOpenDocument(CString("guide/guide.htm")));
  std::filesystem::current_path("elsewhere");
  ShellOpenDocument(CString("guide/guide.htm"));
  ShellOpenDocument(CString("/abs/file.htm"));
  ASSERT_EQ(recorder.Targets().size(), 3u);
  const std::filesystem::path root = std::filesystem::canonical(dir.Path());
  EXPECT_EQ(recorder.Targets()[0].nKind, CShellTarget::document);
  EXPECT_EQ(recorder.Targets()[0].strTarget.Str(), (root / "guide/guide.htm").string());
  EXPECT_EQ(recorder.Targets()[1].strTarget.Str(), (root / "elsewhere/guide/guide.htm").string());
  EXPECT_EQ(recorder.Targets()[2].strTarget, "/abs/file.htm");
}

TEST(Shell, AddressesGoThroughAsGiven) {
  CShellRecorder recorder;
  ShellOpenUrl(CString("mailto:a@example.org?subject=how"));
  ASSERT_EQ(recorder.Targets().size(), 1u);
  EXPECT_EQ(recorder.Targets()[0].nKind, CShellTarget::url);
  EXPECT_EQ(recorder.Targets()[0].strTarget, "mailto:a@example.org?subject=how");
}

// The message about a document that could not be opened names the path the presenter got.
TEST(Shell, AbsolutePathIsWhatTheDocumentIsOpenedAs) {
  CTempDirectory dir;
  CShellRecorder recorder;
  for (const char* path : {"guide/guide.htm", "/abs/file.htm", "", "../up.htm"}) {
    ShellOpenDocument(CString(path));
    EXPECT_EQ(recorder.Targets().back().strTarget, ShellAbsolutePath(CString(path))) << path;
    EXPECT_EQ(ShellAbsolutePath(CString(path))[0], '/') << path;
  }
}

TEST(Shell, ProgramFolderHoldsTheRunningProgram) {
  const CString folder = ShellProgramFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_NE(folder[folder.GetLength() - 1], '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(folder.Str()) / "test_platform"));
}

TEST(Shell, HeadlessDefaultOpensNothing) {
  EXPECT_FALSE(ShellOpenUrl(CString("https://example.org/")));
  EXPECT_FALSE(ShellOpenDocument(CString("guide/guide.htm")));
}

}  // namespace

namespace {

// A path is shown and opened clean: "." and ".." parts go, the folders that exist are those
// the file system resolves (a link followed by ".." leads to its target's folder).
TEST(Shell, AbsolutePathsAreClean) {
  CTempDirectory dir;
  const std::filesystem::path root = std::filesystem::canonical(dir.Path());
  std::filesystem::create_directories("build/app");
  std::filesystem::create_directories("real/inner");
  std::filesystem::create_directory_symlink(root / "real/inner", "link");
  struct Case {
    const char* path;
    std::filesystem::path expected;
  };
  for (const Case& c : {Case{"build/app/../guide/guide.htm", root / "build/guide/guide.htm"},
                        Case{"./build/./app/x.htm", root / "build/app/x.htm"},
                        Case{"link/../guide.htm", root / "real/guide.htm"},
                        Case{"/no/such/../place.htm", "/no/place.htm"}})
    EXPECT_EQ(ShellAbsolutePath(CString(c.path)).Str(), c.expected.string()) << c.path;
}

}  // namespace
