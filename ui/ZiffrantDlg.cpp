// The main dialog's window side: start-up, the window messages, Reset, Exit, Undo, the memory
// buffers, the history commands, the precision command, the settings file, the manual and the
// web page. Every command that leaves the window open leaves the focus in the input box.
#include "ui/ZiffrantDlg.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/core/Archive.h"
#include "platform/core/File.h"
#include "platform/core/FileDialog.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Shell.h"
#include "res/resource.h"
#include "ui/AboutDlg.h"
#include "ui/Accuracy.h"
#include "ui/Capacity.h"
#include "ui/History.h"
#include "ui/OpenTargets.h"
#include "ui/SettingsFile.h"
#include "ui/UiTexts.h"

using namespace UiTexts;

CZiffrantDlg::CZiffrantDlg(CWnd* /*pParent*/)
    : CDialog(IDD_ZIFFRANT_DIALOG), m_strShortResult("0"), m_nReserved1(0), m_nReserved2(0), m_nReserved3(0), m_hIcon(IDR_MAINFRAME) {
  for (CString& buffer : m_strBuffers) buffer = " ";
}

// A window that was closed some other way (its modal run ended from outside) still keeps the
// user's files.
CZiffrantDlg::~CZiffrantDlg() {
  if (!m_bSavedAtClose && !m_bSessionEnded) SaveSettings();
}

void CZiffrantDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS, m_ctlProgress);
  DDX_Control(pDX, IDC_INPUT, m_ctlInput);
  DDX_Text(pDX, IDC_INPUT, m_strInput);
  DDX_Text(pDX, IDC_FRAC_DIGITS, m_nResultFracLen);
  DDX_Text(pDX, IDC_INT_DIGITS, m_nResultIntLen);
  DDX_Text(pDX, IDC_SHORT_RESULT, m_strShortResult);
}

BOOL CZiffrantDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About item goes into the system menu, if the window has one.
  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    const CString strAboutMenu = LoadResString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  LoadSettings();

  m_ctlProgress.SetRange(0, 100);
  m_ctlProgress.SetPos(0);
  return TRUE;
}

