// The about box and the Help menu: only fixed targets are opened, the manual first under the
// current directory, then where installing or the build tree put it; what the desktop cannot
// open is named in a message.
#include <fstream>

#include "res/Templates.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"
#include "ui/AboutDlg.h"
#include "ui/OpenTargets.h"

namespace {

using About = UiTest;

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "<html></html>";
}

// A desktop that opens nothing: it records what it was asked to open and answers FALSE.
class CFailingShell {
public:
  CFailingShell() {
    m_previous = SetShellPresenter([this](const CShellTarget& target) {
      m_targets.push_back(target);
      return FALSE;
    });
  }
  ~CFailingShell() { SetShellPresenter(m_previous); }
  CFailingShell(const CFailingShell&) = delete;
  CFailingShell& operator=(const CFailingShell&) = delete;
  std::vector<CShellTarget> m_targets;

private:
  ShellPresenter m_previous;
};

const std::string kCannotOpen = "Не удалось открыть: ";

TEST_F(About, LinksOpenTheProductPageAndNewMails) {
  auto dlg = StartMain();
  ExpectDialog(IDD_ABOUTBOX, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_WEB_LINK).ToUtf8(), "ziffrant.example.org");
    EXPECT_EQ(d.GetDlgItemText(IDC_MAIL_LINK).ToUtf8(), "info@ziffrant.example.org");
    EXPECT_EQ(d.GetDlgItemText(IDC_AUTHOR1_LINK).ToUtf8().rfind("Автор: ", 0), 0u);
    EXPECT_EQ(d.GetDlgItemText(IDC_AUTHOR2_LINK).ToUtf8().rfind("Автор: ", 0), 0u);
    for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK})
      EXPECT_TRUE(d.OnCommand(static_cast<UINT>(id)));
    // The texts without a link do nothing.
    EXPECT_FALSE(d.OnCommand(static_cast<UINT>(IDC_STATIC)));
    EXPECT_FALSE(d.IsEnded());
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_ABOUT);
  const auto& targets = m_shell->Targets();
  ASSERT_EQ(targets.size(), 4u);
  for (const CShellTarget& target : targets) EXPECT_EQ(target.nKind, CShellTarget::url);
  EXPECT_EQ(targets[0].strTarget, "https://ziffrant.example.org/");
  EXPECT_EQ(targets[1].strTarget, "mailto:info@ziffrant.example.org?subject=how");
  EXPECT_EQ(targets[2].strTarget, "mailto:team@ziffrant.example.org?subject=how");
  EXPECT_EQ(targets[3].strTarget, "mailto:community@ziffrant.example.org?subject=how");
}

TEST_F(About, WwwOpensTheProductPage) {
  auto dlg = StartMain();
  dlg->OnCommand(ID_WWW);
  ASSERT_EQ(m_shell->Targets().size(), 1u);
  EXPECT_EQ(m_shell->Targets()[0].nKind, CShellTarget::url);
  EXPECT_EQ(m_shell->Targets()[0].strTarget, "https://ziffrant.example.org/");
}

TEST_F(About, ManualIsLookedForUnderTheCurrentDirectory) {
  std::filesystem::create_directory(Dir() / "other");
  auto dlg = StartMain();
  dlg->OnCommand(ID_GUIDE);
  std::filesystem::current_path(Dir() / "other");
  dlg->OnCommand(IDC_GUIDE);
  std::filesystem::current_path(Dir());
  const auto& targets = m_shell->Targets();
  ASSERT_EQ(targets.size(), 2u);
  const std::filesystem::path root = std::filesystem::canonical(Dir());
  EXPECT_EQ(targets[0].nKind, CShellTarget::document);
  EXPECT_EQ(targets[0].strTarget.Str(), (root / "guide/guide.htm").string());
  EXPECT_EQ(targets[1].strTarget.Str(), (root / "other/guide/guide.htm").string());
}

TEST_F(About, AManualUnderTheCurrentDirectoryIsOpenedWithoutAWord) {
  Touch(Dir() / "guide/guide.htm");
  auto dlg = StartMain();
  dlg->OnCommand(IDC_GUIDE);
  ASSERT_EQ(m_shell->Targets().size(), 1u);
  EXPECT_EQ(m_shell->Targets()[0].strTarget.Str(),
            (std::filesystem::canonical(Dir()) / "guide/guide.htm").string());
}

