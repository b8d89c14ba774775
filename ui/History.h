#pragma once
// CHistory: the history dialog (template 132): the history text to read and edit, and a button
// that clears it.

#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Dialog.h"

class CHistory : public CDialog {
public:
  explicit CHistory(CWnd* pParent = nullptr);

  CString m_strText;  // edit 1015
  CEdit m_ctlText;    // edit 1015 itself

  void DoDataExchange(CDataExchange* pDX) override;
  // Opens with the focus in the text, the caret after its last character and nothing
  // selected, so that a keystroke adds to the history instead of replacing it. Returns FALSE:
  // the focus is set here, not given to the first control.
  BOOL OnInitDialog() override;
  // Empties the text shown; the main history changes only when the dialog ends with OK.
  void OnClearAll();

  DECLARE_COMMAND_TABLE()
};
