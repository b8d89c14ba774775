#include "ui/Accuracy.h"

#include "res/resource.h"

CAccuracy::CAccuracy(CWnd* /*pParent*/)
    : CDialog(IDD_ACCURACY), m_nVisibleDigits(100), m_nRounding(0) {}

void CAccuracy::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_VISIBLE_DIGITS, m_nVisibleDigits);
  DDV_MinMaxUInt(pDX, m_nVisibleDigits, 12, 1000);
  DDX_Text(pDX, IDC_ROUNDING, m_nRounding);
  DDV_MinMaxUInt(pDX, m_nRounding, 1, 1000);
}

void CAccuracy::OnOK() {
  // One transfer per press of OK: a refused field has shown its prompt once and holds the
  // focus. The standard OK handling is not used, since it would transfer (and prompt) again.
  if (!UpdateData(TRUE)) return;
  if (m_nRounding < m_nVisibleDigits) EndDialog(IDOK);
}
