#pragma once
// CString: 8-bit text in the Windows Cyrillic code page (1251), the text type of the whole system.
// Lengths, positions and counts are 64-bit (signed: -1 is "not found").
// Conversion to and from UTF-8 happens only through FromUtf8/ToUtf8, at the edges (widgets,
// terminal, source literals); FromUtf16 reads the 16-bit texts an archive may hold.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CString {
public:
  CString() = default;
  CString(const char* text) : m_str(text ? text : "") {}  // 8-bit text as it stands
  CString(const char* text, std::int64_t length) : m_str(text, static_cast<size_t>(length)) {}
  CString(char ch, std::int64_t repeat = 1) : m_str(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
  explicit CString(std::string text) : m_str(std::move(text)) {}

  // UTF-8 text (a source literal, a widget's text, a terminal line) to code page 1251.
  // A character without an equivalent in the code page becomes "?".
  static CString FromUtf8(std::string_view utf8);
  // UTF-16 text (surrogate pairs included) to code page 1251; a character without an
  // equivalent in the code page, and a lone surrogate, become "?".
  static CString FromUtf16(std::u16string_view utf16);
  // This text in UTF-8.
  std::string ToUtf8() const;

  std::int64_t GetLength() const { return static_cast<std::int64_t>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  char GetAt(std::int64_t index) const { return m_str[static_cast<size_t>(index)]; }
  void SetAt(std::int64_t index, char ch) { m_str[static_cast<size_t>(index)] = ch; }
  char operator[](std::int64_t index) const { return GetAt(index); }
  const char* GetString() const { return m_str.c_str(); }
  const std::string& Str() const { return m_str; }
  std::string& Str() { return m_str; }

  // First occurrence at or after start; -1 if none (or start beyond the end).
  std::int64_t Find(char ch, std::int64_t start = 0) const;
  std::int64_t Find(const char* sub, std::int64_t start = 0) const;
  // Last occurrence; -1 if none.
  std::int64_t ReverseFind(char ch) const;

  // Substrings; counts and positions are clamped to the text, as the platform does.
  CString Left(std::int64_t count) const;
  CString Mid(std::int64_t first) const;
  CString Mid(std::int64_t first, std::int64_t count) const;
  CString Right(std::int64_t count) const;

  // Inserts at index (clamped to 0..length); returns the new length.
  std::int64_t Insert(std::int64_t index, char ch);
  std::int64_t Insert(std::int64_t index, const char* text);
  // Deletes count characters from index (clamped); returns the new length.
  std::int64_t Delete(std::int64_t index, std::int64_t count = 1);
  // One left-to-right pass over the non-overlapping occurrences of from; text produced by a
  // replacement is not searched again. Returns the number of replacements.
  std::int64_t Replace(const char* from, const char* to);
  std::int64_t Replace(char from, char to);
  // Removes every occurrence of ch; returns the number removed.
  std::int64_t Remove(char ch);

  // White space is blank, tab, line feed, carriage return, vertical tab and form feed.
  static constexpr bool IsWhiteSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
  }
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim();

  // printf-style formatting into this text ("%0i", "%f", "%s", ...).
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  CString& operator+=(const CString& other) { m_str += other.m_str; return *this; }
  CString& operator+=(const char* other) { m_str += other; return *this; }
  CString& operator+=(char ch) { m_str += ch; return *this; }
  friend CString operator+(CString a, const CString& b) { a += b; return a; }
  friend CString operator+(CString a, const char* b) { a += b; return a; }
  friend CString operator+(const char* a, const CString& b) { return CString(a) + b; }
  friend CString operator+(CString a, char b) { a += b; return a; }

  int Compare(const char* other) const;
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char* b) { return a.m_str == b; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_str <=> b.m_str; }

private:
  std::string m_str;
};
