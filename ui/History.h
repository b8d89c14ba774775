#pragma once
// CHistory: the history dialog (template 132): the history text to read and edit, and a button
// that clears it.

#include "platform/core/CString.h"
#include "platform/core/Dialog.h"

class CHistory : public CDialog {
public:
  explicit CHistory(CWnd* pParent = nullptr);

  CString m_strText;  // edit 1015

  void DoDataExchange(CDataExchange* pDX) override;
  // Empties the text shown; the main history changes only when the dialog ends with OK.
  void OnClearAll();

  DECLARE_COMMAND_TABLE()
};
