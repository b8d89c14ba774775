#pragma once
// CCalculation: the "=" command and its state, without any window. The main dialog holds it
// (and binds its members to the controls through data exchange); ziffrant-calc and the tests
// use it on its own.
//
// The command is a pipeline, one stage per file: the syntax check (SyntaxCheck.cpp), the parse
// (Parse.cpp), the evaluation on exact values (Evaluate.cpp) and the formatting of the result
// (Format.cpp); Calculation.cpp runs them in order and keeps the command's bookkeeping
// (history, progress, displays, clipboard).

#include <cstdint>
#include <string>
#include <vector>

#include "calc/CalcLimits.h"
#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Types.h"

enum class CFailure;
class CEvaluation;

class CCalculation {
public:
  CCalculation();
  virtual ~CCalculation();
  CCalculation(const CCalculation&) = delete;
  CCalculation& operator=(const CCalculation&) = delete;

  // State, in declaration order.
  CString m_strHistory;
  CProgressCtrl m_ctlProgress;
  CEdit m_ctlInput;
  CString m_strInput;
  UINT m_nResultFracLen = 0;
  UINT m_nResultIntLen = 0;
  CString m_strShortResult;
  UINT m_nOperations = 0;
  int m_nProgress = 0;
  int m_nProgressStep = 0;
  UINT m_nVisibleDigits = CalcLimits::kVisibleDigitsDefault;
  UINT m_nRounding = CalcLimits::kRoundingDefault;

  // The "=" command: check, evaluate, format, record in the history, show the result and put
  // it on the clipboard.
  void OnCalculate();

  // The stages, public for the tests.
  // Checks m_strInput (trimmed, not empty) and removes its blanks; on the first broken rule
  // shows its message, marks the place in the input box and returns FALSE.
  BOOL CheckSyntax();
  // The rules one at a time, reporting the first broken one (CheckSyntax runs them only when
  // the one-pass test of PassesSyntaxRules finds a fault).
  BOOL CheckSyntaxRuleByRule();
  static bool PassesSyntaxRules(const CString& text);
  // The value of a checked text with at least one binary operator, as a canonical number text;
  // "0" with m_bCalcFailed set (message shown) when an operation fails.
  CString Evaluate(CString text);
  // One operation "[+][-]A op B" (A and B digits with at most one comma, "%" skipped) as the
  // evaluation computes it, counted on the displays and the progress bar.
  CString Operate(CString text);
  CString FormatShortResult(CString text, UINT digits);
  CString FormatFullResult(CString text, UINT digits);

  // Transfers between the members and the controls (saveAndValidate: from the controls). The
  // dialog uses its data exchange; on its own the calculation moves the input box's text.
  virtual void TransferData(BOOL saveAndValidate);

  // Set when an operation fails (division by zero, capacity, memory): the calculation stops.
  bool m_bCalcFailed = false;
  // Set by OnCalculate: TRUE when the last command produced a result (history entry made).
  bool m_bCalcSucceeded = false;
  // Set by OnCalculate when the syntax check refused the last command.
  bool m_bSyntaxError = false;
  // Where the syntax check found the fault in the checked text (-1: no selection).
  int m_nErrorSelStart = -1;
  int m_nErrorSelEnd = -1;
  // When set, every operation is appended as its text "[-]A op B" (tests pin the order).
  std::vector<CString>* m_pOperateLog = nullptr;
  // Bookkeeping steps of the last evaluation besides the arithmetic (tests count them).
  std::uint64_t m_nWork = 0;

private:
  UINT EffectiveRounding() const;
  CString CanonicalNumber(const CString& text);
  CString EvaluateChecked(const std::string& text);
  // A failure's message and "0", or the result with its digit counts recorded.
  CString Outcome(CFailure failure, const CEvaluation& evaluation, std::string& result);
  // Shows the message of a failed operation and marks the calculation failed.
  void Fail(const char* message);
  void MoveProgress();

  // White space in front of the checked text in the input box.
  int m_nTypedLead = 0;
  // The binary operators of the text the syntax check passed last: every operator but a sign.
  UINT m_nCheckedOperators = 0;
};
