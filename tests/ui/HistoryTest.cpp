// The history: the dialog's view, edit and clear, and saving and opening history files.
#include "res/resource.h"
#include "tests/ui/UiFixture.h"

namespace {

using History = UiTest;

// The text is 12 characters long, since each \r\n counts as two: 5 for "2+3 =", 2, 1 for "5", 2
// and 2. The save tests rely on that count, because they expect the length byte 0x0C in front of
// it.
const char* const kEntry = "2+3 =\r\n5\r\n\r\n";

TEST_F(History, DialogShowsACopyAndOkTakesTheEdit) {
  auto dlg = StartMain();
  dlg->m_strHistory = kEntry;
  // The answer is registered before the command is sent, because OnCommand returns only after the
  // modal dialog has ended. The lambda therefore runs in the middle of the OnCommand call below.
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT), kEntry);
    Type(d, IDC_HISTORY_TEXT, "edited");
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(IDC_HISTORY);
  EXPECT_EQ(dlg->m_strHistory, "edited");
}

// The dialog opens ready to add to the history: a keystroke must not replace it. The caret is
// after the last character, nothing is selected, and OnInitDialog answers FALSE, so that the
// window does not give the focus to its first control with the whole text selected.
TEST_F(History, DialogOpensWithTheCaretAtTheEndAndNothingSelected) {
  // The second text covers the empty history, where the end is position 0. The third holds two
  // entries of 10 characters each, so the caret must be at 20, not at the end of the first entry.
  for (const char* text : {kEntry, "", "1 =\r\n1\r\n\r\n2 =\r\n2\r\n\r\n"}) {
    auto dlg = StartMain();
    dlg->m_strHistory = text;
    ExpectDialog(IDD_HISTORY, [text](CDialog& d) {
      auto* edit = dynamic_cast<CEdit*>(d.GetDlgItem(IDC_HISTORY_TEXT));
      ASSERT_NE(edit, nullptr);
      // Starting at -1 makes the test fail if GetSel leaves the variables alone, even for the
      // empty text, where 0 is expected.
      int start = -1;
      int end = -1;
      edit->GetSel(start, end);
      const int length = static_cast<int>(std::string(text).size());
      EXPECT_EQ(start, length) << text;
      EXPECT_EQ(end, length) << text;
      EXPECT_TRUE(edit->HasFocus());
      // OnInitDialog is called a second time here just to see its return value. This comes after
      // the caret and focus checks, so that they see the state the real opening left.
      EXPECT_FALSE(d.OnInitDialog()) << "the dialog sets the focus itself";
      d.OnCommand(IDCANCEL);
    });
    dlg->OnCommand(IDC_HISTORY);
  }
}

// What the user does in the history dialog, and what the history is afterwards.
struct DialogCase {
  const char* name;
  // When both flags are set, the edit is made first and then cleared.
  bool edit;
  bool clear;
  // The button that closes the dialog, IDOK or IDCANCEL.
  UINT end;
  const char* expected;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class HistoryDialog : public UiTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(HistoryDialog, OnlyOkChangesTheHistory) {
  const DialogCase& c = GetParam();
  auto dlg = StartMain();
  dlg->m_strHistory = kEntry;
  ExpectDialog(IDD_HISTORY, [&c](CDialog& d) {
    if (c.edit) Type(d, IDC_HISTORY_TEXT, "edited");
    if (c.clear) {
      d.OnCommand(IDC_CLEAR_ALL);
      // Clearing empties only the dialog's own text. The history itself changes when OK is
      // pressed, which is why ClearCancel still expects kEntry.
      EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT), "");
      EXPECT_FALSE(d.IsEnded()) << "clearing keeps the dialog open";
    }
    d.OnCommand(c.end);
  });
  dlg->OnCommand(ID_VIEW_HISTORY);
  EXPECT_EQ(dlg->m_strHistory, c.expected);
}

