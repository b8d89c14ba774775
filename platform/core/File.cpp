#include "platform/core/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/MessageBox.h"

namespace {

// The platform's texts for file errors; %1 stands for the file name.
constexpr const char* kUnnamedFile = "an unnamed file";
constexpr const char* kFileErrorTexts[] = {
    "An unknown error occurred while accessing %1.",                  // none
    "An unknown error occurred while accessing %1.",                  // genericException
    "%1 was not found.",                                              // fileNotFound
    "%1 contains an invalid path.",                                   // badPath
    "%1 could not be opened because there are too many open files.",  // tooManyOpenFiles
    "Access to %1 was denied.",                                       // accessDenied
    "An incorrect file handle was associated with %1.",               // invalidFile
    "%1 could not be removed because it is the current directory.",   // removeCurrentDir
    "%1 could not be created because the directory is full.",         // directoryFull
    "Seek failed on %1",                                              // badSeek
    "A hardware I/O error was reported while accessing %1.",          // hardIO
    "A sharing violation occurred while accessing %1.",               // sharingViolation
    "A locking violation occurred while accessing %1.",               // lockViolation
    "Disk full while accessing %1.",                                  // diskFull
    "An attempt was made to access %1 past its end.",                 // endOfFile
};

// The folder part of a path, with its trailing '/' ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The mode a newly created file gets: the target's own mode if it exists, else 0666 less the
// process's umask.
mode_t ModeForReplacement(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The path a symbolic link leads to; any other path as it is.
std::string ResolveLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// The error a path of this kind is refused with, 0 for one that may be opened.
int RefusalOf(CFile::Kind kind) {
  switch (kind) {
    case CFile::kindDirectory:
      return EISDIR;
    case CFile::kindSpecial:
      return ENXIO;
    default:
      return 0;
  }
}

// The error for what fd refers to when it is not a regular file, else 0.
int RefusalOfOpened(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

// Whether path still names the file open as fd.
bool NamesFile(int dirFd, const char* path, int fd) {
  struct stat named {};
  struct stat opened {};
  return ::fstatat(dirFd, path, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Temporary files of a replacement of `base`: ".<base>.XXXXXX.tmp".
constexpr size_t kTempRandomLength = 6;
constexpr const char* kTempSuffix = ".tmp";

bool IsReplacementOf(const std::string& name, const std::string& prefix) {
  const size_t suffixLength = std::strlen(kTempSuffix);
  return name.size() == prefix.size() + kTempRandomLength + suffixLength && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffixLength, suffixLength, kTempSuffix) == 0;
}

// Removes the temporary files that replacements of `base` in `folder` left behind. A writer
// holds a lock on its temporary file from its creation until its rename, and the lock goes
// with the process: a file whose lock can be taken belongs to nobody alive.
void RemoveStaleReplacements(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  const std::string prefix = "." + base + ".";
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsReplacementOf(name, prefix)) continue;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (RefusalOfOpened(fd) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(dirFd, name, fd))
      ::unlinkat(dirFd, name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Puts a folder's entries (a rename into it) on the disk; failures change nothing for the
// caller, whose file is complete either way.
void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

CString AfxUnnamedFileName() { return CString(kUnnamedFile); }

CString AfxPathForDisplay(const CString& path) { return CString::FromUtf8(path.Str()); }

CString AfxFillFileName(const char* format, const CString& fileName) {
  CString text(format);
  text.Replace("%1", fileName.IsEmpty() ? kUnnamedFile : AfxPathForDisplay(fileName).GetString());
  return text;
}

int CException::ReportError(UINT type) const { return AfxMessageBox(GetErrorMessage(), type); }

int CFileException::OsErrorToCause(int osError) {
  switch (osError) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENXIO:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case ESPIPE:
      return badSeek;
    case EIO:
      return hardIO;
    case EBUSY:
    case ETXTBSY:
      return sharingViolation;
    case ENOLCK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return genericException;
  }
}

CString CFileException::GetErrorMessage() const {
  const int count = static_cast<int>(sizeof kFileErrorTexts / sizeof kFileErrorTexts[0]);
  const int cause = m_cause >= 0 && m_cause < count ? m_cause : genericException;
  return AfxFillFileName(kFileErrorTexts[cause], m_strFileName);
}

CFile::CFile() = default;

CFile::CFile(const CString& fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

CFile::~CFile() { Abort(); }

CFile::Kind CFile::GetKind(const CString& path) {
  struct stat st {};
  if (path.IsEmpty() || ::lstat(path.GetString(), &st) != 0) return kindMissing;
  if (S_ISLNK(st.st_mode) && ::stat(path.GetString(), &st) != 0) return kindBrokenLink;
  if (S_ISDIR(st.st_mode)) return kindDirectory;
  if (!S_ISREG(st.st_mode)) return kindSpecial;
  return ::faccessat(AT_FDCWD, path.GetString(), W_OK, AT_EACCESS) == 0 ? kindRegular : kindReadOnly;
}

BOOL CFile::Open(const CString& fileName, UINT openFlags, CFileException* error) {
  Abort();
  m_strFileName = fileName;
  m_nOpenFlags = openFlags;
  const std::string& name = fileName.Str();

  int access = O_RDONLY;
  if ((openFlags & 3) == modeWrite) access = O_WRONLY;
  if ((openFlags & 3) == modeReadWrite) access = O_RDWR;
  const bool create = (openFlags & modeCreate) != 0;
  const bool atomic = create && access != O_RDONLY && (openFlags & modeAtomicReplace) != 0 &&
                      (openFlags & modeNoTruncate) == 0;

  int fd = -1;
  int cause = -1;
  const Kind kind = GetKind(fileName);
  if (name.empty()) {
    errno = ENOENT;
  } else if (const int refusal = RefusalOf(kind)) {
    errno = refusal;
  } else if (create && kind == kindBrokenLink) {
    // Nothing to replace, and creating the file a dangling link names would write wherever it
    // points.
    cause = CFileException::badPath;
    errno = ENOENT;
  } else if (atomic && kind == kindReadOnly) {
    // An existing file that this user may not write is not replaced either (a read-only or
    // unreadable settings or history file stays as the user protected it).
    errno = EACCES;
  } else if (atomic) {
    fd = OpenReplacement(name);
  } else {
    int flags = access | O_CLOEXEC | O_NONBLOCK;
    if (create) flags |= O_CREAT;
    if (create && (openFlags & modeNoTruncate) == 0) flags |= O_TRUNC;
    fd = ::open(name.c_str(), flags, 0666);
    if (fd >= 0) {
      // Something else may have taken the name between the check and the open.
      if (const int refusal = RefusalOfOpened(fd)) {
        ::close(fd);
        fd = -1;
        errno = refusal;
      } else {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      }
    }
  }
  if (fd < 0) {
    const int osError = errno;
    if (cause < 0) cause = CFileException::OsErrorToCause(osError);
    if (error) *error = CFileException(cause, osError, fileName);
    m_strTempName.Empty();
    m_strReplaceTarget.Empty();
    return FALSE;
  }
  m_hFile = fd;
  return TRUE;
}

int CFile::OpenReplacement(const std::string& name) {
  // The temporary file lives in the target's folder, so the rename never crosses a file
  // system and replaces the target in one step. A symbolic link is followed: the file it
  // names is replaced, and the link stays.
  const std::string target = ResolveLink(name);
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  // Cleared before this save makes its own, so that a save killed at any moment leaves at most
  // one temporary file.
  RemoveStaleReplacements(folder, base);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temp = folder + "." + base + "." + std::string(kTempRandomLength, 'X') + kTempSuffix;
    const int fd = ::mkostemps(temp.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
    if (fd < 0) {
      if (errno == EEXIST) errno = EACCES;
      return -1;
    }
    // Locked at once; a cleaning save that got to the new file first removes it, so this one
    // starts again under another name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(AT_FDCWD, temp.c_str(), fd)) {
      ::fchmod(fd, ModeForReplacement(target));
      m_strTempName = CString(temp);
      m_strReplaceTarget = CString(target);
      return fd;
    }
    ::close(fd);
  }
  errno = EBUSY;
  return -1;
}

void CFile::Throw(int osError) const {
  throw CFileException(CFileException::OsErrorToCause(osError), osError, m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count) {
  if (m_hFile < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  char* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t got = ::read(m_hFile, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      Throw(errno);
    }
    if (got == 0) break;
    done += static_cast<UINT>(got);
  }
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (m_hFile < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  const char* in = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t put = ::write(m_hFile, in + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Throw(errno);
    }
    done += static_cast<UINT>(put);
  }
}

void CFile::Close() {
  if (m_hFile < 0) return;
  int osError = 0;
  if (!m_strTempName.IsEmpty()) {
    if (::fsync(m_hFile) != 0) osError = errno;
    // Whatever took the target's place meanwhile (a directory, a device node, a pipe) is not
    // replaced.
    struct stat st {};
    if (osError == 0 && ::lstat(m_strReplaceTarget.GetString(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode))
      osError = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    if (osError == 0) {
      if ((m_nOpenFlags & modeNoReplace) == 0) {
        if (::rename(m_strTempName.GetString(), m_strReplaceTarget.GetString()) != 0) osError = errno;
      } else if (::renameat2(AT_FDCWD, m_strTempName.GetString(), AT_FDCWD, m_strReplaceTarget.GetString(),
                             RENAME_NOREPLACE) != 0) {
        osError = errno;
        // A file system without the no-replace rename: a new link never replaces a file either.
        if (osError == EINVAL) {
          osError = ::link(m_strTempName.GetString(), m_strReplaceTarget.GetString()) == 0 ? 0 : errno;
          if (osError == 0) ::unlink(m_strTempName.GetString());
        }
      }
    }
    if (osError != 0) ::unlink(m_strTempName.GetString());
    // The new name reaches the disk too: a power cut after the save finds the new file.
    if (osError == 0) SyncFolderOf(m_strReplaceTarget.Str());
    // The lock on the temporary file ends only now, after its rename or removal.
    ::close(m_hFile);
    m_strTempName.Empty();
    m_strReplaceTarget.Empty();
  } else if (::close(m_hFile) != 0) {
    osError = errno;
  }
  m_hFile = -1;
  if (osError != 0) Throw(osError);
}

void CFile::Abort() {
  if (!m_strTempName.IsEmpty()) ::unlink(m_strTempName.GetString());
  if (m_hFile >= 0) ::close(m_hFile);
  m_hFile = -1;
  m_strTempName.Empty();
  m_strReplaceTarget.Empty();
}

uint64_t CFile::GetLength() const {
  struct stat st {};
  if (m_hFile < 0 || ::fstat(m_hFile, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t CFile::GetPosition() const {
  if (m_hFile < 0) return 0;
  const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

void CFile::Seek(uint64_t offset) {
  if (m_hFile < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (::lseek(m_hFile, static_cast<off_t>(offset), SEEK_SET) < 0) Throw(errno);
}

void CFile::SetLength(uint64_t length) {
  if (m_hFile < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0) Throw(errno);
}

void CFile::Flush() {
  if (m_hFile < 0) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (::fsync(m_hFile) != 0) Throw(errno);
}

BOOL CFile::LockExclusive(int waitMs) {
  if (m_hFile < 0) return FALSE;
  // Polled rather than blocking, so that a holder that never lets go (a stopped process)
  // delays the caller by waitMs at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(m_hFile, LOCK_EX | LOCK_NB) == 0) return TRUE;
    if (errno != EWOULDBLOCK && errno != EINTR) return FALSE;
    if (std::chrono::steady_clock::now() >= deadline) return FALSE;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

BOOL CFile::IsStillNamed() const {
  // Links followed: a name that is a link to the open file still names it.
  struct stat named {};
  struct stat opened {};
  return m_hFile >= 0 && ::stat(m_strFileName.GetString(), &named) == 0 && ::fstat(m_hFile, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}
