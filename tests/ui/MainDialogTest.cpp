// The main dialog: start-up, the command table, the window messages, Reset, Exit and Undo, and
// the application object that runs it.
#include <algorithm>

#include "res/resource.h"
#include "tests/ui/UiFixture.h"
#include "ui/Ziffrant.h"

namespace {

using MainDialog = UiTest;

TEST_F(MainDialog, FirstStartShowsTheDefaults) {
  auto dlg = StartMain();
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "");
  EXPECT_EQ(Shown(*dlg, IDC_INT_DIGITS), "0");
  EXPECT_EQ(Shown(*dlg, IDC_FRAC_DIGITS), "0");
  EXPECT_EQ(Shown(*dlg, IDC_SHORT_RESULT), "0");
  EXPECT_EQ(dlg->m_nVisibleDigits, 100u);
  EXPECT_EQ(dlg->m_nRounding, 50u);
  // An unused entry holds a single space, not an empty string.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(dlg->m_strBuffers[k], " ") << "entry " << k;
  int lower = -1;
  int upper = -1;
  dlg->m_ctlProgress.GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100);
  EXPECT_EQ(dlg->m_ctlProgress.GetPos(), 0);
  // HICON is a plain number on this platform layer, so the loaded icon can be compared with its
  // resource ID.
  EXPECT_EQ(dlg->GetIcon(TRUE), static_cast<HICON>(IDR_MAINFRAME));
  EXPECT_EQ(dlg->GetIcon(FALSE), static_cast<HICON>(IDR_MAINFRAME));
  EXPECT_EQ(dlg->m_strHistory, "");
  EXPECT_FALSE(dlg->IsEnded());
}

// Every row of the command table reaches a handler.
TEST_F(MainDialog, EveryCommandOfTheTableIsHandled) {
  auto dlg = StartMain();
  // Commands with nothing modal to answer.
  for (UINT id : {IDC_RESET, IDC_CALCULATE, ID_READ_BUFFER1, ID_READ_BUFFER2, ID_READ_BUFFER3,
                  ID_WRITE_BUFFER1, ID_WRITE_BUFFER2, ID_WRITE_BUFFER3, ID_WWW, ID_GUIDE, IDC_GUIDE,
                  ID_EDIT_UNDO})
    EXPECT_TRUE(dlg->OnCommand(id)) << id;
  // Commands that open a dialog: each is answered with Cancel.
  const std::pair<UINT, UINT> modal[] = {{ID_ABOUT, IDD_ABOUTBOX},     {IDC_HISTORY, IDD_HISTORY},
                                         {ID_VIEW_HISTORY, IDD_HISTORY}, {ID_PRECISION, IDD_ACCURACY}};
  // Each dialog needs its own answer, registered just before the command that opens it.
  for (const auto& [id, templateId] : modal) {
    ExpectDialog(templateId, [](CDialog& d) { d.OnCommand(IDCANCEL); });
    EXPECT_TRUE(dlg->OnCommand(id)) << id;
  }
  ExpectFileDialog(std::nullopt);
  EXPECT_TRUE(dlg->OnCommand(ID_SAVE_HISTORY));
  ExpectFileDialog(std::nullopt);
  EXPECT_TRUE(dlg->OnCommand(ID_OPEN_HISTORY));
  EXPECT_FALSE(dlg->IsEnded()) << "none of these closes the window";
  // The count covers the whole run so far, so a command added above that opens something through
  // the shell changes it.
  EXPECT_EQ(m_shell->Targets().size(), 3u);
  // The exit commands come last because they end the dialog. The second one needs a fresh dialog
  // for the same reason.
  EXPECT_TRUE(dlg->OnCommand(IDC_EXIT));
  EXPECT_TRUE(dlg->IsEnded());
  auto again = StartMain();
  EXPECT_TRUE(again->OnCommand(ID_MENU_EXIT));
  EXPECT_EQ(again->GetResult(), IDOK);
}

TEST_F(MainDialog, EnterRunsTheCalculationAndNeverClosesTheWindow) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "7");
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_FALSE(dlg->IsEnded());
}

// A window peer standing in for a desktop that has a system menu and minimises windows.
class CFakeWindow : public CControlPeer {
public:
  // The pointer leads to a member of this object, so the fake must live as long as a dialog may
  // use the menu.
  CMenu* GetSystemMenu() override { return m_bHasMenu ? &m_menu : nullptr; }
  bool IsMinimized() const override { return m_bMinimized; }
  bool GetClientSize(int& width, int& height) const override {
    // The width is odd on purpose: it makes the rounding in the centring formula visible.
    width = 101;
    height = 80;
    return true;
  }
  // Erasing and drawing are only recorded, so that a test can check how often and where they
  // happened.
  void EraseIconBackground() override { ++m_nErased; }
  void DrawIcon(int x, int y, HICON icon) override { m_drawn.push_back({x, y, icon}); }

