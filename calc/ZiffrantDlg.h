#pragma once
// CZiffrantDlg: the main dialog and owner of all calculator state. The calculation stages are
// defined in calc/ (no window needed); the window side (start-up, settings, history, buffers,
// about box and links) is defined in ui/.

#include "number/LargeValue.h"
#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Dialog.h"
#include "platform/core/Types.h"

#include <vector>

class CZiffrantDlg : public CDialog {
public:
  explicit CZiffrantDlg(CWnd* pParent = nullptr);
  ~CZiffrantDlg() override;

  // State, in declaration order.
  CString m_strHistory;
  CProgressCtrl m_ctlProgress;
  CEdit m_ctlInput;
  CString m_strInput;
  UINT m_nResultFracLen;
  UINT m_nResultIntLen;
  CString m_strShortResult;
  LargeValue m_lvOperand1;
  LargeValue m_lvOperand2;
  LargeValue m_lvResult;
  CString m_strBuffers[10];
  UINT m_nOperations;
  int m_nProgress;
  int m_nProgressStep;
  UINT m_nVisibleDigits;
  UINT m_nRounding;
  UINT m_nReserved1;
  UINT m_nReserved2;
  UINT m_nReserved3;
  HICON m_hIcon;

  // Dialog overrides.
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Window messages.
  void OnSysCommand(UINT nID, long lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

  // Commands.
  void OnMenuExit();
  void OnAbout();
  void OnReset();
  void OnCalculate();
  void OnExit();
  void OnHistory();
  void OnReadBuffer1();
  void OnReadBuffer2();
  void OnReadBuffer3();
  void OnWriteBuffer1();
  void OnWriteBuffer2();
  void OnWriteBuffer3();
  void OnPrecision();
  void OnWww();
  void OnSaveHistory();
  void OnOpenHistory();
  void OnGuide();
  void OnEditUndo();

  // Settings file.
  void LoadSettings();
  void SaveSettings();

  // Calculation stages.
  BOOL CheckSyntax();
  void RewriteAfterSplice();
  CString Evaluate(CString text);
  CString Operate(CString text);
  CString FormatShortResult(CString text, UINT digits);
  CString FormatFullResult(CString text, UINT digits);

  DECLARE_COMMAND_TABLE()

  // Window-side state (ui/).
 public:
  // Set once LoadSettings has run: a dialog that never loaded the settings never writes them.
  bool m_bSettingsLoaded = false;

  // Calculation-side state (calc/).
 public:
  // Set by Operate when a division by zero or a capacity overflow stops the calculation.
  bool m_bCalcFailed = false;
  // Set by OnCalculate: TRUE when the last command produced a result (history entry made).
  bool m_bCalcSucceeded = false;
  // Set by OnCalculate when the syntax check refused the last command.
  bool m_bSyntaxError = false;
  // Where the syntax check selected the fault in the checked text (-1: no selection).
  int m_nErrorSelStart = -1;
  int m_nErrorSelEnd = -1;
  // When set, Operate appends every operation text it receives (tests pin the order).
  std::vector<CString>* m_pOperateLog = nullptr;
  // The syntax rules one at a time, reporting the first broken one (CheckSyntax runs them only
  // when the one-pass test of PassesSyntaxRules finds a fault); public for the tests.
  BOOL CheckSyntaxRuleByRule();
  static bool PassesSyntaxRules(const CString& text);
  // Where the last bracket value was put into m_strInput; -1 when RewriteAfterSplice must look
  // at the whole text.
  int m_nSplicePos = -1;
  // Position of a "+" that a sign change left directly after "(", folded at the next rewrite.
  int m_nPendingPlus = -1;
  // Where the last sign change of a product found the start of its term, so that the next
  // negative factor of the same term needs no second walk over it. m_nTermKind: 0 unknown,
  // 1 the term's sign at m_nTermAt, 2 no sign and the enclosing "(" at m_nTermAt, 3 no sign and
  // the term starts the text. m_nTermFrom: the "*" or "/" that walk started at.
  int m_nTermKind = 0;
  int m_nTermAt = -1;
  int m_nTermFrom = -1;
  // The end of Operate: digit counts and progress of a result text.
  CString Finish(CString result);

 private:
  UINT EffectiveRounding() const;
  bool Divide(bool negative);
  bool RaisePower(bool negative);
  void RoundResult();
  CString CanonicalNumber(const CString& text);
  void RewriteRange(int lo, int hi, bool atSplice);
};
