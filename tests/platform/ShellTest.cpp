// The shell seam: documents are resolved against the current directory at the moment of the
// call; addresses go through as given.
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

TEST(Shell, HeadlessDefaultOpensNothing) {
  EXPECT_FALSE(ShellOpenUrl(CString("https://example.org/")));
  EXPECT_FALSE(ShellOpenDocument(CString("guide/guide.htm")));
}

}  // namespace