  struct Drawn {
    int x;
    int y;
    HICON icon;
  };
  // By default the fake has a system menu and is not minimised; a test changes the flag it needs.
  bool m_bHasMenu = true;
  bool m_bMinimized = false;
  CMenu m_menu;
  int m_nErased = 0;
  std::vector<Drawn> m_drawn;
};

TEST_F(MainDialog, SystemMenuGetsTheAboutItemAndOpensTheAboutBox) {
  CFakeWindow window;
  // Close stands for the items a system menu already has. Start-up must append behind it: the
  // separator becomes item 1 and About item 2, three in all.
  window.m_menu.AppendMenu(MF_STRING, SC_CLOSE, CString("Close"));
  auto dlg = std::make_unique<CZiffrantDlg>();
  // The dialog is built by hand here because the peer must be in place before OnInitDialog, which
  // is where the menu is extended.
  dlg->SetPeer(&window);
  dlg->BeginModal();
  dlg->OnInitDialog();
  const CMenu& menu = window.m_menu;
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.Items()[1].nFlags & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu.GetMenuItemID(2), static_cast<UINT>(IDM_ABOUTBOX));
  EXPECT_EQ(menu.GetMenuString(2), "&About Ziffrant...");

  ExpectDialog(IDD_ABOUTBOX, [](CDialog& d) { d.OnCommand(IDOK); });
  dlg->SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
  ExpectDialog(IDD_ABOUTBOX, [](CDialog& d) { d.OnCommand(IDOK); });
  dlg->SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX | 0x000F);  // the low four bits are the system's
  // The third way to the same box is the ordinary command, which does not pass through the system
  // menu.
  ExpectDialog(IDD_ABOUTBOX, [](CDialog& d) { d.OnCommand(IDOK); });
  dlg->OnCommand(ID_ABOUT);
  EXPECT_FALSE(dlg->IsEnded());

  // Other system commands get the default handling: Close ends the dialog like Cancel.
  dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(dlg->IsEnded());
  EXPECT_EQ(dlg->GetResult(), IDCANCEL);
  // The fake is detached before the dialog is destroyed, so that the dialog's clean-up does not
  // reach it.
  dlg->SetPeer(nullptr);
}

TEST_F(MainDialog, WithoutASystemMenuStartUpGoesOn) {
  CFakeWindow window;
  window.m_bHasMenu = false;
  auto dlg = std::make_unique<CZiffrantDlg>();
  dlg->SetPeer(&window);
  dlg->BeginModal();
  dlg->OnInitDialog();
  EXPECT_EQ(dlg->GetIcon(TRUE), static_cast<HICON>(IDR_MAINFRAME));
  // The flag shows that OnInitDialog did not stop at the missing menu but went on to load the
  // settings.
  EXPECT_TRUE(dlg->m_bSettingsLoaded);
  dlg->SetPeer(nullptr);
}

TEST_F(MainDialog, MinimisedWindowPaintsItsIconCentred) {
  CFakeWindow window;
  auto dlg = StartMain();
  // The peer is attached after start-up, as only painting matters here.
  dlg->SetPeer(&window);
  // The same message is sent first to the normal and then to the minimised window, so the counts
  // below belong to the second one alone.
  dlg->SendMessage(WM_PAINT);
  EXPECT_TRUE(window.m_drawn.empty()) << "a normal window leaves painting to the base class";
  EXPECT_EQ(window.m_nErased, 0);
  window.m_bMinimized = true;
  dlg->SendMessage(WM_PAINT);
  EXPECT_EQ(window.m_nErased, 1);
  ASSERT_EQ(window.m_drawn.size(), 1u);
  const int icon = GetSystemMetrics(SM_CXICON);
  // The added 1 rounds the margin up. With an icon 32 pixels wide, x is (101 - 32 + 1) / 2 = 35,
  // where plain halving of 69 would give 34. For a height of 32, y is 49 / 2 = 24.
  EXPECT_EQ(window.m_drawn[0].x, (101 - icon + 1) / 2);
  EXPECT_EQ(window.m_drawn[0].y, (80 - GetSystemMetrics(SM_CYICON) + 1) / 2);
  EXPECT_EQ(window.m_drawn[0].icon, static_cast<HICON>(IDR_MAINFRAME));
  EXPECT_EQ(dlg->SendMessage(WM_QUERYDRAGICON), static_cast<long>(IDR_MAINFRAME));
  dlg->SetPeer(nullptr);
}

