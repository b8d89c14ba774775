/*
 * Models a dialog's run, its data transfer and its command dispatch. DoModal resets the end state
 * and passes the dialog to the current host, a file-wide pointer that SetModalHost swaps.
 * UpdateData sends one CDataExchange through DoDataExchange, and its first failure makes the
 * remaining exchanges return early and keeps OnOK from ending the dialog. m_controls finds a
 * control by id, while m_ownedControls holds only those the dialog must destroy, so a bound member
 * control is in the first map alone.
 */
#include "platform/core/Dialog.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include "platform/core/MessageBox.h"

namespace {

class CHeadlessHost : public CModalHost {
public:
  int RunModal(CDialog& dialog) override {
    dialog.OnInitDialog();
    // OnInitDialog may already have ended the dialog, and that result then stands.
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
  }
};

CHeadlessHost g_headlessHost;
CModalHost* g_host = &g_headlessHost;

// Decimal digits with optional blanks around them, within 32 bits.
bool ParseUnsigned(const CString& text, UINT& value) {
  const std::string& s = text.Str();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t first = i;
  uint64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however long the text is.
    // With a 32-bit UINT, 4294967295 passes and 4294967296 fails.
    if (v > UINT_MAX) return false;
    ++i;
  }
  // Empty or blank text ends here, and so does "-5", because a sign is not a digit.
  if (i == first) return false;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i != s.size()) return false;
  value = static_cast<UINT>(v);
  return true;
}

}  // namespace

CModalHost* SetModalHost(CModalHost* host) {
  // The headless default is reported as nullptr, so handing the returned value back to
  // SetModalHost restores the earlier state in either case.
  CModalHost* previous = g_host == &g_headlessHost ? nullptr : g_host;
  g_host = host ? host : &g_headlessHost;
  return previous;
}

void CDataExchange::Fail() {
  if (m_bFailed) return;
  m_bFailed = true;
  if (m_idLastControl != 0) {
    // The offending field gets the focus, and an edit box its whole text selected.
    CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl);
    control->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(control)) edit->SetSel(0, -1);
  }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (pDX->Failed()) return;
  pDX->m_pDlgWnd->BindControl(id, control);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->Failed()) return;
  // Recorded before the transfer, because a later check such as DDV_MinMaxUInt gets no id and Fail
  // focuses the control noted here. A check therefore belongs right after the DDX_Text of its
  // value.
  pDX->m_idLastControl = id;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
  if (pDX->m_bSaveAndValidate)
    value = control->GetWindowText();
  else
    control->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
  if (pDX->Failed()) return;
  pDX->m_idLastControl = id;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
  if (pDX->m_bSaveAndValidate) {
    UINT parsed = 0;
    if (!ParseUnsigned(control->GetWindowText(), parsed)) {
      AfxMessageBox(CString::FromUtf8("Please enter a positive integer."), MB_ICONEXCLAMATION);
      pDX->Fail();
      return;
    }
    value = parsed;
  } else {
    CString text;
    text.Format("%u", value);
    control->SetWindowText(text);
  }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  // The member already holds the rejected number: with bounds 10 to 20, an entered 5 has been
  // stored by DDX_Text before this check makes UpdateData return FALSE.
  if (value < minValue || value > maxValue) {
    CString text;
    text.Format("Please enter an integer between %u and %u.", minValue, maxValue);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

CDialog::CDialog(UINT templateId) : m_nTemplateId(templateId) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
  // Without this reset, a second run of the same object would still count as ended and return the
  // old result.
  BeginModal();
  return g_host->RunModal(*this);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.Failed() ? FALSE : TRUE;
}

// Only records the result and notifies the peer, if there is one; returning from the modal run is
// up to the host.
void CDialog::EndDialog(int result) {
  m_bEnded = true;
  m_nResult = result;
  if (m_pPeer) m_pPeer->OnModelEndDialog();
}

CWnd* CDialog::AddDlgItem(int id, std::unique_ptr<CWnd> control) {
  auto it = m_controls.find(id);
  // The existing control wins, and the one passed in is destroyed on return.
  if (it != m_controls.end()) return it->second;
  control->Attach(this, id);
  // The command may have been disabled before its control existed.
  if (!IsCommandEnabled(static_cast<UINT>(id))) control->EnableWindow(FALSE);
  CWnd* raw = control.get();
  m_ownedControls[id] = std::move(control);
  m_controls[id] = raw;
  return raw;
}

