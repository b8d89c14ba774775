// The word-wise text scans against their byte-by-byte meaning, at every alignment and length,
// and the code-page conversion across the boundaries of its ASCII runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "platform/core/CString.h"
#include "platform/core/TextScan.h"

namespace {

// Bytes mostly digits, with the neighbours of the digit range, bytes whose + 6 carries
// (0xFA..0xFF) and bytes with the high bit.
std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  static const char kPool[] = "0123456789012345678901234567890123456789/:,+-*^()% \x80\xC3\xFA\xFF\xF9\x7F";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(kPool[rng() % (sizeof kPool - 1)]);
  return text;
}

TEST(TextScan, RunsAgreeWithByteLoops) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomBytes(rng, rng() % 40);
    // Runs of a single kind, so that the word loop sees whole words of it.
    std::string runs = std::string(rng() % 30, static_cast<char>('0' + rng() % 10)) + text;
    for (const std::string* t : {&text, static_cast<const std::string*>(&runs)}) {
      for (std::size_t start = 0; start <= t->size(); ++start) {
        const char* p = t->data() + start;
        const std::size_t n = t->size() - start;
        std::size_t digits = 0, ascii = 0;
        while (digits < n && p[digits] >= '0' && p[digits] <= '9') ++digits;
        while (ascii < n && static_cast<unsigned char>(p[ascii]) < 0x80) ++ascii;
        ASSERT_EQ(TextScan::DigitRun(p, n), digits) << "round " << round << " start " << start;
        ASSERT_EQ(TextScan::AsciiRun(p, n), ascii) << "round " << round << " start " << start;
      }
    }
  }
}

TEST(TextScan, DigitValuesBothWays) {
  std::mt19937 rng(815);
  for (int round = 0; round < 20000; ++round) {
    char text[16];
    for (char& c : text) c = static_cast<char>('0' + rng() % 10);
    if (round < 10) std::fill(text, text + 8, static_cast<char>('0' + round));  // 00000000 .. 99999999
    std::uint32_t eight = 0;
    for (int i = 0; i < 8; ++i) eight = eight * 10 + static_cast<std::uint32_t>(text[i] - '0');
    ASSERT_EQ(TextScan::EightDigits(text), eight);
    for (std::size_t count = 0; count <= 8; ++count) {
      std::uint32_t few = 0;
      for (std::size_t i = 0; i < count; ++i) few = few * 10 + static_cast<std::uint32_t>(text[i] - '0');
      ASSERT_EQ(TextScan::FewDigits(text, count), few) << count;
    }
    char written[9], expected[9];
    TextScan::WriteEightDigits(eight, written);
    written[8] = '\0';
    std::snprintf(expected, sizeof expected, "%08u", static_cast<unsigned>(eight));
    ASSERT_STREQ(written, expected);
  }
}

// A character of two and of three UTF-8 bytes, or an invalid byte, at every place in an ASCII
// text of words and bytes around it.
TEST(TextScan, CodePageConversionAcrossAsciiRuns) {
  struct CCase {
    const char* utf8;
    char codePage;
  };
  for (const CCase& c : {CCase{"\xD0\x96", '\xC6'}, CCase{"\xE2\x80\xA6", '\x85'}, CCase{"\xFF", '?'}}) {
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after = 0; after < 20; after += 3) {
        const std::string head(before, '7'), tail(after, '+');
        const CString converted = CString::FromUtf8(head + c.utf8 + tail);
        ASSERT_EQ(converted.Str(), head + c.codePage + tail) << before << " " << after;
        if (c.codePage != '?') {
          ASSERT_EQ(converted.ToUtf8(), head + c.utf8 + tail);
        }
      }
    }
  }
}

}  // namespace