TEST_F(MainDialog, ResetEmptiesInputAndDisplaysButKeepsTheRest) {
  auto dlg = StartMain();
  dlg->m_strHistory = "2+3 =\r\n5\r\n\r\n";
  dlg->m_nResultIntLen = 7;
  dlg->m_nResultFracLen = 3;
  dlg->m_strShortResult = "5";
  dlg->m_strBuffers[2] = "42";
  dlg->m_nVisibleDigits = 30;
  dlg->m_ctlProgress.SetPos(40);
  // This puts the members into the controls, so that Reset has something to clear. It must come
  // before the typing, since it would overwrite the input box with the still empty m_strInput.
  dlg->UpdateData(FALSE);
  Type(*dlg, IDC_INPUT, "1+1");
  dlg->OnCommand(IDC_RESET);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "");
  EXPECT_EQ(Shown(*dlg, IDC_INT_DIGITS), "0");
  EXPECT_EQ(Shown(*dlg, IDC_FRAC_DIGITS), "0");
  // The short result goes back to "0", its start value, and not to an empty text.
  EXPECT_EQ(Shown(*dlg, IDC_SHORT_RESULT), "0");
  EXPECT_EQ(dlg->m_strInput, "");
  EXPECT_TRUE(dlg->m_ctlInput.HasFocus());
  EXPECT_EQ(dlg->m_strHistory, "2+3 =\r\n5\r\n\r\n");
  EXPECT_EQ(dlg->m_strBuffers[2], "42");
  EXPECT_EQ(dlg->m_nVisibleDigits, 30u);
  // The progress bar is left where it was, although the displays are cleared.
  EXPECT_EQ(dlg->m_ctlProgress.GetPos(), 40);
  // The history dialog still shows the calculation.
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT), "2+3 =\r\n5\r\n\r\n");
    d.OnCommand(IDCANCEL);
  });
  dlg->OnCommand(IDC_HISTORY);
}

// Whatever the command and however its dialog ended, typing goes on in the input box: the
// focus is taken from the button or box that had it when the command came.
struct FocusCase {
  const char* name;
  UINT command;
  UINT dialog;     // the dialog the command opens (0: none), answered with `answer`
  // The answer must be one that really closes the dialog; PrecisionOk works because the start
  // values 100 and 50 satisfy the rule that rounding is below the visible digits.
  UINT answer;
  bool fileDialog;  // the command shows a file dialog, which is cancelled
  bool system;      // sent as a system command
  friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

class MainDialogFocus : public UiTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(MainDialogFocus, TheInputBoxHasTheFocusAfterTheCommand) {
  const FocusCase& c = GetParam();
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1+1");
  // The command runs once with the focus on a button and once with it on a display box. Both
  // passes use the same main dialog, so the answers are registered anew in each.
  for (int elsewhere : {IDC_GUIDE, IDC_SHORT_RESULT}) {
    if (c.dialog) ExpectDialog(c.dialog, [&c](CDialog& d) { d.OnCommand(c.answer); });
    if (c.fileDialog) ExpectFileDialog(std::nullopt);
    dlg->GetDlgItem(elsewhere)->SetFocus();
    // Without this check the test could pass for a command that never touches the focus.
    ASSERT_FALSE(dlg->m_ctlInput.HasFocus());
    // A system command travels as a window message, so there is no handled result to check as
    // there is with OnCommand.
    if (c.system)
      dlg->SendMessage(WM_SYSCOMMAND, c.command);
    else
      EXPECT_TRUE(dlg->OnCommand(c.command));
    EXPECT_FALSE(dlg->IsEnded());
    EXPECT_TRUE(dlg->m_ctlInput.HasFocus()) << "focus was on " << elsewhere;
  }
}

// Commands that open a dialog appear with different endings where these could matter, such as OK
// and Cancel for precision and history. Only the row for the system menu is sent as a system
// command.
INSTANTIATE_TEST_SUITE_P(
    Table, MainDialogFocus,
    ::testing::Values(FocusCase{"GuideButton", IDC_GUIDE, 0, 0, false, false},
                      FocusCase{"GuideMenu", ID_GUIDE, 0, 0, false, false},
                      FocusCase{"Www", ID_WWW, 0, 0, false, false},
                      FocusCase{"ReadBuffer", ID_READ_BUFFER2, 0, 0, false, false},
                      FocusCase{"WriteBuffer", ID_WRITE_BUFFER3, 0, 0, false, false},
                      FocusCase{"Reset", IDC_RESET, 0, 0, false, false},
                      FocusCase{"Undo", ID_EDIT_UNDO, 0, 0, false, false},
                      FocusCase{"Calculate", IDC_CALCULATE, 0, 0, false, false},
                      FocusCase{"AboutClosed", ID_ABOUT, IDD_ABOUTBOX, IDOK, false, false},
                      FocusCase{"AboutFromTheSystemMenu", IDM_ABOUTBOX, IDD_ABOUTBOX, IDCANCEL, false, true},
                      FocusCase{"PrecisionOk", ID_PRECISION, IDD_ACCURACY, IDOK, false, false},
                      FocusCase{"PrecisionCancel", ID_PRECISION, IDD_ACCURACY, IDCANCEL, false, false},
                      FocusCase{"HistoryOk", IDC_HISTORY, IDD_HISTORY, IDOK, false, false},
                      FocusCase{"HistoryCancel", ID_VIEW_HISTORY, IDD_HISTORY, IDCANCEL, false, false},
                      FocusCase{"SaveHistoryCancelled", ID_SAVE_HISTORY, 0, 0, true, false},
                      FocusCase{"OpenHistoryCancelled", ID_OPEN_HISTORY, 0, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialog, UndoTakesBackTheLastEdit) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "12");
  // Two edits are made so that the result tells one step back, "12", from a complete clearing.
  Type(*dlg, IDC_INPUT, "123");
  dlg->OnCommand(ID_EDIT_UNDO);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "12");
}