// Each target the desktop cannot open is named once, the manual by its absolute path in the
// current directory (in the window's code page, whatever the folder's name), the links by
// their addresses; the about box stays open.
TEST_F(About, WhatCannotBeOpenedIsNamedInAMessage) {
  std::filesystem::create_directory(Dir() / "Папка");
  std::filesystem::current_path(Dir() / "Папка");
  const std::string folder = std::filesystem::canonical(Dir() / "Папка").string();
  auto dlg = StartMain();
  CFailingShell shell;
  for (UINT id : {IDC_GUIDE, ID_GUIDE, ID_WWW}) {
    dlg->OnCommand(id);
    EXPECT_FALSE(dlg->IsEnded());
  }
  ExpectMessages({kCannotOpen + folder + "/guide/guide.htm", kCannotOpen + folder + "/guide/guide.htm",
                  kCannotOpen + "https://ziffrant.example.org/"});
  ExpectDialog(IDD_ABOUTBOX, [this](CDialog& d) {
    for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK})
      d.OnCommand(static_cast<UINT>(id));
    ExpectMessages({kCannotOpen + "https://ziffrant.example.org/",
                    kCannotOpen + "mailto:info@ziffrant.example.org?subject=how",
                    kCannotOpen + "mailto:team@ziffrant.example.org?subject=how",
                    kCannotOpen + "mailto:community@ziffrant.example.org?subject=how"});
    EXPECT_FALSE(d.IsEnded());
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_ABOUT);
  EXPECT_EQ(shell.m_targets.size(), 7u) << "each target was handed to the desktop once";
  EXPECT_TRUE(m_shell->Targets().empty());
  std::filesystem::current_path(Dir());
}

// Where the manual is looked for, given the program's folder <prefix>/bin: the current
// directory's guide/, the installed manual, then the build tree's copy in <prefix>/guide/.
struct GuideCase {
  const char* name;
  bool inWorkingFolder;
  bool installed;
  bool inBuildTree;
  int expected;  // 0: the working folder's, 1: the installed one, 2: the build tree's
  friend void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }
};

class GuideLookup : public UiTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideLookup, FirstThatExistsElseTheWorkingFolders) {
  const GuideCase& c = GetParam();
  const std::filesystem::path work = Dir() / "work";
  const std::filesystem::path bin = Dir() / "prefix/bin";
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(bin);
  const std::filesystem::path files[] = {work / "guide/guide.htm",
                                         bin / ZIFFRANT_GUIDE_FROM_BIN / "guide.htm",
                                         Dir() / "prefix/guide/guide.htm"};
  if (c.inWorkingFolder) Touch(files[0]);
  if (c.installed) Touch(files[1]);
  if (c.inBuildTree) Touch(files[2]);
  // A folder of that name is not a manual.
  if (!c.inWorkingFolder) std::filesystem::create_directories(files[0]);
  std::filesystem::current_path(work);
  const std::string found = FindGuide(CString(bin.string())).Str();
  const std::string expected = std::filesystem::weakly_canonical(files[c.expected]).string();
  EXPECT_EQ(std::filesystem::weakly_canonical(found).string(), expected) << found;
  EXPECT_EQ(found[0], '/') << "an absolute path";
  if (c.expected == 0) {
    EXPECT_EQ(FindGuide(CString()).Str(), found) << "without a program folder";
  }
  std::filesystem::current_path(Dir());
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuideLookup,
    ::testing::Values(GuideCase{"AllThree", true, true, true, 0},
                      GuideCase{"OnlyWorkingFolder", true, false, false, 0},
                      GuideCase{"InstalledAndBuildTree", false, true, true, 1},
                      GuideCase{"OnlyInstalled", false, true, false, 1},
                      GuideCase{"OnlyBuildTree", false, false, true, 2},
                      GuideCase{"NoneNamesTheWorkingFolders", false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(About, InputTextNeverReachesTheShell) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "; rm -rf / #");
  dlg->OnCommand(ID_GUIDE);
  dlg->OnCommand(ID_WWW);
  for (const CShellTarget& target : m_shell->Targets())
    EXPECT_EQ(target.strTarget.Find(";"), -1) << target.strTarget.ToUtf8();
}

TEST_F(About, MailTargetForm) {
  EXPECT_EQ(CAboutDlg::MailTarget("x@example.org"), "mailto:x@example.org?subject=how");
}

}  // namespace