void CDialog::OnSysCommand(UINT nID, long) {
  // The low four bits are ignored, so 0xF063 is compared as 0xF060.
  if ((nID & 0xFFF0u) == SC_CLOSE) SendMessage(WM_CLOSE);
}

// OnSysCommand, OnPaint and OnQueryDragIcon are not virtual, so a derived class's own version is
// reached here only through its table entry.
long CDialog::WindowProc(UINT message, UINT wParam, long lParam) {
  const CommandEntry* table = GetCommandTable();
  auto find = [table](UINT wanted) -> const CommandEntry* {
    if (!table) return nullptr;
    for (const CommandEntry* entry = table; !entry->IsEnd(); ++entry)
      if (entry->message == wanted) return entry;
    return nullptr;
  };
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam);
    case WM_SYSCOMMAND:
      if (const CommandEntry* entry = find(WM_SYSCOMMAND))
        (this->*(entry->sysCommandHandler))(wParam, lParam);
      else
        OnSysCommand(wParam, lParam);
      return 0;
    case WM_PAINT:
      if (const CommandEntry* entry = find(WM_PAINT))
        (this->*(entry->handler))();
      else
        OnPaint();
      return 0;
    case WM_QUERYDRAGICON:
      if (const CommandEntry* entry = find(WM_QUERYDRAGICON))
        return static_cast<long>((this->*(entry->cursorHandler))());
      return static_cast<long>(OnQueryDragIcon());
    // Going through OnCommand means that a table entry for IDCANCEL takes precedence over
    // OnCancel, and that closing does nothing while IDCANCEL is disabled.
    case WM_CLOSE:
      // A dialog closes as if Cancel had been chosen.
      OnCommand(IDCANCEL);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

CWnd* CDialog::GetDlgItem(int id) {
  auto it = m_controls.find(id);
  if (it != m_controls.end()) return it->second;
  // An unknown id gets a plain CWnd, so callers need no null check; BindControl can replace it
  // later.
  auto owned = std::make_unique<CWnd>();
  owned->Attach(this, id);
  CWnd* raw = owned.get();
  m_ownedControls[id] = std::move(owned);
  m_controls[id] = raw;
  return raw;
}

void CDialog::BindControl(int id, CWnd& control) {
  auto it = m_controls.find(id);
  // DoDataExchange runs on each UpdateData, so the same binding comes back repeatedly and must
  // change nothing.
  if (it != m_controls.end() && it->second == &control) return;
  if (it != m_controls.end()) {
    // The member takes over the state and the widget of the control it replaces.
    control.UserSetText(it->second->GetWindowText());
    control.SetPeer(it->second->GetPeer());
    if (m_pFocus == it->second) m_pFocus = &control;
  }
  control.Attach(this, id);
  m_controls[id] = &control;
  // Comes last because it destroys a control the dialog owned, whose text, peer and focus were
  // read above. Pointers to that control obtained earlier are invalid from here on. The bound
  // control is not owned and must outlive its use by the dialog.
  m_ownedControls.erase(id);
}

void CDialog::EnableCommand(UINT id, BOOL enable) {
  if (enable)
    m_disabledCommands.erase(id);
  else
    m_disabledCommands.insert(id);
  if (auto it = m_controls.find(static_cast<int>(id)); it != m_controls.end()) it->second->EnableWindow(enable);
  if (m_pPeer) m_pPeer->OnModelCommandEnable(id);
}

BOOL CDialog::OnCommand(UINT id) {
  if (!IsCommandEnabled(id)) return FALSE;
  if (const CommandEntry* entry = GetCommandTable()) {
    for (; !entry->IsEnd(); ++entry) {
      // Skips window message entries too; a range 2001 to 2003 serves 2002.
      if (!entry->Serves(id)) continue;
      if (entry->rangeHandler)
        (this->*(entry->rangeHandler))(id);
      else
        (this->*(entry->handler))();
      // Returning here keeps OnOK and OnCancel from also running when the table has its own entry
      // for their ids.
      return TRUE;
    }
  }
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}
