/*
 * Runs both ways: the number goes into the edit box on opening and comes back, range-checked, on
 * OK.
 */
#include "ui/Capacity.h"

#include "calc/CalcLimits.h"
#include "res/resource.h"

CCapacity::CCapacity(CWnd* /*pParent*/) : CDialog(IDD_CAPACITY), m_nCapacity(CalcLimits::kCapacityDefault) {}

void CCapacity::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CAPACITY, m_nCapacity);
  DDV_MinMaxUInt(pDX, m_nCapacity, CalcLimits::kCapacityMin, CalcLimits::kCapacityMax);
}
