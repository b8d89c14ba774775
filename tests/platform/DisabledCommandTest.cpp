// Commands a dialog disables for a while, and read-only edit boxes, on the models alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Dialog.h"

namespace {

// Checks that a disabled command is refused by OnCommand, that its button follows the state, and
// that the attached peer hears of each change. CCommandsDlg logs the handlers that ran and
// CCommandProbe logs the notifications, so both orders can be compared at the end. A separate test
// covers undo on a read-only edit box.
constexpr UINT kButton = 20;
constexpr UINT kMenuItem = 21;
constexpr UINT kLater = 22;

class CCommandsDlg : public CDialog {
public:
  CCommandsDlg() : CDialog(999) {}
  void OnButton() { m_handled.push_back(kButton); }
  void OnMenuItem() { m_handled.push_back(kMenuItem); }
  std::vector<UINT> m_handled;
  DECLARE_COMMAND_TABLE()
};

BEGIN_COMMAND_TABLE(CCommandsDlg)
  ON_COMMAND(kButton, &CCommandsDlg::OnButton)
  ON_COMMAND(kMenuItem, &CCommandsDlg::OnMenuItem)
END_COMMAND_TABLE()

// The window's side of the dialog: which commands it was told about.
struct CCommandProbe : CControlPeer {
  std::vector<UINT> told;
  void OnModelCommandEnable(UINT id) override { told.push_back(id); }
};

}  // namespace

TEST(DisabledCommand, IsIgnoredAndItsControlAndMenuItemFollowUntilEnabledAgain) {
  CCommandsDlg dialog;
  CCommandProbe probe;
  dialog.SetPeer(&probe);
  // Only kButton gets a control here; kMenuItem has none, which shows that disabling works by
  // command id alone.
  dialog.AddDlgItem(static_cast<int>(kButton), std::make_unique<CButton>());

  dialog.EnableCommand(kButton, FALSE);
  dialog.EnableCommand(kMenuItem, FALSE);
  EXPECT_FALSE(dialog.IsCommandEnabled(kButton));
  EXPECT_FALSE(dialog.GetDlgItem(static_cast<int>(kButton))->IsWindowEnabled());
  EXPECT_FALSE(dialog.OnCommand(kButton));
  EXPECT_FALSE(dialog.OnCommand(kMenuItem));
  EXPECT_TRUE(dialog.m_handled.empty());
  // A control made while its command is disabled starts disabled.
  dialog.EnableCommand(kLater, FALSE);
  EXPECT_FALSE(dialog.AddDlgItem(static_cast<int>(kLater), std::make_unique<CButton>())->IsWindowEnabled());

  dialog.EnableCommand(kButton, TRUE);
  dialog.EnableCommand(kMenuItem, TRUE);
  EXPECT_TRUE(dialog.GetDlgItem(static_cast<int>(kButton))->IsWindowEnabled());
  EXPECT_TRUE(dialog.OnCommand(kButton));
  EXPECT_TRUE(dialog.OnCommand(kMenuItem));
  // Just the two calls made after enabling appear: the refused ones were dropped, not kept for
  // later.
  EXPECT_EQ(dialog.m_handled, (std::vector<UINT>{kButton, kMenuItem}));
  // One entry for each EnableCommand call, in call order, including kLater, which had no control
  // when it was disabled.
  EXPECT_EQ(probe.told, (std::vector<UINT>{kButton, kMenuItem, kLater, kButton, kMenuItem}));
  // The probe is declared after the dialog and so destroyed first; detaching it keeps the dialog
  // from holding a dangling pointer.
  dialog.SetPeer(nullptr);
}

TEST(ReadOnlyEdit, KeepsItsTextAgainstUndoButTheProgramStillSetsIt) {
  CEdit edit;
  edit.SetWindowText("1+1");
  edit.SetWindowText("2");
  edit.SetReadOnly(TRUE);
  EXPECT_TRUE(edit.IsReadOnly());
  EXPECT_FALSE(edit.Undo());
  EXPECT_EQ(edit.GetWindowText(), CString("2"));
  edit.SetWindowText("3");
  EXPECT_EQ(edit.GetWindowText(), CString("3"));
  edit.SetReadOnly(FALSE);
  // The refused Undo used up no step, and the text set while read-only became one: undoing "3"
  // gives "2".
  EXPECT_TRUE(edit.Undo());
  EXPECT_EQ(edit.GetWindowText(), CString("2"));
}
