#include "ui/History.h"

#include "res/resource.h"

CHistory::CHistory(CWnd* /*pParent*/) : CDialog(IDD_HISTORY) {}

void CHistory::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_HISTORY_TEXT, m_strText);
}

void CHistory::OnClearAll() {
  m_strText.Empty();
  UpdateData(FALSE);
}

BEGIN_COMMAND_TABLE(CHistory)
  ON_COMMAND(IDC_CLEAR_ALL, &CHistory::OnClearAll)
END_COMMAND_TABLE()
