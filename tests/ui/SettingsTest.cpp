// The settings file config.ini: its byte layout, the restart that restores it, every way of
// closing the window, and files that end early.
#include "calc/CalcLimits.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"
#include "ui/SettingsFile.h"

#include <variant>
#include <vector>

namespace {

using Settings = UiTest;

// Writes the word low byte first: 300 (0x12C) becomes 2C 01 00 00. The braces build the string
// from a list of four characters, so zero bytes stay in it.
std::string Le32(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
          static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// An archive string for a short text.
std::string Short(const std::string& text) { return static_cast<char>(text.size()) + text; }

// A settings file: one value per field of the field table, in its order, each encoded by this
// test's own writer as the table's kind says (a word or a short archive string).
using FieldValue = std::variant<unsigned, std::string>;
// Turns a list of values into the bytes of a whole file. EXPECT is used because ASSERT cannot
// return from a function with a result. The bytes follow the type each value was given, so a value
// of the wrong kind is reported and still written. Texts must stay under 255 characters, since
// Short writes a single length byte.
std::string SettingsBytes(const std::vector<FieldValue>& values) {
  EXPECT_EQ(values.size(), kSettingsFieldCount) << "one value per settings field";
  std::string bytes;
  for (size_t i = 0; i < values.size() && i < kSettingsFieldCount; ++i) {
    const bool word = kSettingsFields[i].kind == CSettingsKind::Word;
    EXPECT_EQ(std::holds_alternative<unsigned>(values[i]), word) << kSettingsFields[i].name;
    if (std::holds_alternative<unsigned>(values[i]))
      bytes += Le32(std::get<unsigned>(values[i]));
    else
      bytes += Short(std::get<std::string>(values[i]));
  }
  return bytes;
}

// The expected file is 32 bytes: two words (8), "1+1" with its length (4), three reserved words
// (12), then the buffers " ", "1+1" and " " (2 + 4 + 2). A buffer nothing was written to is saved
// as one space.
TEST_F(Settings, ExitWritesTheNineFieldsInOrder) {
  {
    auto dlg = StartMain();
    dlg->m_nVisibleDigits = 40;
    dlg->m_nRounding = 20;
    Type(*dlg, IDC_INPUT, "1+1");
    dlg->OnCommand(ID_WRITE_BUFFER2);
    dlg->OnCommand(IDC_EXIT);
    // Checked while the dialog still exists: the Exit command itself has saved, not the
    // destructor.
    EXPECT_EQ(ReadBytes(Dir() / "config.ini"), SettingsBytes({40u, 20u, "1+1", 0u, 0u, 0u, " ", "1+1", " "}));
  }
  // The layout byte for byte, written out apart from the field table.
  EXPECT_BYTES_EQ(ReadBytes(Dir() / "config.ini"),
                  std::string("\x28\0\0\0" "\x14\0\0\0" "\x03" "1+1" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"
                              "\x01" " " "\x03" "1+1" "\x01" " ",
                              32));
  // The dialog is destroyed by now, and its end has left the saved file unchanged.
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), SettingsBytes({40u, 20u, "1+1", 0u, 0u, 0u, " ", "1+1", " "}));
  EXPECT_EQ(CountEntries(Dir()), 1) << "no temporary file is left";
}

// Each field gets a value of its own, so two fields swapped on reading or writing would show. The
// file must come back byte for byte after Exit.
TEST_F(Settings, RestartRestoresSettingsInputBuffersAndReservedWords) {
  WriteBytes(Dir() / "config.ini", SettingsBytes({200u, 150u, "2*3", 7u, 8u, 9u, "a", "bb", "ccc"}));
  {
    auto dlg = StartMain();
    EXPECT_EQ(dlg->m_nVisibleDigits, 200u);
    EXPECT_EQ(dlg->m_nRounding, 150u);
    // The loaded text has to reach both the control and the member behind it.
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), "2*3");
    EXPECT_EQ(dlg->m_strInput, "2*3");
    EXPECT_EQ(dlg->m_nReserved1, 7u);
    EXPECT_EQ(dlg->m_nReserved2, 8u);
    EXPECT_EQ(dlg->m_nReserved3, 9u);
    EXPECT_EQ(dlg->m_strBuffers[1], "a");
    EXPECT_EQ(dlg->m_strBuffers[2], "bb");
    EXPECT_EQ(dlg->m_strBuffers[3], "ccc");
    dlg->OnCommand(IDC_EXIT);
  }
  // The reserved words go back exactly as they were read.
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), SettingsBytes({200u, 150u, "2*3", 7u, 8u, 9u, "a", "bb", "ccc"}));
}

