#pragma once
// CArchive: the binary fields of a file (32-bit little-endian integers and archive strings),
// and CArchiveException, the error a short file raises.
//
// Archive string: a length prefix, then the characters, one byte each in code page 1251.
//   length 0..254:        one byte holding it;
//   length 255..65533:    0xFF, then the length as a 16-bit word;
//   length 65534 and up:  0xFF, 0xFFFF, then the length as a 32-bit word.
// Reading also accepts 0xFF 0xFFFE: a text of 16-bit characters follows, whose length prefix
// comes again in the same scheme; its characters are converted to code page 1251.
// Every length is checked against the bytes that remain before anything is allocated, so a
// prefix announcing more than the file holds is an end-of-file error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/CString.h"
#include "platform/core/File.h"
#include "platform/core/Types.h"

class CArchiveException : public CException {
public:
  enum Cause {
    none,
    genericException,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema,
  };
  explicit CArchiveException(int cause = none, const CString& fileName = CString())
      : m_cause(cause), m_strFileName(fileName) {}
  // endOfFile: "An attempt was made to access %1 past its end.", %1 being the file name or
  // "an unnamed file".
  CString GetErrorMessage() const override;

  int m_cause;
  CString m_strFileName;
};

// The prefix the writer puts before a text of `length` characters.
std::string ArchiveStringPrefix(uint32_t length);
// The prefix at the start of bytes (count of them): its size and the length it announces.
// FALSE when bytes hold no complete prefix of 8-bit characters (too short, or the 16-bit form).
bool ParseArchiveStringPrefix(const char* bytes, size_t count, size_t* prefixSize, uint32_t* length);

class CArchive {
public:
  enum Mode : UINT { store = 0, load = 1 };

  // The file stays owned by the caller and must outlive the archive.
  CArchive(CFile* file, UINT mode);
  // A storing archive whose bytes are appended to *memory (which must outlive it).
  explicit CArchive(std::string* memory);
  // Writes out what is buffered (errors are not raised from here; call Close to see them).
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return m_nMode == load; }
  BOOL IsStoring() const { return m_nMode == store; }
  CFile* GetFile() const { return m_pFile; }

  // Storing: writes out the buffer. Raises CFileException on a write error.
  void Flush();
  // Flush, then detach from the file (the file itself stays open).
  void Close();

  // Reads up to count bytes; returns how many were read.
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);

  CArchive& operator<<(UINT value);
  CArchive& operator<<(int value);
  CArchive& operator<<(const CString& text);
  // Raise CArchiveException(endOfFile) when the file ends before the field does.
  CArchive& operator>>(UINT& value);
  CArchive& operator>>(int& value);
  CArchive& operator>>(CString& text);

  // Bytes not yet read (loading).
  uint64_t Remaining() const;

private:
  void ReadExact(void* buffer, UINT count);
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  void CheckRemaining(uint64_t count) const;

  CFile* m_pFile;
  std::string* m_pMemory = nullptr;
  UINT m_nMode;
  CString m_strBuffer;  // bytes waiting to be written (storing)
};
