// Placeholder stages: each passes its text on unchanged until the real stage lands.
#include "calc/ZiffrantDlg.h"

void CZiffrantDlg::OnCalculate() {}
BOOL CZiffrantDlg::CheckSyntax() { return TRUE; }
void CZiffrantDlg::RewriteAfterSplice() {}
CString CZiffrantDlg::Evaluate(CString text) { return text; }
CString CZiffrantDlg::Operate(CString text) { return text; }
CString CZiffrantDlg::FormatShortResult(CString text, UINT) { return text; }
CString CZiffrantDlg::FormatFullResult(CString text, UINT) { return text; }
