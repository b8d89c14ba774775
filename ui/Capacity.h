#pragma once
// CCapacity: the capacity dialog: the digits each part of a value holds (integer digits, and
// fraction digits), within CalcLimits' capacity range.

#include "platform/core/Dialog.h"
#include "platform/core/Types.h"

class CCapacity : public CDialog {
public:
  explicit CCapacity(CWnd* pParent = nullptr);

  UINT m_nCapacity;  // edit 1041

  void DoDataExchange(CDataExchange* pDX) override;
};
