#pragma once
// Controls as models: each keeps its own state and works without any window. A widget layer
// attaches a peer that shows the state and reports the user's input back into the model, so
// the model is always current and the dialog logic never needs a display.

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

// A text position as the controls keep it (int): a text longer than INT_MAX characters is
// selected and measured up to INT_MAX, never at a negative position.
inline int ClampedPosition(std::int64_t position) {
  return static_cast<int>(std::clamp<std::int64_t>(position, 0, INT_MAX));
}

class CDialog;
class CMenu;

// Window messages that reach a dialog besides commands, and the system commands among them.
enum : UINT {
  WM_PAINT = 0x000Fu,
  WM_CLOSE = 0x0010u,
  WM_ICONERASEBKGND = 0x0027u,
  WM_QUERYDRAGICON = 0x0037u,
  WM_COMMAND = 0x0111u,
  WM_SYSCOMMAND = 0x0112u,
};
enum : UINT {
  SC_MINIMIZE = 0xF020u,
  SC_CLOSE = 0xF060u,
  SC_RESTORE = 0xF120u,
};
// System metrics asked for by painting code.
enum : int {
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
};
// The size of the platform's big and small icons.
int GetSystemMetrics(int index);

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Implemented by the widget layer; the model calls it after code changed the state.
class CControlPeer {
public:
  virtual ~CControlPeer() = default;
  virtual void OnModelText() {}
  virtual void OnModelSelection(bool /*scrollCaret*/) {}
  virtual void OnModelFocus() {}
  virtual void OnModelEnable() {}
  // Edit control: it became read-only or editable again.
  virtual void OnModelReadOnly() {}
  virtual void OnModelRange() {}
  virtual void OnModelPosition() {}
  // Edit control: undo the last edit in the widget (which holds the real undo history).
  // Returns false when the widget leaves undo to the model.
  virtual bool Undo() { return false; }
  // Edit control whose widget keeps what the user typed and selected: fills in the text and
  // the selection (model positions). The model asks only after the widget reported a change
  // (CEdit::UserChanged), so a keystroke never costs a pass over the whole text.
  virtual void PullEdit(CString& /*text*/, int& /*selStart*/, int& /*selEnd*/) {}

  // Window peers (a dialog's own window).
  virtual void OnModelIcon(bool /*bigIcon*/) {}
  virtual void OnModelEndDialog() {}
  // A dialog's command was enabled or disabled (its menu item follows).
  virtual void OnModelCommandEnable(UINT /*id*/) {}
  // The window's system menu; nullptr when the window has none.
  virtual CMenu* GetSystemMenu() { return nullptr; }
  virtual bool IsMinimized() const { return false; }
  // The client area's size in pixels; false when the peer cannot tell.
  virtual bool GetClientSize(int& /*width*/, int& /*height*/) const { return false; }
  // Painting through a paint context (only while the window paints).
  virtual void EraseIconBackground() {}
  virtual void DrawIcon(int /*x*/, int /*y*/, HICON /*icon*/) {}
};

// A menu as a model: items with a command number and a text, or separators.
enum : UINT {
  MF_STRING = 0x0000u,
  MF_SEPARATOR = 0x0800u,
};
class CMenu {
public:
  struct Item {
    UINT nFlags;
    UINT nId;
    CString strText;
  };
  BOOL AppendMenu(UINT flags, UINT id = 0, const CString& text = CString());
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // 0 for a separator, -1 for a position outside the menu.
  UINT GetMenuItemID(int position) const;
  CString GetMenuString(int position) const;
  const std::vector<Item>& Items() const { return m_items; }

private:
  std::vector<Item> m_items;
};

class CWnd {
public:
  CWnd() = default;
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  int GetDlgCtrlID() const { return m_nId; }
  CDialog* GetOwner() const { return m_pOwner; }

  virtual void SetWindowText(const CString& text);
  CString GetWindowText() const {
    Refresh();
    return m_strText;
  }
  int GetWindowTextLength() const {
    Refresh();
    return ClampedPosition(m_strText.GetLength());
  }

  // Gives this control the keyboard focus in its dialog.
  void SetFocus();
  bool HasFocus() const;
  void EnableWindow(BOOL enable);
  BOOL IsWindowEnabled() const { return m_bEnabled; }

