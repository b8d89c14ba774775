#pragma once
// CAccuracy: the precision dialog (template 134): the number of visible digits of a result and
// the number of fraction digits that results are rounded to.

#include "platform/core/Dialog.h"
#include "platform/core/Types.h"

class CAccuracy : public CDialog {
public:
  explicit CAccuracy(CWnd* pParent = nullptr);

  UINT m_nVisibleDigits;  // edit 1022, checked against CalcLimits' visible-digit range
  UINT m_nRounding;       // edit 1033, checked against CalcLimits' rounding range
  // The capacity setting, which the two ranges follow (not a field of the dialog).
  UINT m_nCapacity;

  void DoDataExchange(CDataExchange* pDX) override;
  // Confirms only fields that pass their checks and a rounding below the number of visible
  // digits. A refused field shows its prompt once; a rounding too large keeps the dialog open
  // without a word.
  void OnOK() override;
};