TEST_F(Settings, FirstStartThenExitThenRestart) {
  EXPECT_FALSE(std::filesystem::exists(Dir() / "config.ini"));
  {
    auto dlg = StartMain();
    // Queued before the command, because the modal host takes the step at the moment ID_PRECISION
    // brings the dialog up. The rounding of 10 is below the 30 visible digits; otherwise
    // CAccuracy::OnOK would leave the dialog open.
    ExpectDialog(IDD_ACCURACY, [](CDialog& d) {
      Type(d, IDC_VISIBLE_DIGITS, "30");
      Type(d, IDC_ROUNDING, "10");
      d.OnCommand(IDOK);
    });
    dlg->OnCommand(ID_PRECISION);
    Type(*dlg, IDC_INPUT, "9");
    dlg->OnCommand(ID_WRITE_BUFFER1);
    Type(*dlg, IDC_INPUT, "8");
    dlg->OnCommand(ID_WRITE_BUFFER3);
    Type(*dlg, IDC_INPUT, "5-4");
    dlg->OnCommand(ID_MENU_EXIT);
    EXPECT_EQ(dlg->GetResult(), IDOK);
  }
  // The first dialog has left its scope, so these values can only come from the file. Buffer 2 was
  // not written and comes back as its default, one space.
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_nVisibleDigits, 30u);
  EXPECT_EQ(dlg->m_nRounding, 10u);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "5-4");
  EXPECT_EQ(dlg->m_strBuffers[1], "9");
  EXPECT_EQ(dlg->m_strBuffers[2], " ");
  EXPECT_EQ(dlg->m_strBuffers[3], "8");
  EXPECT_EQ(dlg->m_strHistory, "") << "the history is not part of the settings";
}

// Every way of closing the window keeps the text the input box shows at that moment.
struct CloseCase {
  const char* name;
  std::function<void(CZiffrantDlg&)> close;
  // GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
  // the struct.
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsClose : public UiTest, public ::testing::WithParamInterface<CloseCase> {};

// The member and the box differ on purpose when the window closes. A close that saved m_strInput
// without a fresh transfer would bring back "7" instead of "1+1".
TEST_P(SettingsClose, SavesTheTextTheInputBoxShows) {
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "7");
    dlg->OnCommand(ID_WRITE_BUFFER1);  // a transfer: m_strInput is "7" from here
    Type(*dlg, IDC_INPUT, "1+1");      // typed after the last transfer
    GetParam().close(*dlg);
    EXPECT_TRUE(dlg->IsEnded());
  }
  auto dlg = StartMain();
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "1+1");
}

// The last argument names each test after its case, so the names must be unique and hold no spaces
// or dashes.
INSTANTIATE_TEST_SUITE_P(
    Ways, SettingsClose,
    ::testing::Values(CloseCase{"ExitButton", [](CZiffrantDlg& d) { d.OnCommand(IDC_EXIT); }},
                      CloseCase{"ExitMenu", [](CZiffrantDlg& d) { d.OnCommand(ID_MENU_EXIT); }},
                      CloseCase{"Escape", [](CZiffrantDlg& d) { d.OnCommand(IDCANCEL); }},
                      CloseCase{"CloseBox", [](CZiffrantDlg& d) { d.SendMessage(WM_CLOSE); }},
                      CloseCase{"SystemMenuClose",
                                [](CZiffrantDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An Exit whose transfer is refused keeps the window open; what is typed afterwards is still
// kept when the window later goes without another closing command.
TEST_F(Settings, ExitThatStaysOpenLeavesTheLastSaveToTheEnd) {
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "1");
    // Not a number, so the transfer that Exit makes is refused with the message expected below.
    Type(*dlg, IDC_FRAC_DIGITS, "x");
    dlg->OnCommand(IDC_EXIT);
    ExpectMessages({"Please enter a positive integer."});
    ASSERT_FALSE(dlg->IsEnded());
    // The input text starts at offset 8, after two words of four bytes: its length byte, then its
    // characters. The refused Exit has already saved it.
    EXPECT_EQ(ReadBytes(Dir() / "config.ini").substr(8, 2), "\x01" "1");
    Type(*dlg, IDC_INPUT, "22");
  }
  // No command was sent after "22" was typed, so this save comes from the destruction of the
  // dialog at the end of the block.
  EXPECT_EQ(ReadBytes(Dir() / "config.ini").substr(8, 3), "\x02" "22");
}

// A text length and the exact length prefix the file must hold for it.
struct InputLayoutCase {
  int length;
  std::string prefix;
  friend void PrintTo(const InputLayoutCase& c, std::ostream* os) { *os << c.length << " characters"; }
};

class SettingsInputLayout : public UiTest, public ::testing::WithParamInterface<InputLayoutCase> {};

// Checks the prefix and text at offset 8, then that a restart reads the same text back. The final
// comparison is wrapped in EXPECT_TRUE so that a failure does not print up to 65534 characters.
TEST_P(SettingsInputLayout, InputTextPrefix) {
  const std::string input = Digits(GetParam().length);
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, input);
    dlg->OnCommand(IDC_EXIT);
  }
  const std::string bytes = ReadBytes(Dir() / "config.ini");
  EXPECT_BYTES_EQ(bytes.substr(8, GetParam().prefix.size() + input.size()), GetParam().prefix + input);
  auto dlg = StartMain();
  EXPECT_TRUE(Shown(*dlg, IDC_INPUT) == input);
}