  // A window's system menu (revert is accepted for the model's sake); nullptr when the window
  // has none, which is how a headless dialog and the Linux window answer.
  CMenu* GetSystemMenu(BOOL revert);
  // Big (TRUE) or small icon of the window; returns the previous one.
  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const { return bigIcon ? m_hIconBig : m_hIconSmall; }
  BOOL IsIconic() const { return m_pPeer && m_pPeer->IsMinimized() ? TRUE : FALSE; }
  // The client area in pixels (0, 0, width, height); empty without a window.
  void GetClientRect(CRect* rect) const;
  // Sends a window message and returns its result. Commands (WM_COMMAND with the id as
  // wParam) go through the command table; WM_ICONERASEBKGND erases the background behind a
  // minimised window's icon.
  long SendMessage(UINT message, UINT wParam = 0, long lParam = 0);

  // Binding, used by the dialog and the widget layer.
  void Attach(CDialog* owner, int id) { m_pOwner = owner; m_nId = id; }
  void SetPeer(CControlPeer* peer) { m_pPeer = peer; }
  CControlPeer* GetPeer() const { return m_pPeer; }
  // The user typed or pasted: the widget layer reports the new text (no peer call back).
  virtual void UserSetText(const CString& text) { m_strText = text; }

protected:
  // The default handling of a window message (SendMessage calls it).
  virtual long WindowProc(UINT message, UINT wParam, long lParam);
  // Brings the state up to date with a widget that holds newer input (an edit box whose user
  // typed since the model last looked).
  virtual void Refresh() const {}

  // Mutable: a read may first take the newer text over from the widget.
  mutable CString m_strText;
  CControlPeer* m_pPeer = nullptr;

private:
  HICON m_hIconBig = 0;
  HICON m_hIconSmall = 0;
  CDialog* m_pOwner = nullptr;
  int m_nId = 0;
  BOOL m_bEnabled = TRUE;
};

// Edit box: text, selection (start..end, end exclusive), caret at the selection's end,
// copy of the selection to the clipboard and one level of undo, as the platform's edit does.
class CEdit : public CWnd {
public:
  // Replaces the whole text as one edit that Undo takes back (the widget's own undo, too), so
  // a text shown by the program (a result, a buffer read, Reset) can be undone like typing.
  // The caret goes to the start.
  void SetWindowText(const CString& text) override;
  void UserSetText(const CString& text) override;

  // Positions are clamped to the text; -1 as end means the end of the text; start -1 removes
  // the selection. noScroll FALSE scrolls the caret into view.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const {
    Refresh();
    start = m_nSelStart;
    end = m_nSelEnd;
  }
  CString GetSelText() const;
  // Reported by the widget layer when the user moves the selection.
  void UserSetSel(int start, int end);
  // Reported by a widget layer that keeps the text itself: the user changed the text or the
  // selection, and the model takes both from its peer when next asked.
  void UserChanged() { m_bStale = true; }
  bool LastSelScrolled() const { return m_bLastScroll; }

  // Copies the selection (if any) to the clipboard.
  void Copy();
  // Undoes the last edit: swaps the text with the one before it. A read-only box keeps its
  // text (FALSE).
  BOOL Undo();
  BOOL CanUndo() const { return m_bCanUndo; }
  // A read-only box keeps its text against the user's typing, pasting and undo; the program
  // still sets it, and the user still selects, scrolls and copies. Returns TRUE.
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  BOOL IsReadOnly() const { return m_bReadOnly ? TRUE : FALSE; }

protected:
  void Refresh() const override;

private:
  mutable int m_nSelStart = 0;
  mutable int m_nSelEnd = 0;
  mutable bool m_bStale = false;
  bool m_bLastScroll = false;
  CString m_strUndo;
  bool m_bCanUndo = false;
  bool m_bReadOnly = false;
};

class CProgressCtrl : public CWnd {
public:
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const { lower = m_nLower; upper = m_nUpper; }
  // Returns the previous position; the position is kept within the range.
  int SetPos(int pos);
  int GetPos() const { return m_nPos; }

private:
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nPos = 0;
};

class CButton : public CWnd {};
class CStatic : public CWnd {};

// A paint context of a window: draws through the window's peer while the window paints.
class CPaintDC {
public:
  explicit CPaintDC(CWnd* wnd) : m_pWnd(wnd) {}
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;
  // The context's handle, passed along with WM_ICONERASEBKGND.
  UINT GetSafeHdc() const { return 1u; }
  BOOL DrawIcon(int x, int y, HICON icon);

private:
  CWnd* m_pWnd;
};
