// The history kept across runs in history.txt beside config.ini: written by every way of
// closing the window, read back at the next start; a damaged file is reported once, by its
// name and the name it was kept aside under, and never overwritten.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/ui/UiFixture.h"

namespace {

namespace fs = std::filesystem;

// The history of «2+3» and «7*6», and the file that holds it: one archive string.
const std::string kTwoEntries = "2+3 =\r\n5\r\n\r\n7*6 =\r\n42\r\n\r\n";
const std::string kTwoEntriesFile = "\x19" + kTwoEntries;

using HistoryKept = UiTest;

// The names in the working directory that begin with prefix.
std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct CloseCase {
  const char* name;
  void (*close)(CZiffrantDlg&);
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class HistoryKeptClose : public UiTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HistoryKeptClose, EveryWayOfClosingKeepsTheHistoryForTheNextStart) {
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "2+3");
    dlg->OnCommand(IDC_CALCULATE);
    Type(*dlg, IDC_INPUT, "7*6");
    dlg->OnCommand(IDC_CALCULATE);
    GetParam().close(*dlg);
    EXPECT_TRUE(dlg->IsEnded());
    // Written while the window is still there, not only by the destructor.
    EXPECT_EQ(ReadBytes(Dir() / "history.txt"), kTwoEntriesFile);
  }
  EXPECT_EQ(ReadBytes(Dir() / "history.txt"), kTwoEntriesFile);
  EXPECT_EQ(CountEntries(Dir()), 2) << "config.ini and history.txt, no temporary file";
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_strHistory.Str(), kTwoEntries);
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT).Str(), kTwoEntries);
    d.OnCommand(IDCANCEL);
  });
  dlg->OnCommand(IDC_HISTORY);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HistoryKeptClose,
    ::testing::Values(CloseCase{"ExitButton", [](CZiffrantDlg& d) { d.OnCommand(IDC_EXIT); }},
                      CloseCase{"ExitMenu", [](CZiffrantDlg& d) { d.OnCommand(ID_MENU_EXIT); }},
                      CloseCase{"Escape", [](CZiffrantDlg& d) { d.OnCommand(IDCANCEL); }},
                      CloseCase{"CloseBox", [](CZiffrantDlg& d) { d.SendMessage(WM_CLOSE); }},
                      CloseCase{"SystemMenuClose", [](CZiffrantDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryKept, EditsAndClearingInTheHistoryDialogAreKept) {
  WriteBytes(Dir() / "history.txt", kTwoEntriesFile);
  {
    auto dlg = StartMain();
    ExpectDialog(IDD_HISTORY, [](CDialog& d) {
      d.OnCommand(IDC_CLEAR_ALL);
      d.OnCommand(IDOK);
    });
    dlg->OnCommand(IDC_HISTORY);
    dlg->OnCommand(IDCANCEL);
  }
  EXPECT_EQ(ReadBytes(Dir() / "history.txt"), std::string(1, '\0')) << "the cleared history is kept as such";
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_strHistory, "");
}

// The history cleared in the dialog after history.txt went away (deleted by the user): there is
// nothing to keep, and no empty file is made in its place.
TEST_F(HistoryKept, AHistoryClearedAfterItsFileWentCreatesNoFile) {
  WriteBytes(Dir() / "history.txt", kTwoEntriesFile);
  auto dlg = StartMain();
  std::filesystem::remove(Dir() / "history.txt");
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    d.OnCommand(IDC_CLEAR_ALL);
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(IDC_HISTORY);
  dlg->OnCommand(IDCANCEL);
  EXPECT_FALSE(std::filesystem::exists(Dir() / "history.txt"));
}

TEST_F(HistoryKept, AnEmptyHistoryCreatesNoFile) {
  {
    auto dlg = StartMain();
    dlg->OnCommand(IDC_EXIT);
  }
  EXPECT_FALSE(fs::exists(Dir() / "history.txt"));
}

TEST_F(HistoryKept, DialogThatNeverLoadedTheSettingsNeverWritesIt) {
  {
    CZiffrantDlg dlg;
    dlg.m_strHistory = "1+1 =\r\n2\r\n\r\n";
  }
  EXPECT_FALSE(fs::exists(Dir() / "history.txt"));
  WriteBytes(Dir() / "history.txt", "keep");
  {
    CZiffrantDlg dlg;
    dlg.m_strHistory = "1+1 =\r\n2\r\n\r\n";
    dlg.OnCommand(IDCANCEL);
  }
  EXPECT_EQ(ReadBytes(Dir() / "history.txt"), "keep");
}

// Damaged history files: the loader's message once, an empty history, the start-up completed,
// the file kept aside byte for byte. Two damaged starts in a row keep both files apart.
struct DamagedCase {
  const char* name;
  std::string bytes;
  friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class HistoryKeptDamaged : public UiTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(HistoryKeptDamaged, ReportedOnceAndKeptAside) {
  const std::string damaged = GetParam().bytes;
  // Announces more than the file holds as well.
  const std::string second = "\x7F" + damaged;
  const std::string folder = fs::canonical(Dir()).string() + "/";
  for (const std::string& bytes : {damaged, second}) {
    const std::vector<std::string> asideBefore = NamesStartingWith(Dir(), "history.txt.damaged-");
    WriteBytes(Dir() / "history.txt", bytes);
    auto dlg = StartMain();
    std::vector<std::string> asideNow = NamesStartingWith(Dir(), "history.txt.damaged-");
    ASSERT_EQ(asideNow.size(), asideBefore.size() + 1);
    const std::string aside = *std::find_if(asideNow.begin(), asideNow.end(), [&](const std::string& n) {
      return std::find(asideBefore.begin(), asideBefore.end(), n) == asideBefore.end();
    });
    // The message names the file and where it went, in Russian; not the settings file's text.
    ExpectMessages({"Файл истории " + folder + "history.txt не удалось прочитать: он повреждён или недоступен. " +
                    "Он сохранён под именем " + folder + aside + ", а история начата заново."},
                   MB_ICONSTOP);
    EXPECT_EQ(dlg->m_strHistory, "");
    int lower = -1;
    int upper = -1;
    dlg->m_ctlProgress.GetRange(lower, upper);
    EXPECT_EQ(upper, 100) << "the start-up went on";
    EXPECT_FALSE(fs::exists(Dir() / "history.txt")) << "the damaged file stays where it was";
    Type(*dlg, IDC_INPUT, "2+3");
    dlg->OnCommand(IDC_CALCULATE);
    dlg->OnCommand(IDCANCEL);
    EXPECT_EQ(m_messages->Total(), 0);
    EXPECT_EQ(ReadBytes(Dir() / "history.txt"), "\x0C" "2+3 =\r\n5\r\n\r\n");
  }
  const std::vector<std::string> aside = NamesStartingWith(Dir(), "history.txt.damaged-");
  ASSERT_EQ(aside.size(), 2u) << "each damaged file is kept, neither over the other";
  std::vector<std::string> kept = {ReadBytes(Dir() / aside[0]), ReadBytes(Dir() / aside[1])};
  std::vector<std::string> written = {damaged, second};
  std::sort(kept.begin(), kept.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(kept, written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryKeptDamaged,
    ::testing::Values(DamagedCase{"EmptyFile", ""}, DamagedCase{"OneCharacterShort", "\x05" "abcd"},
                      DamagedCase{"PrefixCut", "\xFF\xFF"},
                      DamagedCase{"FourGigabytesAnnounced", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7) + "12345"}),
    [](const auto& info) { return std::string(info.param.name); });


// The kept history as the windows of one folder share it. The file's expected bytes come from
// the test's own encoder of the archive string.
std::string Archived(const std::string& text) {
  const size_t n = text.size();
  std::string prefix;
  if (n < 0xFF) {
    prefix = std::string(1, static_cast<char>(n));
  } else if (n < 0xFFFE) {
    prefix = {'\xFF', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  } else {
    prefix = "\xFF\xFF\xFF";
    for (int shift = 0; shift < 32; shift += 8) prefix += static_cast<char>((n >> shift) & 0xFF);
  }
  return prefix + text;
}

// The file's identity and modification time: a file written in place keeps its inode, a file
// not written at all keeps its time too.
struct CFileStamp {
  ino_t inode = 0;
  long long nanoseconds = 0;
  static CFileStamp Of(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  }
};

// A history of n characters made of whole entries' worth of text.
std::string OldHistory(size_t n) {
  std::string text;
  while (text.size() < n) text += "1+1 =\r\n2\r\n\r\n";
  text.resize(n);
  return text;
}

const std::string kEntry23 = "2+3 =\r\n5\r\n\r\n";
const std::string kEntry76 = "7*6 =\r\n42\r\n\r\n";

void Calculate(CZiffrantDlg& dlg, const std::string& expression) {
  dlg.m_ctlInput.SetWindowText(CString(expression));
  dlg.OnCommand(IDC_CALCULATE);
}

TEST_F(HistoryKept, AnEntryGoesOnTheDiskAtOnceWithoutRewritingTheFile) {
  const std::string old = OldHistory(70000);
  WriteBytes(Dir() / "history.txt", Archived(old));
  const CFileStamp before = CFileStamp::Of(Dir() / "history.txt");
  auto dlg = StartMain();
  Calculate(*dlg, "2+3");
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(old + kEntry23));
  EXPECT_EQ(CFileStamp::Of(Dir() / "history.txt").inode, before.inode) << "written in place, not replaced";
  const CFileStamp afterCalculation = CFileStamp::Of(Dir() / "history.txt");
  dlg->OnCommand(IDCANCEL);
  dlg.reset();
  const CFileStamp afterClose = CFileStamp::Of(Dir() / "history.txt");
  EXPECT_EQ(afterClose.nanoseconds, afterCalculation.nanoseconds) << "closing wrote the unchanged history again";
  EXPECT_EQ(CountEntries(Dir()), 2) << "config.ini and history.txt, no temporary file";
}

TEST_F(HistoryKept, AWindowThatChangedNothingWritesNothing) {
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries));
  {
    auto dlg = StartMain();
    dlg->OnCommand(IDC_EXIT);
  }
  const CFileStamp history = CFileStamp::Of(Dir() / "history.txt");
  const CFileStamp settings = CFileStamp::Of(Dir() / "config.ini");
  for (const UINT close : {UINT{IDC_EXIT}, UINT{IDCANCEL}}) {
    auto dlg = StartMain();
    dlg->OnCommand(close);
  }
  EXPECT_EQ(CFileStamp::Of(Dir() / "history.txt").nanoseconds, history.nanoseconds);
  EXPECT_EQ(CFileStamp::Of(Dir() / "config.ini").nanoseconds, settings.nanoseconds);
  EXPECT_EQ(CFileStamp::Of(Dir() / "config.ini").inode, settings.inode);
}

// Lengths where an entry makes the length prefix grow (one byte to three, three to seven),
// and lengths around them where it does not: the file is the archive string either way.
class HistoryKeptPrefix : public UiTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(HistoryKeptPrefix, AddingKeepsTheFileOneArchiveString) {
  const std::string old = OldHistory(GetParam());
  WriteBytes(Dir() / "history.txt", Archived(old));
  auto dlg = StartMain();
  Calculate(*dlg, "2+3");
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(old + kEntry23));
  const CFileStamp grown = CFileStamp::Of(Dir() / "history.txt");
  Calculate(*dlg, "7*6");
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(old + kEntry23 + kEntry76));
  const size_t length = old.size() + kEntry23.size();
  // Unless the second entry crosses a limit itself, it is written in place.
  if (length + kEntry76.size() < 0xFF || (length >= 0xFF && length + kEntry76.size() < 0xFFFE) || length >= 0xFFFE) {
    EXPECT_EQ(CFileStamp::Of(Dir() / "history.txt").inode, grown.inode);
  }
  ExpectMessages({});
}

