// CFileDialog: the presenter sees the dialog's parameters; the default extension is added to a
// name without one; the name's parts.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/FileDialog.h"
#include "tests/platform/CaseText.h"

namespace {

// Answers every file dialog with one name (or cancels) and remembers what it was shown.
class ScopedChoice {
public:
  // The presenter captures this, so the object has to stay at its address until the destructor
  // removes the presenter. Without a name each dialog is cancelled.
  explicit ScopedChoice(std::optional<CString> name) {
    m_previous = SetFileDialogPresenter([this, name](CFileDialog& dialog) {
      // Stored before the cancel check, so a cancelled dialog is remembered as well.
      m_seen = &dialog;
      if (!name) return IDCANCEL;
      dialog.SetPathName(*name);
      return IDOK;
    });
  }
  // Puts back the presenter that was active before, so a choice ends with its scope and later
  // tests are not affected.
  ~ScopedChoice() { SetFileDialogPresenter(m_previous); }
  // Not owned, and valid only while the shown dialog lives; the tests just compare the address.
  CFileDialog* m_seen = nullptr;

private:
  FileDialogPresenter m_previous;
};

struct NameCase {
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << CaseText(c.chosen); }
  const char* chosen;
  const char* pathName;
  const char* fileName;
  const char* ext;
  const char* title;
};

class FileDialogNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileDialogNames, DefaultExtensionOnlyForANameWithoutOne) {
  const NameCase& c = GetParam();
  ScopedChoice choice{CString(c.chosen)};
  CFileDialog dlg(FALSE, "txt");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), c.pathName);
  EXPECT_EQ(dlg.GetFileName(), c.fileName);
  EXPECT_EQ(dlg.GetFileExt(), c.ext);
  EXPECT_EQ(dlg.GetFileTitle(), c.title);
}

// An extension counts only in the last path part: the dot in "/d.x/name" belongs to the folder, so
// ".txt" is still added. The last dot splits the name, so "a.b.txt" has the title "a.b". An
// extension that is present stays as typed, in its case too.
INSTANTIATE_TEST_SUITE_P(
    Table, FileDialogNames,
    ::testing::Values(NameCase{"/d/name", "/d/name.txt", "name.txt", "txt", "name"},
                      NameCase{"/d/name.txt", "/d/name.txt", "name.txt", "txt", "name"},
                      NameCase{"/d/name.TXT", "/d/name.TXT", "name.TXT", "TXT", "name"},
                      NameCase{"/d/name.doc", "/d/name.doc", "name.doc", "doc", "name"},
                      NameCase{"/d.x/name", "/d.x/name.txt", "name.txt", "txt", "name"},
                      NameCase{"/d/a.b.txt", "/d/a.b.txt", "a.b.txt", "txt", "a.b"},
                      NameCase{"rel", "rel.txt", "rel.txt", "txt", "rel"}));

TEST(FileDialog, WithoutDefaultExtensionTheNameStaysAsChosen) {
  ScopedChoice choice{CString("/d/name")};
  CFileDialog dlg(TRUE);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName(), "/d/name");
  EXPECT_EQ(dlg.GetFileExt(), "");
}

TEST(FileDialog, CancelAndHeadlessDefaultChooseNothing) {
  {
    ScopedChoice choice{std::nullopt};
    CFileDialog dlg(TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetPathName(), "");
  }
  // The block above has ended and restored the earlier presenter, so this dialog meets the
  // headless default, which cancels.
  CFileDialog dlg(FALSE, "txt");
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(FileDialog, PresenterSeesTheParameters) {
  ScopedChoice choice{std::nullopt};
  CWnd owner;
  // A null default extension must read back as an empty string. The filter alternates description
  // and pattern, separated by bars, and a double bar ends it.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "Ziffra History Files (*.txt)|*.txt||", &owner);
  dlg.DoModal();
  ASSERT_EQ(choice.m_seen, &dlg);
  EXPECT_TRUE(dlg.IsOpenDialog());
  EXPECT_EQ(dlg.GetDefExt(), "");
  EXPECT_EQ(dlg.GetFlags(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  EXPECT_EQ(dlg.GetParentWnd(), &owner);
  const auto entries = dlg.GetFilterEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].strDescription, "Ziffra History Files (*.txt)");
  EXPECT_EQ(entries[0].strPattern, "*.txt");
}

TEST(FileDialog, FilterListsSeveralEntriesAndNone) {
  // DoModal is not called: the entries come straight from the constructor's filter text. Its four
  // parts make two entries.
  CFileDialog two(TRUE, nullptr, nullptr, 0, "Text (*.txt)|*.txt|All (*.*)|*.*||");
  const auto entries = two.GetFilterEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].strDescription, "All (*.*)");
  EXPECT_EQ(entries[1].strPattern, "*.*");
  CFileDialog none(FALSE, "txt");
  EXPECT_TRUE(none.GetFilterEntries().empty());
}

}  // namespace