TEST_F(MainDialog, ExitTransfersAndEndsWithOk) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1+1");
  dlg->OnCommand(IDC_EXIT);
  EXPECT_TRUE(dlg->IsEnded());
  EXPECT_EQ(dlg->GetResult(), IDOK);
  // Exit copies the controls into the members before it ends the dialog; the test reads the
  // member, not the box.
  EXPECT_EQ(dlg->m_strInput, "1+1");
}

TEST_F(MainDialog, ExitWithARefusedDisplayStaysOpen) {
  auto dlg = StartMain();
  // A digit display that holds no number makes the transfer fail, and a failed transfer keeps the
  // window open.
  Type(*dlg, IDC_FRAC_DIGITS, "x");
  dlg->OnCommand(IDC_EXIT);
  ExpectMessages({"Please enter a positive integer."});
  EXPECT_FALSE(dlg->IsEnded());
  // Saving comes before the transfer, so the file exists even though the exit was refused.
  EXPECT_TRUE(std::filesystem::exists(Dir() / "config.ini")) << "the settings were saved first";
}

TEST_F(MainDialog, EscapeEndsWithCancel) {
  auto dlg = StartMain();
  // Windows turns the Esc key in a dialog into the command IDCANCEL, so sending that command is
  // enough.
  dlg->OnCommand(IDCANCEL);
  EXPECT_TRUE(dlg->IsEnded());
  EXPECT_EQ(dlg->GetResult(), IDCANCEL);
}

// The application object runs the dialog modally as its main window and ends the program.
TEST_F(MainDialog, ApplicationRunsTheDialogAndEnds) {
  ASSERT_EQ(AfxGetApp(), &theApp);
  // The pointer is noted while the dialog runs, because it is null again once InitInstance
  // returns.
  CWnd* mainDuringRun = nullptr;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CDialog& d) {
    mainDuringRun = AfxGetApp()->m_pMainWnd;
    EXPECT_EQ(mainDuringRun, &d);
    Type(d, IDC_INPUT, "2+2");
    d.OnCommand(IDC_EXIT);
  });
  // FALSE is the normal result here: it tells the framework to end the program and not to start a
  // message loop, since the modal dialog has already done all the work.
  EXPECT_FALSE(theApp.InitInstance());
  // A non-null value also proves that the lambda ran, and with it the checks inside.
  EXPECT_NE(mainDuringRun, nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  const std::string bytes = ReadBytes(Dir() / "config.ini");
  // The input is stored as a length byte, 3, and the characters. The search ignores the rest of
  // the file. The literal is split because the digit 2 would otherwise join the escape.
  EXPECT_NE(bytes.find("\x03" "2+2"), std::string::npos);
  // Help is sent to the application object and not to the dialog, which has ended by now.
  EXPECT_TRUE(theApp.OnCommand(ID_HELP));
}

}  // namespace
