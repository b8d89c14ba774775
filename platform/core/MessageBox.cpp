/*
 * Sends message texts to one replaceable presenter, which is stderr until another is installed,
 * and lets a recorder take that place for its lifetime.
 */
#include "platform/core/MessageBox.h"

#include <cstdio>

namespace {

int PrintToStderr(const CString& text, UINT) {
  std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
  return IDOK;
}

MessageBoxPresenter& Presenter() {
  static MessageBoxPresenter presenter = PrintToStderr;
  return presenter;
}

}  // namespace

int AfxMessageBox(const CString& text, UINT type) { return Presenter()(text, type); }

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  MessageBoxPresenter previous = Presenter();
  Presenter() = presenter ? std::move(presenter) : MessageBoxPresenter(PrintToStderr);
  return previous;
}

CMessageRecorder::CMessageRecorder() {
  // The presenter holds this, so the recorder must stay at its address while installed.
  m_previous = SetMessageBoxPresenter([this](const CString& text, UINT type) {
    m_entries.push_back({text, type});
    return IDOK;
  });
}

// Nested recorders must end in reverse order, or a destroyed one would be installed again.
CMessageRecorder::~CMessageRecorder() { SetMessageBoxPresenter(m_previous); }

int CMessageRecorder::Count(const char* utf8Text) const {
  const CString wanted = CString::FromUtf8(utf8Text);
  int count = 0;
  for (const Entry& entry : m_entries)
    if (entry.text == wanted) ++count;
  return count;
}
