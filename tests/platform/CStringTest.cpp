// CString: code page 1251 <-> UTF-8 at the edges, and the text operations the calculation
// relies on (Replace's single pass above all).
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/core/CString.h"
#include "tests/platform/CaseText.h"

namespace {

// Every byte of code page 1251 that names a character (0x98 names none).
TEST(CStringCodePage, EveryCharacterRoundTripsThroughUtf8) {
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x98) continue;
    const CString one(static_cast<char>(byte));
    const std::string utf8 = one.ToUtf8();
    EXPECT_EQ(CString::FromUtf8(utf8), one) << "byte " << byte;
  }
}

struct CodePageCase {
  friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << CaseText(c.cp1251); }
  const char* utf8;
  const char* cp1251;
};

class CStringFromUtf8 : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CStringFromUtf8, ConvertsToCodePage) {
  EXPECT_EQ(CString::FromUtf8(GetParam().utf8).Str(), std::string(GetParam().cp1251));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CStringFromUtf8,
    ::testing::Values(CodePageCase{"", ""}, CodePageCase{"2+3", "2+3"},
                      CodePageCase{"Сброс", "\xD1\xE1\xF0\xEE\xF1"},
                      CodePageCase{"Ёё№", "\xA8\xB8\xB9"},
                      CodePageCase{"€", "\x88"},
                      CodePageCase{"日本", "??"},            // no equivalent in the code page
                      CodePageCase{"😀", "?"},               // four-byte sequence
                      CodePageCase{"a\x80" "b", "a?b"},      // stray continuation byte
                      CodePageCase{"a\xD0", "a?"},           // truncated sequence
                      CodePageCase{"\xD0" "b", "?b"}));      // lead byte without continuation

// The 16-bit form of archives: every character of the code page, converted to UTF-16 by the C
// library's iconv, comes back as its byte.
TEST(CStringCodePage, EveryCharacterComesBackFromUtf16) {
  const iconv_t convert = ::iconv_open("UTF-16LE", "CP1251");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "no CP1251 in iconv";
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x98) continue;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPos = in;
    char* outPos = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    ASSERT_NE(::iconv(convert, &inPos, &inLeft, &outPos, &outLeft), static_cast<size_t>(-1)) << "byte " << byte;
    ASSERT_EQ(outLeft, 2u);
    const char16_t unit = static_cast<char16_t>(out[0] | (out[1] << 8));
    EXPECT_EQ(CString::FromUtf16(std::u16string(1, unit)), CString(static_cast<char>(byte))) << "byte " << byte;
  }
  ::iconv_close(convert);
}

struct Utf16Case {
  friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << CaseText(c.cp1251); }
  std::u16string utf16;
  const char* cp1251;
};

class CStringFromUtf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(CStringFromUtf16, ConvertsToCodePage) {
  EXPECT_EQ(CString::FromUtf16(GetParam().utf16).Str(), std::string(GetParam().cp1251));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CStringFromUtf16,
    ::testing::Values(Utf16Case{u"", ""}, Utf16Case{u"2+3", "2+3"},
                      Utf16Case{u"Итог", "\xC8\xF2\xEE\xE3"},
                      Utf16Case{u"日本", "??"},                        // no equivalent in the code page
                      Utf16Case{u"a\U0001D7D9b", "a?b"},              // a surrogate pair is one character
                      Utf16Case{u"a\xD800" u"b", "a?b"},              // lone high surrogate
                      Utf16Case{u"a\xDC00", "a?"},                    // lone low surrogate
                      Utf16Case{u"\xDC00\xD800", "??"}));  // a pair in the wrong order

TEST(CStringCodePage, UnnamedByteBecomesQuestionMarkInUtf8) {
  EXPECT_EQ(CString("\x98").ToUtf8(), "?");
}

struct ReplaceCase {
  friend void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << CaseText(c.text) << "," << CaseText(c.from) << "," << CaseText(c.to);
  }
  const char* text;
  const char* from;
  const char* to;
  const char* expected;
  int count;
};

class CStringReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(CStringReplace, OnePassOverNonOverlappingOccurrences) {
  const ReplaceCase& c = GetParam();
  CString text(c.text);
  EXPECT_EQ(text.Replace(c.from, c.to), c.count);
  EXPECT_EQ(text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CStringReplace,
    ::testing::Values(
        ReplaceCase{"aaa", "aa", "b", "ba", 1},          // left to right, no overlap
        ReplaceCase{"aaaa", "aa", "b", "bb", 2},
        ReplaceCase{"--5", "--", "+", "+5", 1},
        ReplaceCase{"---5", "--", "+", "+-5", 1},        // the rest is not searched again
        ReplaceCase{"+-+-", "+-", "-", "--", 2},         // produced text is not searched again
        ReplaceCase{"ab", "a", "aa", "aab", 1},
        ReplaceCase{"abc", "x", "y", "abc", 0},
        ReplaceCase{"abc", "", "y", "abc", 0},           // empty pattern replaces nothing
        ReplaceCase{"1,5", ",", "", "15", 1},
        ReplaceCase{"", "a", "b", "", 0}));

TEST(CStringText, SubstringsAreClampedToTheText) {
  const CString text("12345");
  EXPECT_EQ(text.Left(-1), "");
  EXPECT_EQ(text.Left(9), "12345");
  EXPECT_EQ(text.Mid(3), "45");
  EXPECT_EQ(text.Mid(9), "");
  EXPECT_EQ(text.Mid(-2, 2), "12");
  EXPECT_EQ(text.Right(2), "45");
  EXPECT_EQ(text.Right(9), "12345");
}

TEST(CStringText, FindInsertDeleteTrim) {
  CString text("(1+2)*(3)");
  EXPECT_EQ(text.Find('('), 0);
  EXPECT_EQ(text.Find('(', 1), 6);
  EXPECT_EQ(text.Find('(', 99), -1);
  EXPECT_EQ(text.Find("*("), 5);
  EXPECT_EQ(text.ReverseFind('('), 6);
  EXPECT_EQ(text.Delete(6, 99), 6);
  EXPECT_EQ(text, "(1+2)*");
  EXPECT_EQ(text.Insert(99, "7"), 7);
  EXPECT_EQ(text, "(1+2)*7");
  CString blank(" \t\r\n 2 + 3 \r\n");
  EXPECT_EQ(blank.Trim(), "2 + 3");
  EXPECT_EQ(blank.Remove(' '), 2);
  EXPECT_EQ(blank, "2+3");
}

TEST(CStringText, FormatAndCompare) {
  CString text;
  text.Format("%u-%s", 42u, "x");
  EXPECT_EQ(text, "42-x");
  EXPECT_EQ(CString("txt").Compare("txt"), 0);
  EXPECT_NE(CString("TXT").Compare("txt"), 0);
  EXPECT_LT(CString("a"), CString("b"));
}

}  // namespace
