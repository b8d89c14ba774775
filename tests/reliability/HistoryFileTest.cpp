// Damaged and huge history files: a file that ends before its prefix's length, the prefixes
// 0xFFFF and 0xFFFFFFFF in a short file, the 16-bit form with an odd byte count, and a history
// of 100 MB. A file that fails to load shows the platform's message once and leaves the
// history in memory exactly as it was; a good one replaces it; nothing on disk changes.
#include <string>

#include "res/resource.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace Reliability {
namespace {

struct HistoryCase {
  const char* name;
  std::string bytes;
  bool loads;
  std::string history;  // what the history is after a successful load
  friend void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }
};

class HostileHistoryFile : public ReliabilityTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HostileHistoryFile, FailsWithTheMessageOrLoadsAsTheFormatSays) {
  const HistoryCase& c = GetParam();
  WriteBytes("damaged.txt", c.bytes);
  auto dlg = StartMain();
  ExpectNoMessage();
  dlg->m_strHistory = kHistoryBefore;
  PickFile("damaged.txt");
  {
    CAllocationWatch watch;
    dlg->OnCommand(ID_OPEN_HISTORY);
    EXPECT_LT(watch.Largest(), 64u * 1024 + c.bytes.size()) << "nothing near an announced length is allocated";
  }
  if (c.loads) {
    ExpectNoMessage();
    EXPECT_EQ(dlg->m_strHistory.Str(), c.history);
  } else {
    ExpectStopMessage(kPastEnd);
    EXPECT_EQ(dlg->m_strHistory, kHistoryBefore) << "a failed load changed the history";
  }
  EXPECT_EQ(ReadBytes("damaged.txt"), c.bytes);
  dlg->m_bSettingsLoaded = false;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileHistoryFile,
    ::testing::Values(
        HistoryCase{"EmptyFile", "", false, ""},
        HistoryCase{"OneCharacterShort", B("\x05" "abcd"), false, ""},
        HistoryCase{"WordFFFFThenFileEnds", B("\xFF\xFF\xFF"), false, ""},
        HistoryCase{"WordFFFFThenThreeBytesOfTheLength", B("\xFF\xFF\xFF\x01\x02\x03"), false, ""},
        HistoryCase{"LengthFFFFFFFFInTwentyBytes", B("\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "1111111111111"), false, ""},
        HistoryCase{"WideOddByteCount", B("\xFF\xFE\xFF\x03" "a\0b\0c"), false, ""},
        HistoryCase{"WideLengthFFFFFFFF", B("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "22222222222"), false, ""},
        HistoryCase{"WideMarkOnly", B("\xFF\xFE\xFF"), false, ""},
        // Loads: the surplus after the string is ignored, also an odd byte left over in the
        // 16-bit form; a plain text file's first byte is taken as its length.
        HistoryCase{"WideOddSurplusIgnored", B("\xFF\xFE\xFF\x02" "a\0b\0" "c"), true, "ab"},
        HistoryCase{"PlainTextFile", B("\x03" "12 plain text"), true, "12 "},
        HistoryCase{"EmptyHistory", B("\0"), true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

using HugeHistory = ReliabilityTest;

// 100 MB of history: loads, saves back byte for byte, and the same file one byte short fails
// without touching the loaded history or allocating its announced length.
TEST_F(HugeHistory, HundredMegabytesLoadSaveAndTruncated) {
  constexpr size_t kSize = 100u * 1000 * 1000;
  std::string text;
  text.reserve(kSize);
  const std::string block = "123456789*987654321 =\r\n121932631112635269\r\n\r\n";
  while (text.size() + block.size() <= kSize) text += block;
  text.append(kSize - text.size(), '7');
  const std::string file = ArchiveString(text);
  ASSERT_EQ(file.substr(0, 7), "\xFF\xFF\xFF" + Le32(static_cast<unsigned>(kSize)));
  WriteBytes("huge.txt", file);

  auto dlg = StartMain();
  PickFile("huge.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  ExpectNoMessage();
  ASSERT_EQ(dlg->m_strHistory.GetLength(), static_cast<int>(kSize));
  EXPECT_TRUE(dlg->m_strHistory.Str() == text) << "the loaded history differs from the file";

  PickFile("saved.txt");
  dlg->OnCommand(ID_SAVE_HISTORY);
  ExpectNoMessage();
  EXPECT_TRUE(ReadBytes("saved.txt") == file) << "the saved file differs from the loaded one";

  WriteBytes("short.txt", file.substr(0, file.size() - 1));
  dlg->m_strHistory = kHistoryBefore;
  PickFile("short.txt");
  {
    CAllocationWatch watch;
    dlg->OnCommand(ID_OPEN_HISTORY);
    EXPECT_LT(watch.Largest(), 64u * 1024) << "the announced 100 MB were allocated for a short file";
  }
  ExpectStopMessage(kPastEnd);
  EXPECT_EQ(dlg->m_strHistory, kHistoryBefore);
  dlg->m_bSettingsLoaded = false;
  ExpectEntries(Dir(), {"huge.txt", "saved.txt", "short.txt"});
}

}  // namespace
}  // namespace Reliability
