// The word-wise ASCII scan against its byte-by-byte meaning, at every alignment and length, and
// the code-page conversion across the boundaries of its ASCII runs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/CString.h"
#include "platform/core/AsciiScan.h"

namespace {

// Bytes mostly digits, with the neighbours of the digit range, bytes whose + 6 carries
// (0xFA..0xFF) and bytes with the high bit.
std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  static const char kPool[] = "0123456789012345678901234567890123456789/:,+-*^()% \x80\xC3\xFA\xFF\xF9\x7F";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(kPool[rng() % (sizeof kPool - 1)]);
  return text;
}

TEST(AsciiScan, RunAgreesWithByteLoop) {
  std::mt19937 rng(4711);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomBytes(rng, rng() % 40);
    // Runs of a single kind, so that the word loop sees whole words of it.
    std::string runs = std::string(rng() % 30, static_cast<char>('0' + rng() % 10)) + text;
    for (const std::string* t : {&text, static_cast<const std::string*>(&runs)}) {
      for (std::size_t start = 0; start <= t->size(); ++start) {
        const char* p = t->data() + start;
        const std::size_t n = t->size() - start;
        std::size_t ascii = 0;
        while (ascii < n && static_cast<unsigned char>(p[ascii]) < 0x80) ++ascii;
        ASSERT_EQ(AsciiScan::AsciiRun(p, n), ascii) << "round " << round << " start " << start;
      }
    }
  }
}

// A character of two and of three UTF-8 bytes, or an invalid byte, at every place in an ASCII
// text of words and bytes around it.
TEST(AsciiScan, CodePageConversionAcrossAsciiRuns) {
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
