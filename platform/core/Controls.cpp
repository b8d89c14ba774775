/*
 * Holds the state of windows, menus, edit boxes and progress bars, and passes changes made by code
 * on to an optional peer. Setters store the new state first and call the peer afterwards, so a
 * peer that reads the model back sees the new values. Input travels the other way through the User
 * methods, which do not notify the peer. An edit box may lag behind its widget, so its methods
 * call Refresh before they rely on text or selection.
 */
#include "platform/core/Controls.h"

#include <algorithm>

#include "platform/core/Clipboard.h"
#include "platform/core/Dialog.h"

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    default:
      return 0;
  }
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const CString& text) {
  // A separator drops the id and text passed in, so its id reads back as 0.
  if (flags & MF_SEPARATOR)
    m_items.push_back({flags, 0u, CString()});
  else
    m_items.push_back({flags, id, text});
  return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
  return m_items[static_cast<size_t>(position)].nId;
}

CString CMenu::GetMenuString(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return CString();
  return m_items[static_cast<size_t>(position)].strText;
}

CMenu* CWnd::GetSystemMenu(BOOL) { return m_pPeer ? m_pPeer->GetSystemMenu() : nullptr; }

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  HICON& slot = bigIcon ? m_hIconBig : m_hIconSmall;
  const HICON previous = slot;
  slot = icon;
  if (m_pPeer) m_pPeer->OnModelIcon(bigIcon != FALSE);
  return previous;
}

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  int width = 0;
  int height = 0;
  if (m_pPeer && m_pPeer->GetClientSize(width, height)) {
    rect->right = width;
    rect->bottom = height;
  }
}

long CWnd::SendMessage(UINT message, UINT wParam, long lParam) {
  return WindowProc(message, wParam, lParam);
}

long CWnd::WindowProc(UINT message, UINT, long) {
  if (message == WM_ICONERASEBKGND && m_pPeer) m_pPeer->EraseIconBackground();
  return 0;
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
  if (!m_pWnd || !m_pWnd->GetPeer() || icon == 0) return FALSE;
  m_pWnd->GetPeer()->DrawIcon(x, y, icon);
  return TRUE;
}

void CWnd::SetWindowText(const CString& text) {
  m_strText = text;
  if (m_pPeer) m_pPeer->OnModelText();
}

void CWnd::SetFocus() {
  if (m_pOwner) m_pOwner->SetFocusControl(this);
  if (m_pPeer) m_pPeer->OnModelFocus();
}

// The owner holds the focus, so a control without an owner never has it.
bool CWnd::HasFocus() const { return m_pOwner && m_pOwner->GetFocusControl() == this; }

void CWnd::EnableWindow(BOOL enable) {
  m_bEnabled = enable ? TRUE : FALSE;
  if (m_pPeer) m_pPeer->OnModelEnable();
}

// Takes text and selection from the peer, but only after UserChanged marked them stale. The mark
// is cleared before the pull, so a read made during PullEdit does not pull again.
void CEdit::Refresh() const {
  if (!m_bStale) return;
  m_bStale = false;
  if (!m_pPeer) return;
  int start = m_nSelStart;
  int end = m_nSelEnd;
  m_pPeer->PullEdit(m_strText, start, end);
  const int length = ClampedPosition(m_strText.GetLength());
  // The peer may report the ends in either order or beyond the text; the stored pair is ordered
  // and within it.
  m_nSelStart = std::clamp(std::min(start, end), 0, length);
  m_nSelEnd = std::clamp(std::max(start, end), 0, length);
}

void CEdit::SetWindowText(const CString& text) {
  // Fetches typed text that has not been taken over yet, so that Undo brings back what the user
  // last saw. Setting an equal text keeps the earlier undo step.
  Refresh();
  if (text != m_strText) {
    m_strUndo = std::move(m_strText);  // replaced just below
    m_bCanUndo = true;
  }
  m_nSelStart = m_nSelEnd = 0;
  CWnd::SetWindowText(text);
}

void CEdit::UserSetText(const CString& text) {
  // The reported text is the newest, so a pending pull is dropped.
  m_bStale = false;
  if (text == m_strText) return;
  m_strUndo = std::move(m_strText);
  m_bCanUndo = true;
  m_strText = text;
  m_nSelStart = std::min(m_nSelStart, ClampedPosition(text.GetLength()));
  m_nSelEnd = std::min(m_nSelEnd, ClampedPosition(text.GetLength()));
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  Refresh();
  const int length = ClampedPosition(m_strText.GetLength());
  if (start < 0) {
    // Removes the selection and leaves the caret where the selection ended.
    m_nSelStart = m_nSelEnd;
  } else {
    // With length 5, SetSel(2, -1) selects 2..5 and SetSel(4, 1) is swapped to 1..4.
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    if (start > end) std::swap(start, end);
    m_nSelStart = start;
    m_nSelEnd = end;
  }
  m_bLastScroll = !noScroll;
  if (m_pPeer) m_pPeer->OnModelSelection(m_bLastScroll);
}

CString CEdit::GetSelText() const {
  Refresh();
  return m_strText.Mid(m_nSelStart, m_nSelEnd - m_nSelStart);
}

void CEdit::UserSetSel(int start, int end) {
  Refresh();
  const int length = ClampedPosition(m_strText.GetLength());
  m_nSelStart = std::clamp(std::min(start, end), 0, length);
  m_nSelEnd = std::clamp(std::max(start, end), 0, length);
}

void CEdit::Copy() {
  Refresh();
  // An empty selection leaves the clipboard's text alone.
  if (m_nSelEnd > m_nSelStart) SetClipboardText(GetSelText());
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
  m_bReadOnly = readOnly != FALSE;
  if (m_pPeer) m_pPeer->OnModelReadOnly();
  return TRUE;
}

BOOL CEdit::Undo() {
  if (m_bReadOnly) return FALSE;
  // The widget's own history goes first; the model's single step serves only when the peer
  // declines or is absent.
  if (m_pPeer && m_pPeer->Undo()) return TRUE;
  Refresh();
  if (!m_bCanUndo) return FALSE;
  // The swap keeps the undone text as the next undo step, so a second call brings it back.
  std::swap(m_strText, m_strUndo);
  m_nSelStart = m_nSelEnd = std::min(m_nSelEnd, ClampedPosition(m_strText.GetLength()));
  if (m_pPeer) m_pPeer->OnModelText();
  return TRUE;
}

void CProgressCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  // The bounds may come in descending order, hence the min and max. A position of 80 becomes 50
  // when the range shrinks to 0..50.
  m_nPos = std::clamp(m_nPos, std::min(lower, upper), std::max(lower, upper));
  if (m_pPeer) m_pPeer->OnModelRange();
}

int CProgressCtrl::SetPos(int pos) {
  const int previous = m_nPos;
  // An out-of-range position stops at the nearer bound: 120 in the default range is stored as 100.
  m_nPos = std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
  if (m_pPeer) m_pPeer->OnModelPosition();
  return previous;
}