// In EditClearOk the text goes from kEntry to "edited" to "", and OK stores the empty text.
// NothingOk checks that a trip through the edit control alone does not alter the line ends. The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryDialog,
    ::testing::Values(DialogCase{"EditCancel", true, false, IDCANCEL, kEntry},
                      DialogCase{"ClearCancel", false, true, IDCANCEL, kEntry},
                      DialogCase{"ClearOk", false, true, IDOK, ""},
                      DialogCase{"EditClearOk", true, true, IDOK, ""},
                      DialogCase{"NothingOk", false, false, IDOK, kEntry}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(History, SaveDialogParameters) {
  auto dlg = StartMain();
  // std::nullopt answers the file dialog with Cancel; a string would be the chosen file name.
  ExpectFileDialog(std::nullopt);
  dlg->OnCommand(ID_SAVE_HISTORY);
  ASSERT_EQ(m_fileDialogs.size(), 1u);
  const CFileDialogSeen& seen = m_fileDialogs[0];
  EXPECT_FALSE(seen.bOpen);
  EXPECT_EQ(seen.strDefExt, "txt");
  EXPECT_EQ(seen.nFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  // Saving passes neither a filter nor a parent window, while opening passes both.
  EXPECT_EQ(seen.strFilter, "");
  EXPECT_EQ(seen.pParent, nullptr);
  EXPECT_EQ(CountEntries(Dir()), 0) << "cancel writes nothing";
}

struct SaveCase {
  const char* chosen;
  const char* written;  // nullptr: refused with "This file is not .txt !"
  friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.chosen; }
};

class HistorySave : public UiTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(HistorySave, ExtensionRule) {
  auto dlg = StartMain();
  dlg->m_strHistory = kEntry;
  ExpectFileDialog(GetParam().chosen);
  dlg->OnCommand(ID_SAVE_HISTORY);
  if (GetParam().written) {
    // The file is not plain text: one byte with the length, 12, comes before the characters.
    EXPECT_EQ(ReadBytes(Dir() / GetParam().written), std::string("\x0C") + kEntry);
    EXPECT_EQ(CountEntries(Dir()), 1);
  } else {
    ExpectMessages({"This file is not .txt !"});
    EXPECT_EQ(CountEntries(Dir()), 0) << "nothing is written";
  }
  EXPECT_EQ(dlg->m_strHistory, kEntry);
}

// A bare name gets .txt added. Otherwise the last extension decides, and it must be in lower case:
// a.b.txt passes, name.TXT and name.txt.bak do not. The cases are numbered, not named, because
// test names may not contain dots.
INSTANTIATE_TEST_SUITE_P(Table, HistorySave,
                         ::testing::Values(SaveCase{"name", "name.txt"},
                                           SaveCase{"name.txt", "name.txt"},
                                           SaveCase{"a.b.txt", "a.b.txt"},
                                           SaveCase{"name.TXT", nullptr},
                                           SaveCase{"name.Txt", nullptr},
                                           SaveCase{"name.doc", nullptr},
                                           SaveCase{"name.txt.bak", nullptr}));

struct LayoutCase {
  int length;
  // A std::string and not a char pointer, because prefixes may contain zero bytes.
  std::string prefix;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.length << " characters"; }
};

class HistoryLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// The first dialog lives in its own block and is gone before the second one starts, so the text
// that is read back can come only from the file.
TEST_P(HistoryLayout, SavedAsOneArchiveStringAndOpenedBack) {
  const std::string text = Digits(GetParam().length);
  {
    auto dlg = StartMain();
    dlg->m_strHistory = CString(text);
    ExpectFileDialog("h.txt");
    dlg->OnCommand(ID_SAVE_HISTORY);
  }
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "h.txt"), GetParam().prefix + text);
  auto dlg = StartMain();
  // The old text shows that opening replaces the history. Without it the case of length 0 would
  // pass even if nothing were loaded.
  dlg->m_strHistory = "old";
  ExpectFileDialog("h.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  // A plain comparison keeps up to 70000 characters out of the failure message.
  EXPECT_TRUE(dlg->m_strHistory.Str() == text);
}

// The prefix grows with the length. Up to 254 it is one byte. 1000 is 0x03E8, written as FF and
// then E8 03, low byte first. 70000 is 0x00011170, too large for 16 bits, so FF and FF FF come
// before 70 11 01 00. That literal needs its explicit size of 7, or its final zero byte would be
// lost.
INSTANTIATE_TEST_SUITE_P(Table, HistoryLayout,
                         ::testing::Values(LayoutCase{0, std::string(1, '\0')},
                                           LayoutCase{254, "\xFE"},
                                           LayoutCase{1000, "\xFF\xE8\x03"},
                                           LayoutCase{70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)}));

