/*
 * Keeps two process-wide states for the fuzz targets, the scratch folder's path and the list of
 * recorded messages. PrepareScratchDirectory must run first, since CInScratchDirectory enters the
 * path it stores. Messages pile up across calls until TakeMessages empties the list.
 */
#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/MessageBox.h"

namespace FuzzSupport {
namespace {

std::vector<CShownMessage>& Shown() {
  static std::vector<CShownMessage> messages;
  return messages;
}

std::string& ScratchPath() {
  static std::string path;
  return path;
}

void RemoveScratch() {
  std::error_code ec;
  if (!ScratchPath().empty()) std::filesystem::remove_all(ScratchPath(), ec);
}

}  // namespace

void PrepareScratchDirectory() {
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
  std::string pattern = (base / "ziffrant-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("ziffrant fuzz: scratch folder");
    std::abort();
  }
  ScratchPath() = pattern;
  // Registered after ScratchPath's static string is constructed, so at exit the handler runs
  // before that string is destroyed.
  std::atexit(RemoveScratch);
  SetMessageBoxPresenter([](const CString& text, UINT type) {
    Shown().push_back({text, type});
    return IDOK;
  });
}

// The open descriptor, not a path, leads back to the previous folder.
CInScratchDirectory::CInScratchDirectory() : m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_previous < 0 || ::chdir(ScratchPath().c_str()) != 0) Fail("cannot enter the scratch folder");
}

CInScratchDirectory::~CInScratchDirectory() {
  if (::fchdir(m_previous) != 0) Fail("cannot leave the scratch folder");
  ::close(m_previous);
}

std::vector<CShownMessage> TakeMessages() {
  std::vector<CShownMessage> taken;
  taken.swap(Shown());
  return taken;
}

void WriteFileBytes(const char* name, const uint8_t* data, size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail(std::string("cannot write ") + name);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done; a return of 0 counts as
  // failure, or it could spin forever.
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put <= 0) Fail(std::string("cannot write ") + name);
    done += static_cast<size_t>(put);
  }
  ::close(fd);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "ziffrant fuzz: check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace FuzzSupport
