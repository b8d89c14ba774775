#pragma once
// The "=" command as the main dialog runs it, without a window: the dialog's controls bound,
// progress range set, every message recorded instead of shown, the in-process clipboard
// emptied. No settings file is read or written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/Dialog.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"
#include "ui/ZiffrantDlg.h"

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
  // Types text into the input box (as the user would) and presses "="; returns whether the
  // command made a history entry.
  bool Calculate(const char* utf8) {
    m_dlg->m_ctlInput.UserSetText(CString::FromUtf8(utf8));
    return Press();
  }
  // Presses "=" on what the input box holds.
  bool Press() {
    const std::size_t before = m_dlg->m_strHistory.Str().size();
    m_dlg->OnCalculate();
    m_bSucceeded = m_dlg->m_strHistory.Str().size() != before;
    return m_bSucceeded;
  }
  std::string Box() const { return m_dlg->m_ctlInput.GetWindowText().ToUtf8(); }
  // What a display of the main dialog shows.
  std::string Text(int id) const { return m_dlg->GetDlgItemText(id).ToUtf8(); }

  CMessageRecorder m_messages;
  std::unique_ptr<CZiffrantDlg> m_dlg;
  // Whether the last Calculate made a history entry.
  bool m_bSucceeded = false;
};

inline std::string Utf8(const CString& s) { return s.ToUtf8(); }
inline std::string Utf8(const std::string& s) { return CString(s).ToUtf8(); }