// Up to 254 the length is one byte. From 255 on, FF announces a 16-bit length, low byte first: 300
// is FF 2C 01. The length 65534 would be FF FE FF, which marks 16-bit text, so it moves on to the
// 32-bit form: FF FF FF, then FE FF 00 00. Literals that contain zero bytes need the explicit
// size.
INSTANTIATE_TEST_SUITE_P(Table, SettingsInputLayout,
                         ::testing::Values(InputLayoutCase{0, std::string(1, '\0')},
                                           InputLayoutCase{254, "\xFE"},
                                           InputLayoutCase{255, std::string("\xFF\xFF\x00", 3)},
                                           InputLayoutCase{300, "\xFF\x2C\x01"},
                                           InputLayoutCase{65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)}));

// Loading does not clamp the values; the range checks sit in the precision dialog's DoDataExchange
// and apply when its OK is pressed.
TEST_F(Settings, ValuesOutsideTheDialogRangesAreTakenAsTheyAre) {
  WriteBytes(Dir() / "config.ini", SettingsBytes({5000u, 0u, "", 0u, 0u, 0u, " ", " ", " "}));
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_nVisibleDigits, 5000u);
  EXPECT_EQ(dlg->m_nRounding, 0u);
}

// FF FE FF marks 16-bit text, and the 04 after it counts characters, not bytes; each character
// then takes two bytes, low byte first. The file is put together by hand because SettingsBytes
// writes only 8-bit texts. The text is saved again as length 4 and one Windows-1251 byte per
// character.
TEST_F(Settings, SixteenBitInputTextIsRead) {
  // "Итог" in 16-bit characters.
  const std::string wide = std::string("\xFF\xFE\xFF\x04", 4) + "\x18\x04\x42\x04\x3E\x04\x33\x04";
  WriteBytes(Dir() / "config.ini",
             Le32(100) + Le32(50) + wide + Le32(0) + Le32(0) + Le32(0) + Short(" ") + Short(" ") + Short(" "));
  {
    auto dlg = StartMain();
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), "Итог");
    dlg->OnCommand(IDC_EXIT);
  }
  // Written back in the 8-bit form.
  EXPECT_EQ(ReadBytes(Dir() / "config.ini").substr(8, 5), "\x04\xC8\xF2\xEE\xE3");
}