INSTANTIATE_TEST_SUITE_P(Lengths, HistoryKeptPrefix,
                         ::testing::Values(0, 1, 242, 243, 254, 0xFFFD - 12, 0xFFFD - 11, 0xFFFD, 0xFFFE, 100000));

TEST_F(HistoryKept, TheSurplusOfAnInterruptedAdditionIsOverwritten) {
  // An addition killed after its characters, before its length: the old history and a surplus.
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries) + "9*9 =\r\n8");
  auto dlg = StartMain();
  ExpectMessages({});
  EXPECT_EQ(dlg->m_strHistory.Str(), kTwoEntries);
  Calculate(*dlg, "2+3");
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kTwoEntries + kEntry23));
}

TEST_F(HistoryKept, SixteenBitHistoryIsWrittenAgainInEightBitsWhenAdded) {
  // «Итог» in 16-bit characters.
  WriteBytes(Dir() / "history.txt", std::string("\xFF\xFE\xFF\x04\x18\x04\x42\x04\x3E\x04\x33\x04", 12));
  auto dlg = StartMain();
  Calculate(*dlg, "2+3");
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived("\xC8\xF2\xEE\xE3" + kEntry23));
}

// The two windows of the user's report: A started, then B; B calculates and closes, A closes
// having done nothing. B's entry and input stay; A writes neither file.
TEST_F(HistoryKept, TheWindowThatDidNothingDoesNotUndoTheOther) {
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries));
  auto a = StartMain();
  auto b = StartMain();
  Calculate(*b, "222+2");
  b->OnCommand(IDCANCEL);
  b.reset();
  const std::string settings = ReadBytes(Dir() / "config.ini");
  a->OnCommand(IDCANCEL);
  a.reset();
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kTwoEntries + "222+2 =\r\n224\r\n\r\n"));
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), settings);
  auto next = StartMain();
  EXPECT_EQ(Shown(*next, IDC_INPUT), "224");
}

