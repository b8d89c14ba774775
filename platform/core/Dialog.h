#pragma once
// CDialog: the dialog-class model. A dialog owns the models of its controls (created from its
// template id on first use, or bound to member controls through DDX_Control), transfers them to
// and from its members through DoDataExchange, dispatches commands through its command table and
// runs modally through the modal host, which the widget layer (or a test script) provides.

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/core/Controls.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CDialog;

class CDataExchange {
public:
  CDataExchange(CDialog* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  // Marks the exchange failed: the focus goes to the last control exchanged, and the remaining
  // exchanges of this transfer are skipped, so one transfer shows at most one prompt.
  void Fail();
  bool Failed() const { return m_bFailed; }

  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;
  int m_idLastControl = 0;

private:
  bool m_bFailed = false;
};

// Control binding: the dialog's control id becomes the member control (its state is taken over).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Unsigned decimal text; a text that is not one shows "Please enter a positive integer." and fails.
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// On saving, a value outside min..max shows "Please enter an integer between %1 and %2." with the
// bounds filled in and fails.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue);

// Runs dialogs modally. The widget layer installs one that shows real windows; tests install
// scripted ones. RunModal calls the dialog's OnInitDialog, lets the user (or script) work until
// EndDialog is called and returns the dialog's result.
class CModalHost {
public:
  virtual ~CModalHost() = default;
  virtual int RunModal(CDialog& dialog) = 0;
};
// Installs the host; returns the previous one. nullptr restores the headless default, which
// initialises the dialog and ends it at once with IDCANCEL.
CModalHost* SetModalHost(CModalHost* host);

class CDialog : public CWnd {
public:
  explicit CDialog(UINT templateId);
  ~CDialog() override;

  UINT GetTemplateId() const { return m_nTemplateId; }

  virtual int DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);

  // TRUE: controls to members (with checks); FALSE: members to controls. Returns FALSE if a
  // check failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void EndDialog(int result);
  bool IsEnded() const { return m_bEnded; }
  int GetResult() const { return m_nResult; }
  // Starts a new modal run (the host calls it before OnInitDialog).
  void BeginModal() { m_bEnded = false; m_nResult = 0; }

  // The control model with this id (created when first asked for, unless bound).
  CWnd* GetDlgItem(int id);
  void SetDlgItemText(int id, const CString& text) { GetDlgItem(id)->SetWindowText(text); }
  CString GetDlgItemText(int id) { return GetDlgItem(id)->GetWindowText(); }
  void BindControl(int id, CWnd& control);
  const std::map<int, CWnd*>& Controls() const { return m_controls; }

  void SetFocusControl(CWnd* control) { m_pFocus = control; }
  CWnd* GetFocusControl() const { return m_pFocus; }

  // Command dispatch through the command table (OK and Cancel fall back to OnOK and OnCancel).
  // Returns TRUE if the command was handled; a disabled command is not, and does nothing.
  virtual BOOL OnCommand(UINT id);
  // A disabled command is refused for the moment: the control with its id is disabled, its
  // menu item shown greyed, and OnCommand ignores it. Every command starts enabled.
  void EnableCommand(UINT id, BOOL enable);
  BOOL IsCommandEnabled(UINT id) const { return m_disabledCommands.count(id) ? FALSE : TRUE; }

  // The widget layer creates the model of each template control with its proper kind before
  // the dialog initialises; an id that is already there (bound) keeps its control.
  CWnd* AddDlgItem(int id, std::unique_ptr<CWnd> control);

  // Default handling of the window messages (a derived dialog's table entries come first):
  // SC_CLOSE closes the dialog as the close box does (WM_CLOSE, then the Cancel command);
  // painting and the drag icon have nothing of their own to do.
  void OnSysCommand(UINT nID, long lParam);
  void OnPaint() {}
  HCURSOR OnQueryDragIcon() { return 0; }

  struct CommandEntry {
    UINT id;
    void (CDialog::*handler)();
    // 0: a command; otherwise the window message this entry handles.
    UINT message = 0;
    void (CDialog::*sysCommandHandler)(UINT, long) = nullptr;
    HCURSOR (CDialog::*cursorHandler)() = nullptr;
    // A range of commands id..lastId served by one handler that receives the command's id.
    UINT lastId = 0;
    void (CDialog::*rangeHandler)(UINT) = nullptr;

    bool IsEnd() const { return !handler && !rangeHandler && message == 0; }
    bool Serves(UINT command) const {
      return message == 0 && (rangeHandler ? id <= command && command <= lastId : id == command);
    }
  };

protected:
  long WindowProc(UINT message, UINT wParam, long lParam) override;
  // The derived dialog's command table; terminated by an entry for which IsEnd() holds.
  virtual const CommandEntry* GetCommandTable() const { return nullptr; }

private:
  UINT m_nTemplateId;
  std::map<int, CWnd*> m_controls;
  std::map<int, std::unique_ptr<CWnd>> m_ownedControls;
  CWnd* m_pFocus = nullptr;
  std::set<UINT> m_disabledCommands;
  bool m_bEnded = false;
  int m_nResult = 0;
};

// Command tables in the dialog-class style:
//   BEGIN_COMMAND_TABLE(CMyDlg)
//     ON_WM_SYSCOMMAND()
//     ON_WM_PAINT()
//     ON_WM_QUERYDRAGICON()
//     ON_COMMAND(1007, &CMyDlg::OnCalculate)
//     ON_COMMAND_RANGE(2001, 2003, &CMyDlg::OnSlot)
//   END_COMMAND_TABLE()
// The message entries bind the class's OnSysCommand(UINT, long), OnPaint() and
// HCURSOR OnQueryDragIcon(); the widget layer sends the messages (SendMessage). A range entry
// binds void OnSlot(UINT id) to every command from its first to its last id, both included;
// the handler tells the commands apart by the id it receives. The first entry that serves a
// command handles it.
#define DECLARE_COMMAND_TABLE() \
 protected:                     \
  const CommandEntry* GetCommandTable() const override;

#define BEGIN_COMMAND_TABLE(theClass)                              \
  const CDialog::CommandEntry* theClass::GetCommandTable() const { \
    using ThisClass [[maybe_unused]] = theClass;                    \
    static const CommandEntry table[] = {
#define ON_COMMAND(id, handler) {static_cast<UINT>(id), static_cast<void (CDialog::*)()>(handler)},
#define ON_COMMAND_RANGE(firstId, lastId, handler)                                              \
  {static_cast<UINT>(firstId), nullptr, 0u, nullptr, nullptr, static_cast<UINT>(lastId),        \
   static_cast<void (CDialog::*)(UINT)>(handler)},
#define ON_WM_SYSCOMMAND()                                                               \
  {0u, nullptr, WM_SYSCOMMAND,                                                           \
   static_cast<void (CDialog::*)(UINT, long)>(&ThisClass::OnSysCommand), nullptr},
#define ON_WM_PAINT() \
  {0u, static_cast<void (CDialog::*)()>(&ThisClass::OnPaint), WM_PAINT, nullptr, nullptr},
#define ON_WM_QUERYDRAGICON()                         \
  {0u, nullptr, WM_QUERYDRAGICON, nullptr,            \
   static_cast<HCURSOR (CDialog::*)()>(&ThisClass::OnQueryDragIcon)},
#define END_COMMAND_TABLE() \
  { 0u, nullptr, 0u, nullptr, nullptr, 0u, nullptr } \
  }                         \
  ;                         \
  return table;             \
  }