// The capacity setting: a word after the nine fields, there only when it is not the default.
TEST_F(Settings, CapacityIsAWordAfterTheFieldsOnlyWhenNotTheDefault) {
  // One file goes through three states: no word, a word of 250000 after the fields, and no word
  // again once the default is restored.
  const std::string fields = SettingsBytes({30u, 10u, "1", 0u, 0u, 0u, "a", "b", "c"});
  WriteBytes(Dir() / "config.ini", fields);
  {
    auto dlg = StartMain();
    EXPECT_EQ(dlg->m_nCapacity, CalcLimits::kCapacityDefault) << "a file without the word";
    ExpectDialog(IDD_CAPACITY, [](CDialog& d) {
      EXPECT_EQ(d.GetDlgItemText(IDC_CAPACITY), CString(std::to_string(CalcLimits::kCapacityDefault)));
      Type(d, IDC_CAPACITY, "250000");
      d.OnCommand(IDOK);
    });
    dlg->OnCommand(ID_CAPACITY);
    EXPECT_EQ(dlg->m_nCapacity, 250000u);
    dlg->OnCommand(IDC_EXIT);
  }
  // 250000 is 0x3D090, so the four added bytes are 90 D0 03 00.
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), fields + Le32(250000));
  {
    auto dlg = StartMain();
    EXPECT_EQ(dlg->m_nCapacity, 250000u);
    EXPECT_EQ(dlg->m_nVisibleDigits, 30u);
    ExpectDialog(IDD_CAPACITY, [](CDialog& d) {
      Type(d, IDC_CAPACITY, std::to_string(CalcLimits::kCapacityDefault).c_str());
      d.OnCommand(IDOK);
    });
    dlg->OnCommand(ID_CAPACITY);
    dlg->OnCommand(IDC_EXIT);
  }
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), fields) << "back at the default: the nine fields alone";
}

// The three tails are one above the maximum, one below the minimum, and a word missing its last
// byte. Each is passed over without a message, since TearDown fails on an unexpected box, and the
// nine fields before it still count.
TEST_F(Settings, CapacityWordOutOfItsRangeOrCutShortKeepsTheDefault) {
  const std::string fields = SettingsBytes({30u, 10u, "1", 0u, 0u, 0u, "a", "b", "c"});
  for (const std::string& tail : {Le32(CalcLimits::kCapacityMax + 1), Le32(CalcLimits::kCapacityMin - 1),
                                  Le32(250000).substr(0, 3)}) {
    // Written anew in each pass, so that the dialog of the pass before has no influence on what is
    // read.
    WriteBytes(Dir() / "config.ini", fields + tail);
    auto dlg = StartMain();
    EXPECT_EQ(dlg->m_nCapacity, CalcLimits::kCapacityDefault);
    EXPECT_EQ(dlg->m_strBuffers[3], "c");
  }
}

// Seven bytes follow the last field, the first four of them where the capacity word would stand.
// They must neither disturb the fields nor raise a message.
TEST_F(Settings, ExtraBytesAtTheEndAreIgnored) {
  WriteBytes(Dir() / "config.ini", SettingsBytes({30u, 10u, "1", 0u, 0u, 0u, "a", "b", "c"}) + "garbage");
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_nVisibleDigits, 30u);
  EXPECT_EQ(dlg->m_strBuffers[3], "c");
}

// A file that ends early: the past-end message with the stop icon; fields before the end keep
// what was read, the rest their defaults; the start-up goes on and the window works.
TEST_F(Settings, FileEndingInsideAnyFieldKeepsWhatCameBefore) {
  // The words take 4 bytes and the texts their length plus one, which gives the ends listed below
  // and 32 bytes in all.
  const std::string full = SettingsBytes({30u, 10u, "12", 4u, 5u, 6u, "a", "bb", "ccc"});
  // Where each field ends in the file.
  const size_t ends[] = {4, 8, 11, 15, 19, 23, 25, 28, full.size()};
  // Tries the 32 cuts from 0 to 31. A cut of 0 leaves an empty file, which is reported too, unlike
  // a missing one.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteBytes(Dir() / "config.ini", full.substr(0, cut));
    auto dlg = StartMain();
    ExpectMessages({"An attempt was made to access an unnamed file past its end."}, MB_ICONSTOP);
    // Counts the fields that fit whole before the cut. A cut at 12 passes the ends 4, 8 and 11 but
    // not 15, so complete is 3: the input text is kept and the first reserved word stays 0.
    int complete = 0;
    while (complete < 9 && ends[complete] <= cut) ++complete;
    EXPECT_EQ(dlg->m_nVisibleDigits, complete > 0 ? 30u : 100u);
    EXPECT_EQ(dlg->m_nRounding, complete > 1 ? 10u : 50u);
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), complete > 2 ? "12" : "");
    EXPECT_EQ(dlg->m_nReserved1, complete > 3 ? 4u : 0u);
    EXPECT_EQ(dlg->m_nReserved2, complete > 4 ? 5u : 0u);
    EXPECT_EQ(dlg->m_nReserved3, complete > 5 ? 6u : 0u);
    EXPECT_EQ(dlg->m_strBuffers[1], complete > 6 ? "a" : " ");
    EXPECT_EQ(dlg->m_strBuffers[2], complete > 7 ? "bb" : " ");
    // The last field ends at byte 32, beyond the longest cut, so buffer 3 has its default in every
    // pass.
    EXPECT_EQ(dlg->m_strBuffers[3], " ");
    // The rest of the start-up ran.
    int lower = -1;
    int upper = -1;
    dlg->m_ctlProgress.GetRange(lower, upper);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(Shown(*dlg, IDC_SHORT_RESULT), "0");
    // And the window works: the buffers and Exit.
    dlg->OnCommand(ID_READ_BUFFER3);
    // Buffer 3 holds a single space, and reading it adds that space to the end of the input text.
    EXPECT_EQ(Shown(*dlg, IDC_INPUT), std::string(complete > 2 ? "12" : "") + " ");
    dlg->OnCommand(IDC_EXIT);
    EXPECT_EQ(dlg->GetResult(), IDOK);
    dlg.reset();
    // The next save wrote a whole file: a restart reads it without complaint.
    auto again = StartMain();
    // ExpectMessages emptied the recorder above, so a count of 0 covers everything since,
    // including the save and the restart.
    EXPECT_EQ(m_messages->Total(), 0);
    EXPECT_EQ(Shown(*again, IDC_INPUT), std::string(complete > 2 ? "12" : "") + " ");
    EXPECT_EQ(again->m_strBuffers[2], complete > 7 ? "bb" : " ");
    again->m_bSettingsLoaded = false;
  }
}

