// The about box and the Help menu: only fixed targets are opened, the manual relative to the
// current directory.
#include "res/Templates.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"
#include "ui/AboutDlg.h"

namespace {

using About = UiTest;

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