TEST_F(History, SavingReplacesAnExistingFileCompletely) {
  // The old file is far longer than the new content, so any part of it left behind would break the
  // exact comparison below.
  WriteBytes(Dir() / "h.txt", std::string(5000, 'x'));
  auto dlg = StartMain();
  dlg->m_strHistory = "1";
  ExpectFileDialog("h.txt");
  dlg->OnCommand(ID_SAVE_HISTORY);
  // The literal is split because "\x011" would be read as one escape.
  EXPECT_EQ(ReadBytes(Dir() / "h.txt"), "\x01" "1");
  EXPECT_EQ(CountEntries(Dir()), 1) << "no temporary file is left";
}

TEST_F(History, SaveIntoAMissingFolderReportsAndKeepsTheHistory) {
  auto dlg = StartMain();
  dlg->m_strHistory = kEntry;
  ExpectFileDialog("missing/h.txt");
  dlg->OnCommand(ID_SAVE_HISTORY);
  ExpectMessages({(Dir() / "missing/h.txt").string() + " was not found."}, MB_ICONSTOP);
  EXPECT_EQ(dlg->m_strHistory, kEntry);
}

TEST_F(History, OpenDialogParameters) {
  auto dlg = StartMain();
  ExpectFileDialog(std::nullopt);
  dlg->m_strHistory = kEntry;
  dlg->OnCommand(ID_OPEN_HISTORY);
  ASSERT_EQ(m_fileDialogs.size(), 1u);
  const CFileDialogSeen& seen = m_fileDialogs[0];
  EXPECT_TRUE(seen.bOpen);
  EXPECT_EQ(seen.strDefExt, "");
  EXPECT_EQ(seen.nFlags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  EXPECT_EQ(seen.strFilter, "Ziffra History Files (*.txt)|*.txt||");
  EXPECT_EQ(seen.pParent, dlg.get()) << "owned by the main window";
  EXPECT_EQ(dlg->m_strHistory, kEntry) << "cancel changes nothing";
}

TEST_F(History, OpenMakesNoExtensionTestAndShowsNothing) {
  // The length byte 3 takes "abc" and leaves the rest unread. The literal is split since a, b and
  // c are hex digits and would join the escape.
  WriteBytes(Dir() / "notes.dat", "\x03" "abc" "surplus is ignored");
  auto dlg = StartMain();
  ExpectFileDialog("notes.dat");
  dlg->OnCommand(ID_OPEN_HISTORY);
  EXPECT_EQ(dlg->m_strHistory, "abc");
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "");
}

TEST_F(History, PlainTextFileReadsItsFirstByteAsTheLength) {
  // "12" starts with 0x31: 49 characters from the second byte on.
  const std::string text = "12" + Digits(60);
  WriteBytes(Dir() / "plain.txt", text);
  auto dlg = StartMain();
  ExpectFileDialog("plain.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  // The file has 62 bytes. The first, '1', is used up as the length; the history gets the '2' and
  // 48 digits, and 12 bytes stay unread.
  EXPECT_EQ(dlg->m_strHistory.Str(), text.substr(1, 49));
}

// A file that fails to load leaves the history exactly as it was.
struct BadFileCase {
  const char* name;
  std::string bytes;  // written to bad.txt; "" with create=false: no file at all
  bool create;
  friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class HistoryOpenFailure : public UiTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(HistoryOpenFailure, ReportsWithTheStopIconAndKeepsTheHistory) {
  // Without this step the chosen file does not exist, which gives a different message from a file
  // that ends too early.
  if (GetParam().create) WriteBytes(Dir() / "bad.txt", GetParam().bytes);
  auto dlg = StartMain();
  dlg->m_strHistory = kEntry;
  ExpectFileDialog("bad.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  if (GetParam().create)
    ExpectMessages({"An attempt was made to access an unnamed file past its end."}, MB_ICONSTOP);
  else
    ExpectMessages({(Dir() / "bad.txt").string() + " was not found."}, MB_ICONSTOP);
  EXPECT_EQ(dlg->m_strHistory, kEntry);
}

// Each existing file ends before its text does. Empty lacks even the length byte. ShortText
// promises 49 characters and has one. ShortPrefix stops after one of the two bytes that must
// follow FF. FourGigabytes uses the largest 32-bit length with only 13 bytes behind it, so the
// load must end in the same message.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryOpenFailure,
    ::testing::Values(BadFileCase{"Missing", "", false}, BadFileCase{"Empty", "", true},
                      BadFileCase{"ShortText", "12", true},
                      BadFileCase{"ShortPrefix", "\xFF\xE8", true},
                      BadFileCase{"FourGigabytes", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(13, 'x'), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
