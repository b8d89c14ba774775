/*
 * Runs a file choice through one replaceable presenter function and derives the parts of the name
 * from the path it reports. DoModal clears the path and calls the presenter, which stores its
 * choice with SetPathName; the name getters then read that stored path. The presenter is shared by
 * all dialogs of the process.
 */
#include "platform/core/FileDialog.h"

namespace {

int CancelAlways(CFileDialog&) { return IDCANCEL; }

FileDialogPresenter& Presenter() {
  static FileDialogPresenter presenter = CancelAlways;
  return presenter;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, UINT flags,
                         const char* filter, CWnd* parentWnd)
    : m_bOpenFileDialog(openFileDialog),
      m_strDefExt(defExt),
      m_strInitialFileName(fileName),
      m_nFlags(flags),
      m_strFilter(filter),
      m_pParentWnd(parentWnd) {}

int CFileDialog::DoModal() {
  m_strPathName.Empty();
  const int result = Presenter()(*this);
  // IDOK without a path counts as a cancel, so after IDOK the path is never empty.
  if (result != IDOK || m_strPathName.IsEmpty()) {
    m_strPathName.Empty();
    return IDCANCEL;
  }
  // A name typed without an extension gets the default one, as the platform's dialog adds it.
  if (!m_strDefExt.IsEmpty() && GetFileName().Find('.') < 0) m_strPathName += "." + m_strDefExt;
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  // Without a '/' ReverseFind gives -1, so Mid starts at 0 and takes the whole path.
  return m_strPathName.Mid(m_strPathName.ReverseFind('/') + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".txt" gives an empty title.
  return dot < 0 ? name : name.Left(dot);
}

std::vector<CFileDialog::FilterEntry> CFileDialog::GetFilterEntries() const {
  std::vector<FilterEntry> entries;
  int pos = 0;
  const int length = m_strFilter.GetLength();
  while (pos < length) {
    const int bar1 = m_strFilter.Find('|', pos);
    if (bar1 < 0 || bar1 == pos) break;  // "||" ends the list
    int bar2 = m_strFilter.Find('|', bar1 + 1);
    // A last pattern without its closing bar runs to the end of the string.
    if (bar2 < 0) bar2 = length;
    entries.push_back({m_strFilter.Mid(pos, bar1 - pos), m_strFilter.Mid(bar1 + 1, bar2 - bar1 - 1)});
    pos = bar2 + 1;
  }
  return entries;
}

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter) {
  FileDialogPresenter previous = Presenter();
  Presenter() = presenter ? std::move(presenter) : FileDialogPresenter(CancelAlways);
  return previous;
}
