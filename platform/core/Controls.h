#pragma once
// Controls as models: each keeps its own state and works without any window. A widget layer
// attaches a peer that shows the state and reports the user's input back into the model, so
// the model is always current and the dialog logic never needs a display.

#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CDialog;

// Implemented by the widget layer; the model calls it after code changed the state.
class CControlPeer {
public:
  virtual ~CControlPeer() = default;
  virtual void OnModelText() {}
  virtual void OnModelSelection(bool /*scrollCaret*/) {}
  virtual void OnModelFocus() {}
  virtual void OnModelEnable() {}
  virtual void OnModelRange() {}
  virtual void OnModelPosition() {}
  // Edit control: undo the last edit in the widget (which holds the real undo history).
  // Returns false when the widget leaves undo to the model.
  virtual bool Undo() { return false; }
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
  CString GetWindowText() const { return m_strText; }
  int GetWindowTextLength() const { return m_strText.GetLength(); }

  // Gives this control the keyboard focus in its dialog.
  void SetFocus();
  bool HasFocus() const;
  void EnableWindow(BOOL enable);
  BOOL IsWindowEnabled() const { return m_bEnabled; }

  // Binding, used by the dialog and the widget layer.
  void Attach(CDialog* owner, int id) { m_pOwner = owner; m_nId = id; }
  void SetPeer(CControlPeer* peer) { m_pPeer = peer; }
  CControlPeer* GetPeer() const { return m_pPeer; }
  // The user typed or pasted: the widget layer reports the new text (no peer call back).
  virtual void UserSetText(const CString& text) { m_strText = text; }

protected:
  CString m_strText;
  CControlPeer* m_pPeer = nullptr;

private:
  CDialog* m_pOwner = nullptr;
  int m_nId = 0;
  BOOL m_bEnabled = TRUE;
};

// Edit box: text, selection (start..end, end exclusive), caret at the selection's end,
// copy of the selection to the clipboard and one level of undo, as the platform's edit does.
class CEdit : public CWnd {
public:
  void SetWindowText(const CString& text) override;
  void UserSetText(const CString& text) override;

  // Positions are clamped to the text; -1 as end means the end of the text; start -1 removes
  // the selection. noScroll FALSE scrolls the caret into view.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const { start = m_nSelStart; end = m_nSelEnd; }
  CString GetSelText() const;
  // Reported by the widget layer when the user moves the selection.
  void UserSetSel(int start, int end);
  bool LastSelScrolled() const { return m_bLastScroll; }

  // Copies the selection (if any) to the clipboard.
  void Copy();
  // Undoes the last edit: swaps the text with the one before it.
  BOOL Undo();
  BOOL CanUndo() const { return m_bCanUndo; }

private:
  int m_nSelStart = 0;
  int m_nSelEnd = 0;
  bool m_bLastScroll = false;
  CString m_strUndo;
  bool m_bCanUndo = false;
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
