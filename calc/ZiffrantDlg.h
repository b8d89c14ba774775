#pragma once
// CZiffrantDlg: the main dialog and owner of all calculator state. The calculation stages are
// defined in calc/ (no window needed); the window side (start-up, settings, history, buffers,
// about box and links) is defined in ui/.

#include "number/LargeValue.h"
#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Dialog.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>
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
  // Set once a way of closing the window (Exit, Esc, the close box) has saved, while the
  // window was still shown: the destructor then saves no second time.
  bool m_bSavedAtClose = false;
  // Set when a damaged history.txt could not be moved aside: this run does not overwrite it.
  bool m_bKeptHistoryLeftAlone = false;
  // Esc and the close box: the settings and the history are saved before the window goes.
  void OnCancel() override;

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
  // Where sign changes of products found the starts of their terms, one entry per bracket
  // level (outermost first), so that the next negative factor of a term needs no second walk
  // over it. kind: 1 the term's sign at `at`, 2 no sign and the enclosing "(" at `at`, 3 no sign
  // and the term starts the text; from: the "*" or "/" that walk started at; level: the
  // brackets around it.
  struct CTermStart {
    int level = 0;
    int kind = 0;
    int at = -1;
    int from = -1;
  };
  std::vector<CTermStart> m_termStarts;
  // The bracket level of the pending plus.
  int m_nPendingLevel = 0;
  // Text that OnCalculate holds aside right of m_strInput, reversed, and its ")" minus "(".
  std::string m_strHeld;
  int m_nHeldLevel = 0;
  // Characters the rewriting walked over in this calculation, and a 64th of the characters its
  // edits moved; past m_nRewriteWorkBound together (one to two seconds of work) the calculation
  // is refused rather than left running for minutes.
  std::uint64_t m_nRewriteWork = 0;
  std::uint64_t m_nRewriteMoved = 0;
  std::uint64_t m_nRewriteWorkBound = 3000000000ull;
  // The end of Operate: digit counts and progress of a result text.
  CString Finish(CString result);

 private:
  UINT EffectiveRounding() const;
  bool Divide(bool negative);
  bool RaisePower(bool negative);
  void RoundResult();
  CString CanonicalNumber(const CString& text);
  void RewriteRange(int lo, int hi, bool atSplice);
  // The bracket level at pos of the whole text (m_strInput and the text held aside).
  int LevelAt(int pos);
  // Moves the end of m_strInput from `keep` on into m_strHeld, and brings `count` characters of
  // it back, keeping m_nHeldLevel.
  void HoldAside(size_t keep);
  void BringBack(size_t count);
  // After a bracket [open, close] became a value `delta` characters longer: the remembered
  // term starts the change leaves in place.
  void TermStartsAfterSplice(int open, int delta);
};
