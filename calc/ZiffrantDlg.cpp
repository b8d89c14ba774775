/*
 * Sets the calculator's starting state and ties the dialog's fields to members, which hold the
 * typed text and the results between exchanges.
 */
#include "calc/ZiffrantDlg.h"

#include "res/resource.h"

CZiffrantDlg::CZiffrantDlg(CWnd* /*pParent*/)
    : CDialog(IDD_ZIFFRANT_DIALOG),
      m_nResultFracLen(0),
      m_nResultIntLen(0),
      m_strShortResult("0"),
      m_nOperations(0),
      m_nProgress(0),
      m_nProgressStep(0),
      m_nVisibleDigits(100),
      m_nRounding(50),
      m_nReserved1(0),
      m_nReserved2(0),
      m_nReserved3(0),
      m_hIcon(IDR_MAINFRAME) {
  // A buffer starts as one blank, so a test for an empty string does not detect an unused one.
  for (CString& buffer : m_strBuffers) buffer = " ";
}

void CZiffrantDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The direction in pDX decides whether the text calls below fill members from controls or
  // controls from members.
  DDX_Control(pDX, IDC_PROGRESS, m_ctlProgress);
  DDX_Control(pDX, IDC_INPUT, m_ctlInput);
  DDX_Text(pDX, IDC_INPUT, m_strInput);
  DDX_Text(pDX, IDC_FRAC_DIGITS, m_nResultFracLen);
  DDX_Text(pDX, IDC_INT_DIGITS, m_nResultIntLen);
  DDX_Text(pDX, IDC_SHORT_RESULT, m_strShortResult);
}
