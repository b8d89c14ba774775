/*
 * Turns integers and length-prefixed texts into bytes and back, over a file or, when storing, into
 * a string in memory. Written bytes gather in m_strBuffer until Flush passes them on, while reads
 * go straight to the file. The typed readers all go through ReadExact, which turns a short read
 * into an endOfFile exception. The mode is fixed at construction, and Read and Write each refuse
 * the opposite one. End storing with Close, since the destructor swallows a file's write errors.
 */
#include "platform/core/Archive.h"

#include <string>

namespace {

// Indexed by CArchiveException::Cause, so the entries must stay in the order of that enum.
constexpr const char* kArchiveErrorTexts[] = {
    "Unexpected file format.",                          // none
    "Unexpected file format.",                          // genericException
    "Tried to write to an archive opened for loading.", // readOnly
    "An attempt was made to access %1 past its end.",   // endOfFile
    "Tried to read from an archive opened for storing.",// writeOnly
    "Unexpected file format.",                          // badIndex
    "Unexpected file format.",                          // badClass
    "Unexpected file format.",                          // badSchema
};

// Bytes collected before they go to the file in one write.
constexpr size_t kFlushThreshold = 64 * 1024;

// 16-bit little-endian characters as the text type holds them.
CString FromLittleEndianUtf16(const std::string& bytes) {
  // The halved size drops an odd last byte. Bytes 0x10 0x04 give the unit 0x0410.
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return CString::FromUtf16(units);
}

}  // namespace

CString CArchiveException::GetErrorMessage() const {
  const int count = static_cast<int>(sizeof kArchiveErrorTexts / sizeof kArchiveErrorTexts[0]);
  // A cause outside the table falls back to genericException, which keeps the index in bounds for
  // any int given to the constructor.
  const int cause = m_cause >= 0 && m_cause < count ? m_cause : genericException;
  return AfxFillFileName(kArchiveErrorTexts[cause], m_strFileName);
}

// A length of 300 (0x012C) gives FF 2C 01. The word form stops at 0xFFFD because the reader takes
// 0xFFFE as the mark of 16-bit text and 0xFFFF as the mark of a 32-bit length.
std::string ArchiveStringPrefix(uint32_t length) {
  std::string prefix;
  if (length < 0xFF) {
    prefix += static_cast<char>(length);
  } else if (length < 0xFFFE) {
    prefix += '\xFF';
    prefix += static_cast<char>(length & 0xFF);
    prefix += static_cast<char>(length >> 8);
  } else {
    prefix += "\xFF\xFF\xFF";
    for (int shift = 0; shift < 32; shift += 8) prefix += static_cast<char>((length >> shift) & 0xFF);
  }
  return prefix;
}

// On false, *prefixSize and *length are left as they were. Bytes FF 2C 01 give size 3 and length
// 300.
bool ParseArchiveStringPrefix(const char* bytes, size_t count, size_t* prefixSize, uint32_t* length) {
  const auto byte = [bytes](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  if (count < 1) return false;
  if (byte(0) != 0xFF) {
    *prefixSize = 1;
    *length = byte(0);
    return true;
  }
  if (count < 3) return false;
  const uint32_t word = byte(1) | (byte(2) << 8);
  if (word == 0xFFFE) return false;
  if (word != 0xFFFF) {
    *prefixSize = 3;
    *length = word;
    return true;
  }
  if (count < 7) return false;
  *prefixSize = 7;
  *length = byte(3) | (byte(4) << 8) | (byte(5) << 16) | (byte(6) << 24);
  return true;
}

CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), m_nMode(mode) {}

CArchive::CArchive(std::string* memory) : m_pFile(nullptr), m_pMemory(memory), m_nMode(store) {}

CArchive::~CArchive() {
  if (m_pMemory) {
    Flush();
    return;
  }
  if (m_pFile && IsStoring() && !m_strBuffer.IsEmpty()) {
    try {
      Flush();
    } catch (const CException&) {
      // Close reports write errors; a destructor must not raise.
    }
  }
}

void CArchive::Flush() {
  if (m_pMemory && !m_strBuffer.IsEmpty()) {
    m_pMemory->append(m_strBuffer.Str());
    m_strBuffer.Empty();
    return;
  }
  if (!m_pFile || !IsStoring() || m_strBuffer.IsEmpty()) return;
  std::string pending;
  // The buffer is emptied before the write, so if Write throws, these bytes are not sent again by
  // a later Flush or the destructor.
  pending.swap(m_strBuffer.Str());
  m_pFile->Write(pending.data(), static_cast<UINT>(pending.size()));
}

