// Damaged settings files at start-up: a real file cut at every byte offset, length prefixes
// that announce more than the file holds (0xFFFF, then 0xFFFFFFFF, in a short file; the 16-bit
// form with an odd byte count). Each start shows the past-end message once with the stop
// icon, keeps the fields read before the cut and the defaults after it, finishes the start-up,
// allocates nothing near the announced length, and leaves the file on disk as it was.
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "res/resource.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "ui/SettingsFile.h"

namespace Reliability {
namespace {

using DamagedSettings = ReliabilityTest;

// A settings file as the program writes it, with every field holding something of its own
// and the input in the three-byte prefix form.
std::string RealSettingsFile(CSettingsFields& fields) {
  fields.Word("m_nVisibleDigits") = 37;
  fields.Word("m_nRounding") = 11;
  std::string& input = fields.Text("m_strInput");
  input = std::string(300, '7');
  input.replace(0, 6, "2+3*4-");
  fields.Word("m_nReserved1") = 1;
  fields.Word("m_nReserved2") = 0x01020304;
  fields.Word("m_nReserved3") = 0xFFFFFFFF;
  fields.Text("m_strBuffers[1]") = "123";
  fields.Text("m_strBuffers[2]") = CString::FromUtf8("Буфер 2").Str();
  fields.Text("m_strBuffers[3]") = std::string(254, '9');

  // Written by the program itself, not by the test's encoder.
  {
    auto dlg = std::make_unique<CZiffrantDlg>();
    dlg->BeginModal();
    dlg->OnInitDialog();
    for (size_t i = 0; i < kSettingsFieldCount; ++i) {
      if (kSettingsFields[i].kind == CSettingsKind::Word)
        kSettingsFields[i].word(*dlg) = fields.words[i];
      else
        kSettingsFields[i].text(*dlg) = CString(fields.texts[i]);
    }
    dlg->GetDlgItem(IDC_INPUT)->UserSetText(CString(input));
    dlg->OnCommand(IDC_EXIT);
  }
  return ReadBytes("config.ini");
}

TEST_F(DamagedSettings, RealFileCutAtEveryByteOffset) {
  CSettingsFields fields;
  const std::string whole = RealSettingsFile(fields);
  ASSERT_EQ(whole, SettingsFile(fields)) << "the program's own file is the reference";
  const std::vector<size_t> ends = FieldEnds(fields);
  ExpectNoMessage();

  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("file cut after " + std::to_string(cut) + " of " + std::to_string(whole.size()) + " bytes");
    const std::string damaged = whole.substr(0, cut);
    WriteBytes("config.ini", damaged);
    size_t complete = 0;
    while (complete < ends.size() && ends[complete] <= cut) ++complete;
    {
      CAllocationWatch watch;
      auto dlg = StartMain();
      EXPECT_LT(watch.Largest(), 64u * 1024) << "nothing near an announced length is allocated";
      ExpectStopMessage(kPastEnd);
      EXPECT_EQ(FieldsOf(*dlg), FirstFields(fields, complete));
      // The rest of the start-up ran: the input box shows the input, the bar is set up.
      EXPECT_EQ(dlg->GetDlgItemText(IDC_INPUT), dlg->m_strInput);
      int lower = -1, upper = -1;
      dlg->m_ctlProgress.GetRange(lower, upper);
      EXPECT_EQ(lower, 0);
      EXPECT_EQ(upper, 100);
      EXPECT_EQ(ReadBytes("config.ini"), damaged) << "reading changed the file";
      dlg->m_bSettingsLoaded = false;  // the closing write is looked at once, below
    }
    if (HasFailure()) break;  // one offset's report is enough
  }

  // Closing after a damaged start writes a complete file of what was read.
  WriteBytes("config.ini", whole.substr(0, ends[4] + 2));
  {
    auto dlg = StartMain();
    ExpectStopMessage(kPastEnd);
  }
  EXPECT_EQ(ReadBytes("config.ini"), SettingsFile(FirstFields(fields, 5)));
  ExpectEntries(Dir(), {"config.ini"});
}

// A settings file whose third field (the input) has a hostile length prefix.
struct HostileCase {
  const char* name;
  std::string inputField;  // the bytes where the input's archive string stands
  bool loads;              // the input field is complete (and what it reads as)
  std::string input;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileSettingsPrefix : public ReliabilityTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSettingsPrefix, EndsWithTheMessageOrTheMendedReading) {
  const HostileCase& c = GetParam();
  const std::string file = Le32(40) + Le32(12) + c.inputField;
  WriteBytes("config.ini", file);
  CAllocationWatch watch;
  auto dlg = StartMain();
  EXPECT_LT(watch.Largest(), 64u * 1024) << "nothing near an announced length is allocated";
  ExpectStopMessage(kPastEnd);  // every case ends before field 9
  EXPECT_EQ(dlg->m_nVisibleDigits, 40u);
  EXPECT_EQ(dlg->m_nRounding, 12u);
  EXPECT_EQ(dlg->m_strInput, c.loads ? CString(c.input) : CString());
  EXPECT_EQ(dlg->m_nReserved1, 0u);
  EXPECT_EQ(dlg->m_strBuffers[1], " ");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_INPUT), dlg->m_strInput);
  EXPECT_EQ(ReadBytes("config.ini"), file);
  dlg->m_bSettingsLoaded = false;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileSettingsPrefix,
    ::testing::Values(
        // 0xFF, then the word 0xFFFF announcing a 32-bit length that is not there.
        HostileCase{"WordFFFFThenFileEnds", B("\xFF\xFF\xFF"), false, ""},
        HostileCase{"WordFFFFThenTwoBytesOfTheLength", B("\xFF\xFF\xFF\x10\x00"), false, ""},
        // 0xFFFFFFFF characters announced in a 20-byte file.
        HostileCase{"LengthFFFFFFFFInTwentyBytes", B("\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "12345"), false, ""},
        HostileCase{"Length7FFFFFFF", B("\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "12345"), false, ""},
        HostileCase{"Length80000000", B("\xFF\xFF\xFF\x00\x00\x00\x80" "12345"), false, ""},
        // The 16-bit form: an odd byte count, a length whose byte count would pass 32 bits.
        HostileCase{"WideOddByteCount", B("\xFF\xFE\xFF\x03" "a\0b\0c"), false, ""},
        HostileCase{"WideLengthFFFFFFFF", B("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "ab"), false, ""},
        HostileCase{"WideLength80000000", B("\xFF\xFE\xFF\xFF\xFF\xFF\x00\x00\x00\x80" "ab"), false, ""},
        HostileCase{"WideMarkRepeatedToTheEnd", B("\xFF\xFE\xFF\xFF\xFE\xFF\xFF\xFE\xFF"), false, ""},
        // Complete input fields in unusual forms; the file then ends inside the reserved words.
        HostileCase{"WideOddSurplusIsTheNextField", B("\xFF\xFE\xFF\x02" "a\0b\0" "c"), true, "ab"},
        HostileCase{"LongFormForAShortText", B("\xFF\xFF\xFF\x03\x00\x00\x00" "1+2"), true, "1+2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Reliability