void CZiffrantDlg::OnSysCommand(UINT nID, long lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    // A system command does not pass through OnCommand, which sees to the focus of the others.
    m_ctlInput.SetFocus();
  } else {
    // The close box stops a running calculation, then closes the window as ever.
    if ((nID & 0xFFF0) == SC_CLOSE) StopCalculation();
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CZiffrantDlg::OnPaint() {
  if (IsIconic()) {
    // A minimised window shows its icon centred in the client area.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CZiffrantDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CZiffrantDlg::OnMenuExit() { OnExit(); }

void CZiffrantDlg::OnAbout() {
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
}

void CZiffrantDlg::OnReset() {
  m_nResultIntLen = 0;
  m_nResultFracLen = 0;
  m_strInput = "";
  m_strShortResult = "0";
  UpdateData(FALSE);
  m_ctlInput.SetFocus();
}

void CZiffrantDlg::OnExit() {
  StopCalculation();
  SaveSettings();
  m_bSavedAtClose = true;
  CDialog::OnOK();
  // A transfer that failed keeps the window open: its closing is still to come.
  if (!IsEnded()) m_bSavedAtClose = false;
}

void CZiffrantDlg::OnCancel() {
  // Esc during a calculation stops it and leaves the window open.
  if (StopCalculation()) return;
  SaveSettings();
  m_bSavedAtClose = true;
  CDialog::OnCancel();
}

void CZiffrantDlg::OnEditUndo() { m_ctlInput.Undo(); }

BOOL CZiffrantDlg::OnCommand(UINT id) {
  const BOOL handled = CDialog::OnCommand(id);
  // Typing goes on in the input box after any command, and Enter calculates instead of
  // repeating the command of a button that would otherwise keep the focus.
  if (handled && !IsEnded()) m_ctlInput.SetFocus();
  return handled;
}

// Memory buffers: entries 1 to 3 of m_strBuffers, buffer k served by the k-th id of its range.

static_assert(ID_WRITE_BUFFER2 == ID_WRITE_BUFFER1 + 1 && ID_WRITE_BUFFER3 == ID_WRITE_BUFFER1 + 2);
static_assert(ID_READ_BUFFER2 == ID_READ_BUFFER1 + 1 && ID_READ_BUFFER3 == ID_READ_BUFFER1 + 2);

void CZiffrantDlg::OnWriteBuffer(UINT nID) {
  assert(nID >= ID_WRITE_BUFFER1 && nID <= ID_WRITE_BUFFER3);
  UpdateData(TRUE);
  m_strBuffers[1 + (nID - ID_WRITE_BUFFER1)] = m_strInput;
}

void CZiffrantDlg::OnReadBuffer(UINT nID) {
  assert(nID >= ID_READ_BUFFER1 && nID <= ID_READ_BUFFER3);
  UpdateData(TRUE);
  m_strInput += m_strBuffers[1 + (nID - ID_READ_BUFFER1)];
  UpdateData(FALSE);
  // The text went in at the end: the caret follows it there.
  const int end = m_ctlInput.GetWindowTextLength();
  m_ctlInput.SetSel(end, end);
}

// History.

void CZiffrantDlg::OnHistory() {
  CHistory dlgHistory(nullptr);
  dlgHistory.m_strText = m_strHistory;
  if (dlgHistory.DoModal() == IDOK && dlgHistory.m_strText != m_strHistory) {
    m_strHistory = std::move(dlgHistory.m_strText);
    KeptHistoryEdited(*this);
  }
}

void CZiffrantDlg::OnSaveHistory() {
  CFileDialog dlgFile(FALSE, kHistoryExtension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      nullptr, nullptr);
  if (dlgFile.DoModal() != IDOK) return;
  if (dlgFile.GetFileExt().Compare(kHistoryExtension) != 0) {
    AfxMessageBox(CString::FromUtf8(kNotTxtFile));
    return;
  }
  try {
    CFile file(dlgFile.GetPathName(), kUserFileReplaceFlags);
    CArchive ar(&file, CArchive::store);
    ar << m_strHistory;
    ar.Close();
    file.Close();
  } catch (const CException& e) {
    e.ReportError();
  }
}

void CZiffrantDlg::OnOpenHistory() {
  CFileDialog dlgFile(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                      kHistoryFilter, this);
  if (dlgFile.DoModal() != IDOK) return;
  try {
    CFile file(dlgFile.GetPathName(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // Read aside first: a file that fails to load leaves the current history as it was.
    CString strLoaded;
    ar >> strLoaded;
    ar.Close();
    file.Close();
    // Entries a failed store still holds reach history.txt first; the file opened to look at
    // is not added to it: history.txt keeps what it held, and the window's new entries.
    if (m_bSettingsLoaded && !m_bSessionEnded) {
      CString errors;
      StoreKeptHistory(*this, &errors);
      if (!errors.IsEmpty()) AfxMessageBox(errors, MB_OK | MB_ICONSTOP);
    }
    m_strHistory = std::move(strLoaded);
    KeptHistoryReplacedByOpenedFile(*this);
  } catch (const CException& e) {
    e.ReportError();
  }
}

// Precision and settings.

void CZiffrantDlg::OnPrecision() {
  CAccuracy dlgAccuracy;
  dlgAccuracy.m_nVisibleDigits = m_nVisibleDigits;
  dlgAccuracy.m_nRounding = m_nRounding;
  dlgAccuracy.m_nCapacity = m_nCapacity;
  if (dlgAccuracy.DoModal() == IDOK) {
    m_nVisibleDigits = dlgAccuracy.m_nVisibleDigits;
    m_nRounding = dlgAccuracy.m_nRounding;
  }
}

void CZiffrantDlg::OnCapacity() {
  CCapacity dlgCapacity;
  dlgCapacity.m_nCapacity = m_nCapacity;
  if (dlgCapacity.DoModal() != IDOK) return;
  m_nCapacity = dlgCapacity.m_nCapacity;
  // A smaller capacity narrows the precision ranges: the settings follow, the rounding staying
  // below the visible digits.
  m_nVisibleDigits = std::min<UINT>(m_nVisibleDigits, CalcLimits::VisibleDigitsMax(m_nCapacity));
  m_nRounding = std::min<UINT>({m_nRounding, CalcLimits::RoundingMax(m_nCapacity), m_nVisibleDigits - 1});
}

void CZiffrantDlg::LoadSettings() {
  m_bSettingsLoaded = true;
  LoadUserFiles(*this);
  UpdateData(FALSE);
}

void CZiffrantDlg::SaveSettings() {
  // A dialog that never loaded the settings (tests, the command line) never writes them.
  if (!m_bSettingsLoaded || m_bSessionEnded) return;
  CString errors;
  StoreUserFiles(*this, &errors);
  // One message for the whole save, while the window is still shown; the old files are still
  // in place.
  if (!errors.IsEmpty()) AfxMessageBox(errors, MB_OK | MB_ICONSTOP);
  m_strSoonErrorShown.Empty();
}

void CZiffrantDlg::SaveSoon() {
  if (!m_bSettingsLoaded || m_bSessionEnded) return;
  CString errors;
  StoreUserFiles(*this, &errors);
  if (!errors.IsEmpty() && errors != m_strSoonErrorShown) AfxMessageBox(errors, MB_OK | MB_ICONSTOP);
  m_strSoonErrorShown = errors;
}

BOOL CZiffrantDlg::SaveAtSessionEnd() {
  if (!m_bSettingsLoaded || m_bSessionEnded || m_bSavedAtClose) return FALSE;
  SaveForSessionManager();
  m_bSessionEnded = true;
  return TRUE;
}

void CZiffrantDlg::SaveForSessionManager() {
  if (!m_bSettingsLoaded || m_bSessionEnded || m_bSavedAtClose) return;
  CString errors;
  StoreUserFiles(*this, &errors);
  if (!errors.IsEmpty()) std::fprintf(stderr, "ziffrant: %s\n", errors.ToUtf8().c_str());
}

// The manual and the web page: fixed targets only, never through a command line; one that
// cannot be opened is named in a message.

void CZiffrantDlg::OnGuide() { OpenDocumentOrSay(FindGuide(ShellProgramFolder())); }

void CZiffrantDlg::OnWww() { OpenUrlOrSay(CString::FromUtf8(kWebAddress)); }

BEGIN_COMMAND_TABLE(CZiffrantDlg)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_COMMAND(ID_MENU_EXIT, &CZiffrantDlg::OnMenuExit)
  ON_COMMAND(ID_ABOUT, &CZiffrantDlg::OnAbout)
  ON_COMMAND(IDC_RESET, &CZiffrantDlg::OnReset)
  ON_COMMAND(IDC_CALCULATE, &CZiffrantDlg::OnCalculate)
  ON_COMMAND(IDC_EXIT, &CZiffrantDlg::OnExit)
  ON_COMMAND(IDC_HISTORY, &CZiffrantDlg::OnHistory)
  ON_COMMAND(ID_VIEW_HISTORY, &CZiffrantDlg::OnHistory)
  ON_COMMAND_RANGE(ID_READ_BUFFER1, ID_READ_BUFFER3, &CZiffrantDlg::OnReadBuffer)
  ON_COMMAND_RANGE(ID_WRITE_BUFFER1, ID_WRITE_BUFFER3, &CZiffrantDlg::OnWriteBuffer)
  ON_COMMAND(ID_PRECISION, &CZiffrantDlg::OnPrecision)
  ON_COMMAND(ID_CAPACITY, &CZiffrantDlg::OnCapacity)
  ON_COMMAND(ID_WWW, &CZiffrantDlg::OnWww)
  ON_COMMAND(ID_SAVE_HISTORY, &CZiffrantDlg::OnSaveHistory)
  ON_COMMAND(ID_OPEN_HISTORY, &CZiffrantDlg::OnOpenHistory)
  ON_COMMAND(ID_GUIDE, &CZiffrantDlg::OnGuide)
  ON_COMMAND(IDC_GUIDE, &CZiffrantDlg::OnGuide)
  ON_COMMAND(ID_HELP, &CZiffrantDlg::OnGuide)
  ON_COMMAND(ID_EDIT_UNDO, &CZiffrantDlg::OnEditUndo)
END_COMMAND_TABLE()