// If Flush throws, the archive stays attached. After a normal return, Read and Write raise
// genericException.
void CArchive::Close() {
  Flush();
  m_pFile = nullptr;
  m_pMemory = nullptr;
}

// Gives 0 without a file or when the position is past the end, so the unsigned subtraction cannot
// wrap.
uint64_t CArchive::Remaining() const {
  if (!m_pFile) return 0;
  const uint64_t length = m_pFile->GetLength();
  const uint64_t position = m_pFile->GetPosition();
  return length > position ? length - position : 0;
}

UINT CArchive::Read(void* buffer, UINT count) {
  if (!m_pFile) throw CArchiveException(CArchiveException::genericException);
  if (IsStoring()) throw CArchiveException(CArchiveException::writeOnly);
  return m_pFile->Read(buffer, count);
}

void CArchive::Write(const void* buffer, UINT count) {
  if (!m_pFile && !m_pMemory) throw CArchiveException(CArchiveException::genericException);
  if (IsLoading()) throw CArchiveException(CArchiveException::readOnly);
  m_strBuffer.Str().append(static_cast<const char*>(buffer), count);
  // Tested after the append, so one large write goes out whole instead of being split.
  if (m_strBuffer.Str().size() >= kFlushThreshold) Flush();
}

void CArchive::ReadExact(void* buffer, UINT count) {
  // The end-of-file error names no file, as the platform's archive reports it.
  if (Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::CheckRemaining(uint64_t count) const {
  if (count > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
}

uint8_t CArchive::ReadByte() {
  unsigned char b[1];
  ReadExact(b, 1);
  return b[0];
}

// Built byte by byte, so the result does not depend on the byte order of the machine.
uint16_t CArchive::ReadWord() {
  unsigned char b[2];
  ReadExact(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t CArchive::ReadDword() {
  unsigned char b[4];
  ReadExact(b, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

CArchive& CArchive::operator<<(UINT value) {
  const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  Write(b, 4);
  return *this;
}

CArchive& CArchive::operator<<(int value) { return *this << static_cast<UINT>(value); }

CArchive& CArchive::operator<<(const CString& text) {
  const uint32_t length = static_cast<uint32_t>(text.GetLength());
  const std::string prefix = ArchiveStringPrefix(length);
  Write(prefix.data(), static_cast<UINT>(prefix.size()));
  if (length > 0) Write(text.GetString(), length);
  return *this;
}

CArchive& CArchive::operator>>(UINT& value) {
  value = ReadDword();
  return *this;
}

CArchive& CArchive::operator>>(int& value) {
  value = static_cast<int>(ReadDword());
  return *this;
}

// The loop runs again only after the 16-bit mark: FF FE FF 03 sets wide, then reads length 3, so 6
// bytes of text follow.
CArchive& CArchive::operator>>(CString& text) {
  bool wide = false;
  uint32_t length = 0;
  for (;;) {
    const uint8_t first = ReadByte();
    if (first != 0xFF) {
      length = first;
      break;
    }
    const uint16_t word = ReadWord();
    if (word == 0xFFFE) {
      wide = true;  // 16-bit characters; the real length prefix follows
      continue;
    }
    length = word == 0xFFFF ? ReadDword() : word;
    break;
  }
  // Computed in 64 bits because doubling a 32-bit length could overflow and slip past the check
  // below.
  const uint64_t bytes = static_cast<uint64_t>(length) * (wide ? 2 : 1);
  // Checked before anything is allocated: a prefix never makes the reader reserve more than
  // the file still holds.
  CheckRemaining(bytes);
  // Bounds the size even when the file really holds that much, so the cast to UINT below loses
  // nothing.
  if (bytes > static_cast<uint64_t>(INT32_MAX)) throw CArchiveException(CArchiveException::endOfFile);
  std::string raw(static_cast<size_t>(bytes), '\0');
  if (bytes > 0) ReadExact(raw.data(), static_cast<UINT>(bytes));
  text = wide ? FromLittleEndianUtf16(raw) : CString(std::move(raw));
  return *this;
}
