#pragma once
// CFile: a binary file of the file system, and CFileException, the error it raises.
// Errors are raised as exceptions (by value, derived from CException); the catcher shows the
// exception's own text with ReportError (stop icon), as the platform's dispatch does.

#include <cstdint>
#include <string>

#include "platform/core/CString.h"
#include "platform/core/Types.h"

// Base of the platform's exceptions.
class CException {
public:
  virtual ~CException() = default;
  // The exception's own text, file name filled in.
  virtual CString GetErrorMessage() const = 0;
  // Shows GetErrorMessage() in a message box (stop icon by default); returns the button.
  int ReportError(UINT type = MB_OK | MB_ICONSTOP) const;
};

class CFileException : public CException {
public:
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
  CFileException(int cause = none, int osError = 0, const CString& fileName = CString())
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // The cause for an errno value.
  static int OsErrorToCause(int osError);
  // The platform's text for the cause, %1 filled with the file name ("an unnamed file" when
  // it has none): "%1 was not found.", "An attempt was made to access %1 past its end.", ...
  CString GetErrorMessage() const override;

  int m_cause;
  int m_lOsError;
  CString m_strFileName;
};

// The platform's name for a file without a name, used in error texts.
CString AfxUnnamedFileName();
// A path (the file system's bytes, UTF-8) as a message shows it, in the code page: a character
// the code page lacks, and a byte that is no UTF-8, shows as "?". Only the message loses them.
CString AfxPathForDisplay(const CString& path);
// format with %1 replaced by fileName shown as a path, or by AfxUnnamedFileName() when it is
// empty.
CString AfxFillFileName(const char* format, const CString& fileName);

class CFile {
public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyWrite = 0x0020,
    modeCreate = 0x1000,      // create the file, truncating an existing one
    modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
    typeBinary = 0x8000,      // every file is binary here; accepted for the model's sake
    // With modeCreate|modeWrite: the bytes go to a temporary file in the same folder, and Close
    // renames it over the named file. Until then the old file stays untouched; a file that is
    // not closed (an error, Abort, destruction) leaves the old one as it was. Temporary files
    // that a killed process left for the same name are removed; one that a live process is
    // still writing is not (it holds a lock on it until its rename is done).
    modeAtomicReplace = 0x00010000,
    // With modeAtomicReplace: Close puts the finished file in place only where the name is
    // still free, and raises accessDenied (EEXIST) where another file took it meanwhile.
    modeNoReplace = 0x00020000,
  };

  // What a path names, symbolic links followed.
  enum Kind {
    kindMissing,     // nothing there, not even a link
    kindRegular,     // a regular file this process may write
    kindReadOnly,    // a regular file this process may not write
    kindDirectory,   // a directory
    kindSpecial,     // a device, a named pipe or a socket
    kindBrokenLink,  // a link that leads nowhere (or round in a circle)
  };
  static Kind GetKind(const CString& path);

  CFile();
  // Opens the file; raises CFileException on failure.
  CFile(const CString& fileName, UINT openFlags);
  // Closes without raising (an unfinished atomic replacement is discarded).
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens the file; on failure fills *error (if given) and returns FALSE.
  // Only regular files (or links to them) are opened: a directory, device, pipe or socket is
  // refused as accessDenied, and nothing is ever opened in a way that waits (a pipe without a
  // writer, a device that blocks): the kind is checked first, the open does not wait, and the
  // kind of what was opened is checked once more.
  BOOL Open(const CString& fileName, UINT openFlags, CFileException* error = nullptr);
  // Reads up to count bytes; returns how many were read (fewer only at the end of the file).
  UINT Read(void* buffer, UINT count);
  // Writes all count bytes or raises CFileException.
  void Write(const void* buffer, UINT count);
  // Flushes and closes; raises CFileException if the data could not be stored.
  void Close();
  // Closes without raising and discards an unfinished atomic replacement.
  void Abort();

  uint64_t GetLength() const;
  uint64_t GetPosition() const;
  // Moves the position to offset bytes from the start; raises CFileException.
  void Seek(uint64_t offset);
  // Cuts or extends the file to length bytes; raises CFileException.
  void SetLength(uint64_t length);
  // Puts what was written so far on the disk (fsync); raises CFileException.
  void Flush();
  // Takes the exclusive lock that the windows sharing a file agree on (an advisory lock,
  // released by Close or the end of the process), waiting up to waitMs for another holder to
  // release it. FALSE when it stayed taken.
  BOOL LockExclusive(int waitMs);
  // Whether the name given to Open still names the file that is open (nobody replaced it).
  BOOL IsStillNamed() const;
  BOOL IsOpen() const { return m_hFile >= 0; }
  // The name as given to Open.
  const CString& GetFilePath() const { return m_strFileName; }

private:
  [[noreturn]] void Throw(int osError) const;
  int OpenReplacement(const std::string& name);

  int m_hFile = -1;
  UINT m_nOpenFlags = 0;
  CString m_strFileName;
  CString m_strTempName;       // the temporary file of an atomic replacement
  CString m_strReplaceTarget;  // the file it replaces on Close (a link's target)
};