TEST_F(HistoryKept, EachWindowAddsItsEntriesAndTakesInTheOthers) {
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries));
  auto a = StartMain();
  auto b = StartMain();
  Calculate(*a, "2+3");
  Calculate(*b, "7*6");
  Calculate(*a, "1+1");
  const std::string merged = kTwoEntries + kEntry23 + kEntry76 + "1+1 =\r\n2\r\n\r\n";
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(merged));
  EXPECT_EQ(a->m_strHistory.Str(), merged) << "A shows the merged history";
  EXPECT_EQ(b->m_strHistory.Str(), kTwoEntries + kEntry23 + kEntry76);
  ExpectDialog(IDD_HISTORY, [&](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT).Str(), merged);
    d.OnCommand(IDCANCEL);
  });
  a->OnCommand(IDC_HISTORY);
}

TEST_F(HistoryKept, ClearingKeepsWhatAnotherWindowAddedSince) {
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries));
  auto a = StartMain();
  auto b = StartMain();
  Calculate(*b, "7*6");
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    d.OnCommand(IDC_CLEAR_ALL);
    d.OnCommand(IDOK);
  });
  a->OnCommand(IDC_HISTORY);
  a->OnCommand(IDCANCEL);
  // A's clearing, and B's entry made after A last saw the file.
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kEntry76));
  b->OnCommand(IDCANCEL);
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kEntry76));
}

