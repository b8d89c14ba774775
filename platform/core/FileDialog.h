#pragma once
// CFileDialog: the open and save file dialogs. DoModal goes through the file-dialog presenter:
// the widget layer installs one that shows a real file dialog, tests install a script that
// picks a name. The headless default cancels.

#include <functional>
#include <vector>

#include "platform/core/Controls.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

enum : UINT {
  OFN_READONLY = 0x00000001u,
  OFN_OVERWRITEPROMPT = 0x00000002u,  // ask before replacing an existing file (save)
  OFN_HIDEREADONLY = 0x00000004u,     // no read-only check box
  OFN_NOCHANGEDIR = 0x00000008u,
  OFN_PATHMUSTEXIST = 0x00000800u,
  OFN_FILEMUSTEXIST = 0x00001000u,    // only an existing file can be chosen (open)
};

class CFileDialog {
public:
  struct FilterEntry {
    CString strDescription;  // "Ziffra History Files (*.txt)"
    CString strPattern;      // "*.txt" (several patterns separated by ';')
  };

  // filter: pairs "description|pattern|", ended by an extra "|" ("Text (*.txt)|*.txt||").
  CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
              UINT flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parentWnd = nullptr);
  virtual ~CFileDialog() = default;

  // Runs the presenter; IDOK once a name was chosen, IDCANCEL otherwise. On IDOK a chosen name
  // without an extension gets the default extension (as the platform's dialog adds it).
  virtual int DoModal();

  // The chosen name as the presenter gave it (with the default extension added).
  CString GetPathName() const { return m_strPathName; }
  // The part after the last '/': "name.txt".
  CString GetFileName() const;
  // The extension of the file name without its dot ("txt"), "" if it has none.
  CString GetFileExt() const;
  // The file name without its extension.
  CString GetFileTitle() const;

  // For the presenter.
  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
  const CString& GetDefExt() const { return m_strDefExt; }
  const CString& GetInitialFileName() const { return m_strInitialFileName; }
  UINT GetFlags() const { return m_nFlags; }
  const CString& GetFilter() const { return m_strFilter; }
  std::vector<FilterEntry> GetFilterEntries() const;
  CWnd* GetParentWnd() const { return m_pParentWnd; }
  // The presenter reports the chosen name before it returns IDOK.
  void SetPathName(const CString& pathName) { m_strPathName = pathName; }

private:
  BOOL m_bOpenFileDialog;
  CString m_strDefExt;
  CString m_strInitialFileName;
  UINT m_nFlags;
  CString m_strFilter;
  CWnd* m_pParentWnd;
  CString m_strPathName;
};

// Shows the dialog (and calls SetPathName on a choice); returns IDOK or IDCANCEL.
using FileDialogPresenter = std::function<int(CFileDialog& dialog)>;
// Installs the presenter; returns the previous one. An empty one restores the headless default,
// which returns IDCANCEL.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);