// Two words (8 bytes), the longest prefix (7) and five characters make 20 bytes. The prefix steps
// from FF through FF FF to a 32-bit length of 4294967295, far more than the file holds. The
// literal "abcde" stands apart because its letters are hex digits and would otherwise join the
// last escape.
TEST_F(Settings, PrefixAnnouncingFourGigabytesInATwentyByteFile) {
  WriteBytes(Dir() / "config.ini", Le32(30) + Le32(10) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + "abcde");
  ASSERT_EQ(ReadBytes(Dir() / "config.ini").size(), 20u);
  auto dlg = StartMain();
  ExpectMessages({"An attempt was made to access an unnamed file past its end."}, MB_ICONSTOP);
  EXPECT_EQ(dlg->m_nVisibleDigits, 30u);
  EXPECT_EQ(dlg->m_nRounding, 10u);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "");
}

// A directory under the file's name makes both opening and saving fail. Messages are checked only
// after the dialog is gone, so the single one expected shows that the start was silent and the
// failed save was reported once.
TEST_F(Settings, UnreadableSettingsFileLeavesTheDefaultsSilently) {
  std::filesystem::create_directory(Dir() / "config.ini");
  auto dlg = StartMain();
  EXPECT_EQ(dlg->m_nVisibleDigits, 100u);
  dlg->OnCommand(IDCANCEL);
  dlg.reset();
  // The folder in the way cannot be replaced by a file: the failed write is reported.
  ExpectMessages({"Access to config.ini was denied."}, MB_ICONSTOP);
  EXPECT_TRUE(std::filesystem::is_directory(Dir() / "config.ini"));
  EXPECT_EQ(CountEntries(Dir()), 1) << "no temporary file is left";
}

// These dialogs are built and destroyed without OnInitDialog. The first must not create a file
// even with a changed input text; the second must leave the existing four bytes alone.
TEST_F(Settings, DialogThatNeverLoadedTheSettingsNeverWritesThem) {
  {
    CZiffrantDlg dlg;
    dlg.m_strInput = "1";
  }
  EXPECT_FALSE(std::filesystem::exists(Dir() / "config.ini"));
  WriteBytes(Dir() / "config.ini", "keep");
  { CZiffrantDlg dlg; }
  EXPECT_EQ(ReadBytes(Dir() / "config.ini"), "keep");
}

TEST_F(Settings, EachOpenUsesTheCurrentDirectoryOfThatMoment) {
  std::filesystem::create_directory(Dir() / "later");
  auto dlg = StartMain();
  std::filesystem::current_path(Dir() / "later");
  dlg->OnCommand(IDC_EXIT);
  // Destroyed before the working directory changes back, so that a save at the dialog's end would
  // also land in the later folder.
  dlg.reset();
  std::filesystem::current_path(Dir());
  EXPECT_TRUE(std::filesystem::exists(Dir() / "later/config.ini"));
  EXPECT_FALSE(std::filesystem::exists(Dir() / "config.ini"));
}

}  // namespace
