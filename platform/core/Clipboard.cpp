/*
 * Routes clipboard reads and writes through one replaceable process-wide backend, which starts out
 * as a plain string held in the process.
 */
#include "platform/core/Clipboard.h"

namespace {

CString& ProcessClipboard() {
  static CString text;
  return text;
}

CClipboardBackend InProcess() {
  return {[](const CString& text) { ProcessClipboard() = text; }, [] { return ProcessClipboard(); }};
}

CClipboardBackend& Backend() {
  static CClipboardBackend backend = InProcess();
  return backend;
}

}  // namespace

void SetClipboardText(const CString& text) { Backend().setText(text); }
CString GetClipboardText() { return Backend().getText(); }

CClipboardBackend SetClipboardBackend(CClipboardBackend backend) {
  CClipboardBackend previous = Backend();
  // A backend lacking either function counts as empty, so reads and writes never go to different
  // places.
  Backend() = (backend.setText && backend.getText) ? std::move(backend) : InProcess();
  return previous;
}
