#include "platform/core/Shell.h"

#include <unistd.h>

#include <string>

namespace {

BOOL OpenNothing(const CShellTarget&) { return FALSE; }

ShellPresenter& Presenter() {
  static ShellPresenter presenter = OpenNothing;
  return presenter;
}

CString CurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return CString();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return CString(std::move(buffer));
}

}  // namespace

BOOL ShellOpenDocument(const CString& path) {
  CString absolute = path;
  if (path.IsEmpty() || path[0] != '/') {
    CString folder = CurrentDirectory();
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += '/';
    absolute = folder + path;
  }
  return Presenter()(CShellTarget{CShellTarget::document, absolute});
}

BOOL ShellOpenUrl(const CString& address) {
  return Presenter()(CShellTarget{CShellTarget::url, address});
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
