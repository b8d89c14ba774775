#pragma once
// CZiffrantDlg: the main dialog. Its "=" command hands the input box's text to the calculation
// function (calc/Calculate.h) and shows the outcome (CalculateCommand.cpp); ZiffrantDlg.cpp
// holds the rest of the window side (start-up, settings, history, buffers, about box and links).

#include <string>

#include "calc/CalcLimits.h"
#include "calc/Calculate.h"
#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Dialog.h"
#include "platform/core/Types.h"
#include "ui/CalculationRunner.h"
#include "ui/KeptHistory.h"

class CZiffrantDlg : public CDialog {
public:
  explicit CZiffrantDlg(CWnd* pParent = nullptr);
  ~CZiffrantDlg() override;

  // The calculation's state, in declaration order.
  CString m_strHistory;
  CProgressCtrl m_ctlProgress;
  CEdit m_ctlInput;
  CString m_strInput;
  UINT m_nResultFracLen = 0;
  UINT m_nResultIntLen = 0;
  CString m_strShortResult;
  UINT m_nVisibleDigits = CalcLimits::kVisibleDigitsDefault;
  UINT m_nRounding = CalcLimits::kRoundingDefault;

  // Window-side state, in declaration order.
  CString m_strBuffers[10];
  UINT m_nReserved1;
  UINT m_nReserved2;
  UINT m_nReserved3;
  HICON m_hIcon;

  // Digits per part of a value (the capacity dialog); config.ini holds it after its other
  // fields only when it is not the default.
  UINT m_nCapacity = CalcLimits::kCapacityDefault;

  // Dialog overrides.
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Every command that leaves the window open ends with the focus in the input box.
  BOOL OnCommand(UINT id) override;

  // Window messages.
  void OnSysCommand(UINT nID, long lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

  // Commands.
  void OnMenuExit();
  void OnAbout();
  void OnReset();
  // "=": the input box's text calculated with the precision settings; the outcome shown.
  // The result and its history entry reach the disk as soon as the calculation ends.
  void OnCalculate();
  void OnExit();
  void OnHistory();
  // The buffer commands, each kind one consecutive range of ids (buffer 1 first).
  void OnReadBuffer(UINT nID);
  void OnWriteBuffer(UINT nID);
  void OnPrecision();
  // The capacity setting; the precision settings are brought within its ranges.
  void OnCapacity();
  void OnWww();
  void OnSaveHistory();
  void OnOpenHistory();
  void OnGuide();
  void OnEditUndo();

  // The stages of "=" on the window side (CalculateCommand.cpp).
  // The settings the next calculation runs with.
  CCalcSettings CalculationSettings() const;
  // Shows what a calculation of the input box's text gave: on success the result in the input
  // box (selected, copied to the clipboard, then the caret at the start), its forms and digit
  // counts in the displays, and a history entry; on a failure its message and, for a syntax
  // fault, its place marked; the progress bar back at 0.
  void ShowOutcome(const CCalcOutcome& outcome);
  // Checks m_strInput (trimmed, not empty) and removes its blanks; on the first broken rule
  // shows its message, marks the place in the input box and returns FALSE.
  BOOL CheckSyntax();
  // The value of an expression text as a canonical number text; "0" after the message of a
  // failed operation.
  CString Evaluate(CString text);
  CString FormatShortResult(CString text, UINT digits);
  CString FormatFullResult(CString text, UINT digits);

  // The calculation off the event loop (CalculatingWindow.cpp). While one runs the window
  // goes on painting and taking keys; the input box is read-only and the commands that would
  // conflict with it are disabled.
  bool IsCalculating() const { return m_calculation.IsRunning(); }
  // Stops a running calculation: the input, the history and the clipboard stay as they were.
  // Returns whether one ran.
  bool StopCalculation();

  // Settings file.
  void LoadSettings();
  void SaveSettings();
  // Stores what changed since the last store (the input, the settings, the buffers, the
  // history's new entries), after every command that leaves the window open. A failure is
  // shown once, not again until a store has succeeded.
  void SaveSoon();
  // The session ends (a signal, the session manager, the display gone): saves exactly what the
  // close box saves, once, without waiting for anyone (a failure goes to stderr), and no store
  // follows. TRUE when this call saved.
  BOOL SaveAtSessionEnd();
  // The session manager saves the session's state (it may go on): what changed is stored
  // without a message box (a failure goes to stderr); the window stays.
  void SaveForSessionManager();

  DECLARE_COMMAND_TABLE()

  // Window-side state (ui/).
 public:
  // Set once LoadSettings has run: a dialog that never loaded the settings never writes them.
  bool m_bSettingsLoaded = false;
  // Set once a way of closing the window (Exit, Esc, the close box) has saved, while the
  // window was still shown: the destructor then saves no second time.
  bool m_bSavedAtClose = false;
  // What this window knows of history.txt (ui/KeptHistory.h).
  CKeptHistoryState m_kept;
  // The bytes of config.ini this window read or wrote last, and whether the file must be
  // written at the next store even so (it was found damaged).
  std::string m_strSettingsKept;
  bool m_bSettingsMustWrite = false;
  // Set once the session's end has saved: nothing is stored after it.
  bool m_bSessionEnded = false;
  // The last failure SaveSoon showed.
  CString m_strSoonErrorShown;
  // Esc and the close box: the settings and the history are saved before the window goes.
  void OnCancel() override;

 private:
  // Shows the window calculating (input box read-only, conflicting commands disabled) or not.
  void ShowCalculating(bool calculating);
  void ShowProgress(int position);
  // The finish of a calculation (ended, failed or stopped): the window idle again, the outcome
  // shown.
  void OnCalculationEnded(const CCalcOutcome& outcome);
  bool m_bShowsCalculating = false;
  // Whether the modal run had ended when the running calculation started (a dialog used
  // without a window).
  bool m_bEndedAtCalculationStart = false;
  CCalculationRunner m_calculation;
};
