// The history kept across runs in history.txt beside config.ini: written by every way of
// closing the window, read back at the next start; a damaged file is reported once, by its
// name and the name it was kept aside under, and never overwritten.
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

}  // namespace
