// Archive strings and integer fields: the byte layout the writer produces, every form the reader
// accepts (the 16-bit-character form included), and the end-of-file error of a short file.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/CaseText.h"

namespace {

// Writes the text through a storing archive and returns the raw bytes of the file. Load below goes
// the other way and uses the same file name, so a round trip overwrites what Store left.
std::string Store(const CString& text) {
  {
    CFile file(CString("a.bin"), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << text;
    // The archive writes through the file, so it is closed first, while the file can still take
    // whatever the archive has to write.
    ar.Close();
    file.Close();
  }
  return ReadBytes("a.bin");
}

CString Load(const std::string& bytes) {
  WriteBytes("a.bin", bytes);
  CFile file(CString("a.bin"), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  // The non-empty start value makes the empty-string cases count: a read that left its target
  // alone would not compare equal to "".
  CString text("unchanged");
  ar >> text;
  return text;
}

// Low byte first: 300 is 0x012C and gives 2C 01. The braces build a string of exactly two
// characters, so a zero byte is kept.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Low half first: 70000 is 0x00011170 and gives 70 11 01 00.
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

struct PrefixCase {
  friend void PrintTo(const PrefixCase& c, std::ostream* os) { *os << "length " << c.length; }
  int length;
  // A std::string, because prefixes contain zero bytes that would end a C string.
  std::string prefix;
};

class ArchiveStringLayout : public ::testing::TestWithParam<PrefixCase> {
protected:
  CTempDirectory m_dir;
};

TEST_P(ArchiveStringLayout, WritesPrefixThenCharactersAndReadsBack) {
  const PrefixCase& c = GetParam();
  CString text;
  for (int i = 0; i < c.length; ++i) text += static_cast<char>('0' + i % 10);
  const std::string bytes = Store(text);
  // The size must hold before the lines below cut the bytes: substr throws when its start lies
  // past the end.
  ASSERT_EQ(bytes.size(), c.prefix.size() + static_cast<size_t>(c.length));
  EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
  EXPECT_EQ(bytes.substr(c.prefix.size()), text.Str());
  EXPECT_EQ(Load(bytes), text);
}

// The lengths sit on both sides of each change of form. 254 is the last one-byte length, since FF
// announces a 16-bit one. 65533 is the last 16-bit length: 65534 written that way would be FF FE
// FF, the very marker that opens a string of 16-bit characters.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchiveStringLayout,
    ::testing::Values(PrefixCase{0, std::string(1, '\0')}, PrefixCase{1, "\x01"},
                      PrefixCase{254, "\xFE"}, PrefixCase{255, "\xFF" + Le16(255)},
                      PrefixCase{300, "\xFF\x2C\x01"}, PrefixCase{1000, "\xFF\xE8\x03"},
                      PrefixCase{65533, "\xFF" + Le16(65533)},
                      PrefixCase{65534, "\xFF\xFF\xFF" + Le32(65534)},
                      PrefixCase{65535, "\xFF\xFF\xFF" + Le32(65535)},
                      PrefixCase{70000, "\xFF\xFF\xFF" + Le32(70000)}));

class ArchiveRead : public ::testing::Test {
protected:
  CTempDirectory m_dir;
};

TEST_F(ArchiveRead, CharactersAreBytesOfTheCodePage) {
  EXPECT_EQ(Load("\x05\xD1\xE1\xF0\xEE\xF1"), CString::FromUtf8("Сброс"));
}

TEST_F(ArchiveRead, LongFormsAreAcceptedForShortTexts) {
  // A writer may use a longer prefix than needed; the reader takes the length as it stands.
  EXPECT_EQ(Load("\xFF" + Le16(3) + "abc"), "abc");
  EXPECT_EQ(Load("\xFF\xFF\xFF" + Le32(2) + "ab"), "ab");
}

// 16-bit characters, little-endian.
std::string Utf16(std::u16string text) {
  // Units are copied without checking surrogates, so U+1F600 becomes 3D D8 00 DE and a malformed
  // text can be built too.
  std::string out;
  for (char16_t ch : text) out += Le16(ch);
  return out;
}

struct WideCase {
  friend void PrintTo(const WideCase& c, std::ostream* os) { *os << CaseText(c.bytes); }
  std::string bytes;
  const char* expectedUtf8;
};

class ArchiveWideRead : public ::testing::TestWithParam<WideCase> {
protected:
  CTempDirectory m_dir;
};

TEST_P(ArchiveWideRead, ConvertsSixteenBitCharactersToTheCodePage) {
  EXPECT_EQ(Load(GetParam().bytes), CString::FromUtf8(GetParam().expectedUtf8));
}

// After the marker FF FE FF the length takes the same three forms as for byte strings. It counts
// 16-bit units, not characters: the surrogate pair announces 2 yet yields one question mark.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveWideRead,
    ::testing::Values(
        WideCase{"\xFF\xFE\xFF" "\x05" + Utf16(u"Сброс"), "Сброс"},
        WideCase{"\xFF\xFE\xFF" + std::string(1, '\0'), ""},
        WideCase{"\xFF\xFE\xFF\xFF" + Le16(4) + Utf16(u"1+1="), "1+1="},
        WideCase{"\xFF\xFE\xFF\xFF\xFF\xFF" + Le32(2) + Utf16(u"ok"), "ok"},
        WideCase{"\xFF\xFE\xFF" "\x03" + Utf16(u"a日b"), "a?b"},          // not in the code page
        WideCase{"\xFF\xFE\xFF" "\x02" + Utf16(u"\U0001F600"), "?"},      // a surrogate pair
        WideCase{"\xFF\xFE\xFF" "\x01" + Le16(0xDC00), "?"}));            // a lone surrogate

TEST_F(ArchiveRead, IntegersAreLittleEndianWords) {
  {
    CFile file(CString("i.bin"), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << 100u << 50u << -1;
    ar.Close();
    file.Close();
  }
  // Twelve bytes with nothing between the fields, so the reader has to ask for them in the order
  // they were written.
  EXPECT_EQ(ReadBytes("i.bin"), Le32(100) + Le32(50) + Le32(0xFFFFFFFFu));
  CFile file(CString("i.bin"), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  UINT a = 0;
  UINT b = 0;
  int c = 0;
  ar >> a >> b >> c;
  EXPECT_EQ(a, 100u);
  EXPECT_EQ(b, 50u);
  EXPECT_EQ(c, -1);
  // The three reads above used up all twelve bytes, so a fourth finds none.
  EXPECT_THROW(ar >> a, CArchiveException);
}

// Every way a file can end before its string does is the end-of-file error, and the target
// keeps its old value.
class ArchiveShortFile : public ::testing::TestWithParam<std::string> {
protected:
  CTempDirectory m_dir;
};

TEST_P(ArchiveShortFile, IsAnEndOfFileError) {
  WriteBytes("a.bin", GetParam());
  CFile file(CString("a.bin"), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  CString text("unchanged");
  try {
    ar >> text;
    FAIL() << "no error";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
  EXPECT_EQ(text, "unchanged");
}

// The cuts fall in the length, in the marker and in the characters. FF 2C is half a 16-bit length;
// 02 after the wide marker needs four bytes and finds three. Literals are split before "abc"
// because a hex escape would swallow those letters as further digits.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ArchiveShortFile,
    ::testing::Values(std::string(), "\x05" "abcd", "\xFF", "\xFF\x2C", "\xFF\x2C\x01" "abc",
                      "\xFF\xFF", "\xFF\xFF\xFF", "\xFF\xFF\xFF\x10\x27",
                      "\xFF\xFE", "\xFF\xFE\xFF", "\xFF\xFE\xFF\x02" "abc",
                      // 4 GB announced in a 20-byte file: refused before any allocation.
                      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(13, 'x'),
                      "\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(10, 'x')));

TEST(ArchiveErrors, EndOfFileTextNamesAnUnnamedFileAndUsesTheStopIcon) {
  const CArchiveException e(CArchiveException::endOfFile);
  EXPECT_EQ(e.GetErrorMessage(), "An attempt was made to access an unnamed file past its end.");
  CMessageRecorder recorder;
  e.ReportError();
  // Stops the test here if nothing was recorded, since the next line indexes the first entry.
  ASSERT_EQ(recorder.Total(), 1);
  // The type also carries other flags, so the mask isolates the icon bits.
  EXPECT_EQ(recorder.Entries()[0].type & MB_ICONMASK, MB_ICONSTOP);
  EXPECT_EQ(recorder.Count("An attempt was made to access an unnamed file past its end."), 1);
}

TEST(ArchiveErrors, WrongDirectionIsRefused) {
  // Declared first and so destroyed last, after the archives and the file inside it.
  CTempDirectory dir;
  // Opened for both directions, so the refusals below come from the archive's own mode and not
  // from the file's.
  CFile file(CString("a.bin"), CFile::modeCreate | CFile::modeReadWrite);
  CArchive store(&file, CArchive::store);
  CString text;
  EXPECT_THROW(store >> text, CArchiveException);
  CArchive load(&file, CArchive::load);
  EXPECT_THROW(load << text, CArchiveException);
}

}  // namespace
