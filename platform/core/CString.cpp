/*
 * Converts text between Unicode and the one-byte code page, and searches, cuts, edits and formats
 * those bytes. Both decoders reduce a character to a code point and look it up in kHigh through
 * FromCodePoint, while ToUtf8 indexes the same table by byte, so the two directions agree. What
 * the code page cannot hold turns into '?', so a round trip can lose characters. One byte counts
 * as one character throughout, and the substring and editing methods bring positions into range
 * before they touch the string.
 */
#include "platform/core/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/AsciiScan.h"

namespace {

// Code page 1251, bytes 0x80..0xFF, as Unicode code points (0 = no character).
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// Searches the upper half linearly and turns the index into a byte: U+0416 stands at index 70 and
// becomes 0x80 + 70 = 0xC6. The zero entry is skipped, so nothing maps to the unassigned byte
// 0x98.
char FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Three bytes are enough, since the caller passes only 16-bit table entries or '?'. U+0416 gives
// D0 96 and U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the run of plain ASCII at text[i] to out as it stands (the whole of an expression as
// a rule) and moves i past it; false when that was the end of the text.
bool CopyAsciiRun(std::string_view text, size_t& i, std::string& out) {
  const size_t ascii = AsciiScan::AsciiRun(text.data() + i, text.size() - i);
  out.append(text.data() + i, ascii);
  i += ascii;
  return i < text.size();
}

}  // namespace

CString CString::FromUtf8(std::string_view utf8) {
  std::string out;
  // Every sequence yields one byte and takes at least one, so the result never outgrows this
  // reservation.
  out.reserve(utf8.size());
  size_t i = 0;
  while (CopyAsciiRun(utf8, i, out)) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {  // not ASCII: the run above took every ASCII byte
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      out += '?';  // a stray continuation byte or an invalid lead byte
      ++i;
      continue;
    }
    // j counts the bytes taken, lead included, and stops before a byte that is not a continuation,
    // so that byte is decoded afresh. E2 82 41 leaves j at 2, gives one '?' and then 'A'.
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j) {
      const unsigned char cont = static_cast<unsigned char>(utf8[i + j]);
      if ((cont & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (j != static_cast<size_t>(extra) + 1) {
      out += '?';  // truncated sequence
      i += j;
      continue;
    }
    out += FromCodePoint(cp);
    i += j;
  }
  return CString(std::move(out));
}

CString CString::FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A valid pair also skips its second unit, so D83D DE00 yields one '?' instead of two.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Characters beyond the 16-bit range are not in the code page; a pair is one of them.
      if (unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) ++i;
      out += '?';
    } else {
      out += FromCodePoint(unit);
    }
  }
  return CString(std::move(out));
}

std::string CString::ToUtf8() const {
  std::string out;
  out.reserve(m_str.size());
  size_t i = 0;
  while (CopyAsciiRun(m_str, i, out)) {
    // The ASCII run ended here, so the byte is at least 0x80 and the index lies in 0..127. The
    // cast is needed because char may be signed. Byte 0x98 reads 0 and comes out as '?'.
    const char16_t cp = kHigh[static_cast<unsigned char>(m_str[i]) - 0x80];
    AppendUtf8(out, cp ? cp : U'?');
    ++i;
  }
  return out;
}

std::int64_t CString::Find(char ch, std::int64_t start) const {
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) >= m_str.size()) return -1;
  const size_t pos = m_str.find(ch, static_cast<size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<std::int64_t>(pos);
}

std::int64_t CString::Find(const char* sub, std::int64_t start) const {
  if (start < 0) start = 0;
  // Unlike the character search, a start equal to the length is allowed: an empty sub is found
  // there, so searching "abc" for "" from 3 returns 3.
  if (static_cast<size_t>(start) > m_str.size()) return -1;
  const size_t pos = m_str.find(sub, static_cast<size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<std::int64_t>(pos);
}

std::int64_t CString::ReverseFind(char ch) const {
  const size_t pos = m_str.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<std::int64_t>(pos);
}

CString CString::Left(std::int64_t count) const {
  count = std::clamp<std::int64_t>(count, 0, GetLength());
  return CString(m_str.substr(0, static_cast<size_t>(count)));
}

// The full length is more than can remain after a positive first; the two-argument form cuts it
// down.
CString CString::Mid(std::int64_t first) const { return Mid(first, GetLength()); }

CString CString::Mid(std::int64_t first, std::int64_t count) const {
  first = std::clamp<std::int64_t>(first, 0, GetLength());
  // first must be clamped before this, so that the upper bound cannot be negative. Mid(4, 10) of
  // "abcdef" gives first 4 and count 2, hence "ef".
  count = std::clamp<std::int64_t>(count, 0, GetLength() - first);
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(std::int64_t count) const {
  count = std::clamp<std::int64_t>(count, 0, GetLength());
  return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

std::int64_t CString::Insert(std::int64_t index, char ch) {
  index = std::clamp<std::int64_t>(index, 0, GetLength());
  m_str.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

std::int64_t CString::Insert(std::int64_t index, const char* text) {
  index = std::clamp<std::int64_t>(index, 0, GetLength());
  m_str.insert(static_cast<size_t>(index), text);
  return GetLength();
}

std::int64_t CString::Delete(std::int64_t index, std::int64_t count) {
  // A negative index moves to 0 without shortening count: Delete(-2, 3) removes the first three
  // characters.
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) {
    // Comparing with the remaining length avoids index + count, which could overflow for a huge
    // count.
    count = std::min(count, GetLength() - index);
    m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

// Builds the result in a second string and leaves m_str unchanged until the swap, so from and to
// may point into this very text. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1. An empty
// from would match everywhere without advancing, so it returns 0 at once.
std::int64_t CString::Replace(const char* from, const char* to) {
  const size_t fromLen = std::strlen(from);
  if (fromLen == 0) return 0;
  std::int64_t count = 0;
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = m_str.find(from, pos, fromLen);
    if (hit == std::string::npos) break;
    if (count == 0) out.reserve(m_str.size());
    out.append(m_str, pos, hit - pos);
    out += to;
    pos = hit + fromLen;
    ++count;
  }
  if (count > 0) {
    // The tail after the last hit has not been copied yet. Without any hit, out is dropped and the
    // text stays as it was.
    out.append(m_str, pos, std::string::npos);
    m_str.swap(out);
  }
  return count;
}

std::int64_t CString::Replace(char from, char to) {
  std::int64_t count = 0;
  for (char& ch : m_str)
    if (ch == from) {
      ch = to;
      ++count;
    }
  return count;
}

std::int64_t CString::Remove(char ch) {
  const size_t before = m_str.size();
  std::erase(m_str, ch);
  return static_cast<std::int64_t>(before - m_str.size());
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && IsWhiteSpace(m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && IsWhiteSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

// With the right end cut first, the erase at the front has fewer characters to move; a text of
// white space only is already empty by then.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
  // the real pass.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    m_str.clear();
  } else {
    // The measured length excludes the terminating zero, which vsnprintf still writes: "42" needs
    // a buffer of 3, cut back to 2 afterwards. The old text lives until the swap, so an argument
    // may point into it.
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    m_str.swap(out);
  }
  va_end(args);
}

// Stops at the first zero byte, whereas operator== between two CStrings compares the full lengths.
int CString::Compare(const char* other) const { return std::strcmp(m_str.c_str(), other); }