TEST_F(HistoryKept, AHistoryOpenedToLookAtLeavesTheKeptOneAsItWas) {
  WriteBytes(Dir() / "history.txt", Archived(kTwoEntries));
  const std::string looked = "9-1 =\r\n8\r\n\r\n";
  WriteBytes(Dir() / "old.txt", Archived(looked));
  {
    auto dlg = StartMain();
    ExpectFileDialog("old.txt");
    dlg->OnCommand(ID_OPEN_HISTORY);
    EXPECT_EQ(dlg->m_strHistory.Str(), looked) << "the session shows the opened history";
    dlg->OnCommand(IDCANCEL);
    EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kTwoEntries));
  }
  {
    auto dlg = StartMain();
    ExpectFileDialog("old.txt");
    dlg->OnCommand(ID_OPEN_HISTORY);
    Calculate(*dlg, "2+3");
    EXPECT_EQ(dlg->m_strHistory.Str(), looked + kEntry23);
    // Edits of the opened history stay in the window.
    ExpectDialog(IDD_HISTORY, [](CDialog& d) {
      d.OnCommand(IDC_CLEAR_ALL);
      d.OnCommand(IDOK);
    });
    dlg->OnCommand(IDC_HISTORY);
    Calculate(*dlg, "7*6");
    dlg->OnCommand(IDCANCEL);
  }
  // The kept history with the window's new entries, without the opened file.
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kTwoEntries + kEntry23 + kEntry76));
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "old.txt"), Archived(looked));
  ExpectMessages({});
}

// A signal, the session manager or the display gone: what the close box saves (the input as
// the box shows it, the history), once; nothing after it, not even the destructor's save.
TEST_F(HistoryKept, TheSessionsEndSavesLikeTheCloseBoxOnce) {
  auto dlg = StartMain();
  Calculate(*dlg, "2+3");
  dlg->m_ctlInput.SetWindowText(CString("typed"));
  EXPECT_TRUE(dlg->SaveAtSessionEnd());
  const std::string settings = ReadBytes(Dir() / "config.ini");
  {
    auto next = StartMain();
    next->m_bSettingsLoaded = false;
    EXPECT_EQ(Shown(*next, IDC_INPUT), "typed");
    EXPECT_EQ(next->m_strHistory.Str(), kEntry23);
  }
  dlg->m_ctlInput.SetWindowText(CString("later"));
  Calculate(*dlg, "7*6");
  EXPECT_FALSE(dlg->SaveAtSessionEnd());
  dlg.reset();
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), settings);
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "history.txt"), Archived(kEntry23));
  ExpectMessages({});
}

}  // namespace
