#pragma once
// A calculation as the main dialog holds it, without the window: progress range set, every
// message recorded instead of shown, the in-process clipboard emptied.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Dialog.h"
#include "platform/core/MessageBox.h"
#include "res/resource.h"

// The calculation with its input box and progress bar placed in a bare dialog, which keeps
// the focus as the main dialog does.
class CHostedCalculation : public CCalculation {
public:
  CHostedCalculation() : m_host(IDD_ZIFFRANT_DIALOG) {
    m_ctlInput.Attach(&m_host, IDC_INPUT);
    m_ctlProgress.Attach(&m_host, IDC_PROGRESS);
  }

private:
  CDialog m_host;
};

inline std::unique_ptr<CCalculation> MakeDialog(UINT rounding = 50, UINT visibleDigits = 100) {
  std::unique_ptr<CCalculation> dlg = std::make_unique<CHostedCalculation>();
  dlg->m_nRounding = rounding;
  dlg->m_nVisibleDigits = visibleDigits;
  dlg->TransferData(FALSE);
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
  // What a display of the main dialog shows: the member bound to it.
  std::string Text(int id) const {
    CString text;
    switch (id) {
      case IDC_SHORT_RESULT: return m_dlg->m_strShortResult.ToUtf8();
      case IDC_INT_DIGITS: text.Format("%u", m_dlg->m_nResultIntLen); break;
      case IDC_FRAC_DIGITS: text.Format("%u", m_dlg->m_nResultFracLen); break;
      default: ADD_FAILURE() << "no display " << id; break;
    }
    return text.ToUtf8();
  }

  CMessageRecorder m_messages;
  std::unique_ptr<CCalculation> m_dlg;
};

inline std::string Utf8(const CString& s) { return s.ToUtf8(); }
