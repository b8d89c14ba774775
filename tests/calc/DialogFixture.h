#pragma once
// A headless main dialog as the calculation sees it: controls transferred once, progress range
// set, every message recorded instead of shown, the in-process clipboard emptied.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/ZiffrantDlg.h"
#include "platform/core/Clipboard.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"

inline std::unique_ptr<CZiffrantDlg> MakeDialog(UINT rounding = 50, UINT visibleDigits = 100) {
  auto dlg = std::make_unique<CZiffrantDlg>();
  dlg->m_nRounding = rounding;
  dlg->m_nVisibleDigits = visibleDigits;
  dlg->UpdateData(FALSE);
  dlg->m_ctlProgress.SetRange(0, 100);
  dlg->m_ctlProgress.SetPos(0);
  return dlg;
}

class CDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetClipboardText(CString());
    m_dlg = MakeDialog();
  }
  // Types text into the input box (as the user would) and presses "=".
  void Calculate(const char* utf8) {
    m_dlg->m_ctlInput.UserSetText(CString::FromUtf8(utf8));
    m_dlg->OnCalculate();
  }
  std::string Box() const { return m_dlg->m_ctlInput.GetWindowText().ToUtf8(); }
  std::string Text(int id) const { return m_dlg->GetDlgItemText(id).ToUtf8(); }

  CMessageRecorder m_messages;
  std::unique_ptr<CZiffrantDlg> m_dlg;
};

inline std::string Utf8(const CString& s) { return s.ToUtf8(); }
