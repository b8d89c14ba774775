#include "ui/Accuracy.h"

#include "calc/CalcLimits.h"
#include "res/resource.h"

using namespace CalcLimits;

// The precision command overwrites both values before the dialog is shown.
CAccuracy::CAccuracy(CWnd* /*pParent*/)
    : CDialog(IDD_ACCURACY), m_nVisibleDigits(kVisibleDigitsDefault), m_nRounding(0),
      m_nCapacity(kCapacityDefault) {}

void CAccuracy::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_VISIBLE_DIGITS, m_nVisibleDigits);
  DDV_MinMaxUInt(pDX, m_nVisibleDigits, kVisibleDigitsMin, VisibleDigitsMax(m_nCapacity));
  DDX_Text(pDX, IDC_ROUNDING, m_nRounding);
  DDV_MinMaxUInt(pDX, m_nRounding, kRoundingMin, RoundingMax(m_nCapacity));
}

void CAccuracy::OnOK() {
  // One transfer per press of OK: a refused field has shown its prompt once and holds the
  // focus. The standard OK handling is not used, since it would transfer (and prompt) again.
  if (!UpdateData(TRUE)) return;
  if (RoundingBelowVisibleDigits(m_nRounding, m_nVisibleDigits)) EndDialog(IDOK);
}
