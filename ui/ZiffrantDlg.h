#pragma once
// CZiffrantDlg: the main dialog. It holds the calculation (CCalculation, calc/) and binds its
// members to the controls; this folder defines the window side (start-up, settings, history,
// buffers, about box and links).

#include "calc/Calculation.h"
#include "platform/core/CString.h"
#include "platform/core/Controls.h"
#include "platform/core/Dialog.h"
#include "platform/core/Types.h"

class CZiffrantDlg : public CDialog, public CCalculation {
public:
  explicit CZiffrantDlg(CWnd* pParent = nullptr);
  ~CZiffrantDlg() override;

  // Window-side state, in declaration order (the calculation's state is CCalculation's).
  CString m_strBuffers[10];
  UINT m_nReserved1;
  UINT m_nReserved2;
  UINT m_nReserved3;
  HICON m_hIcon;

  // Dialog overrides.
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Every command that leaves the window open ends with the focus in the input box.
  BOOL OnCommand(UINT id) override;
  // The calculation moves its members through the dialog's data exchange.
  void TransferData(BOOL saveAndValidate) override { UpdateData(saveAndValidate); }

  // Window messages.
  void OnSysCommand(UINT nID, long lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

  // Commands.
  void OnMenuExit();
  void OnAbout();
  void OnReset();
  void OnCalculate() { CCalculation::OnCalculate(); }
  void OnExit();
  void OnHistory();
  // The buffer commands, each kind one consecutive range of ids (buffer 1 first).
  void OnReadBuffer(UINT nID);
  void OnWriteBuffer(UINT nID);
  void OnPrecision();
  void OnWww();
  void OnSaveHistory();
  void OnOpenHistory();
  void OnGuide();
  void OnEditUndo();

  // Settings file.
  void LoadSettings();
  void SaveSettings();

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
};
