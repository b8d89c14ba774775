/*
 * Resolves paths to absolute ones and passes documents and addresses to one replaceable presenter,
 * which opens nothing until another is installed. A document's path is made absolute before the
 * presenter sees it, while an address goes through unchanged. The recorder swaps itself in as
 * presenter and puts the previous one back when it is destroyed.
 */
#include "platform/core/Shell.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

BOOL OpenNothing(const CShellTarget&) { return FALSE; }

ShellPresenter& Presenter() {
  static ShellPresenter presenter = OpenNothing;
  return presenter;
}

CString CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // The buffer doubles from 4096 up to 2097152 bytes; a failure at that size gives an empty
    // string.
    if (buffer.size() > (1u << 20)) return CString();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return CString(std::move(buffer));
}

}  // namespace

CString ShellAbsolutePath(const CString& path) {
  CString absolute = path;
  if (path.IsEmpty() || path[0] != '/') {
    CString folder = CurrentDirectory();
    // The root folder already ends in '/', so "/" and "a" give "/a", not "//a".
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += '/';
    absolute = folder + path;
  }
  // A link followed by ".." leads where the link's target is, not back to its folder: the
  // existing part is resolved by the file system, only the rest is cleaned as text.
  std::error_code error;
  const std::filesystem::path cleaned = std::filesystem::weakly_canonical(absolute.Str(), error);
  // If the file system cannot resolve the path, "." and ".." are removed as text only and links
  // stay unresolved.
  if (error) return CString(std::filesystem::path(absolute.Str()).lexically_normal().string());
  return CString(cleaned.string());
}

CString ShellProgramFolder() {
  std::string buffer(4096, '\0');
  for (;;) {
    // readlink writes no terminating zero, so the returned length alone says where the path ends.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return CString();
    // A result that fills the buffer may have been cut short: try again with more room.
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      break;
    }
    if (buffer.size() > (1u << 20)) return CString();
    buffer.resize(buffer.size() * 2);
  }
  const size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return CString();
  // A program directly in the root keeps the slash: "/prog" gives "/", while "/opt/prog" gives
  // "/opt".
  buffer.resize(slash == 0 ? 1 : slash);
  return CString(std::move(buffer));
}

BOOL ShellOpenDocument(const CString& path, std::function<void()> whenFailedLater) {
  return Presenter()(CShellTarget{CShellTarget::document, ShellAbsolutePath(path), std::move(whenFailedLater)});
}

BOOL ShellOpenUrl(const CString& address, std::function<void()> whenFailedLater) {
  return Presenter()(CShellTarget{CShellTarget::url, address, std::move(whenFailedLater)});
}

ShellPresenter SetShellPresenter(ShellPresenter presenter) {
  ShellPresenter previous = Presenter();
  Presenter() = presenter ? std::move(presenter) : ShellPresenter(OpenNothing);
  return previous;
}

CShellRecorder::CShellRecorder() {
  m_previous = SetShellPresenter([this](const CShellTarget& target) {
    m_targets.push_back(target);
    return TRUE;
  });
}

CShellRecorder::~CShellRecorder() { SetShellPresenter(m_previous); }
