// The window around a real calculation: the history entry it makes, the clipboard, the
// displays, and what Reset, the history commands, the precision and a restart do with it.
#include "platform/core/Clipboard.h"
#include "res/resource.h"
#include "tests/ui/UiFixture.h"

namespace {

using Calculation = UiTest;

// The outer blanks of "  2+3  " are dropped from the history entry. An entry is the expression
// with " =", the result and an empty line, each ended by \r\n, and a second calculation is
// appended after the first.
TEST_F(Calculation, HistoryEntryClipboardAndDisplays) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "  2+3  ");
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "5");
  EXPECT_EQ(Shown(*dlg, IDC_SHORT_RESULT), "5");
  EXPECT_EQ(dlg->m_strHistory, "2+3 =\r\n5\r\n\r\n");
  EXPECT_EQ(GetClipboardText(), "5");
  EXPECT_EQ(dlg->m_ctlProgress.GetPos(), 0);
  EXPECT_TRUE(dlg->m_ctlInput.HasFocus());
  EXPECT_FALSE(dlg->IsEnded());

  Type(*dlg, IDC_INPUT, "2+3*4");
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_EQ(dlg->m_strHistory, "2+3 =\r\n5\r\n\r\n2+3*4 =\r\n14\r\n\r\n");
}

// Reset empties the input and sets the digit counts and the short result to 0, but leaves the
// history alone. The decimal comma is used in the expression and in the result: 1,5*3 gives 4,5.
TEST_F(Calculation, ResetAfterACalculationKeepsItInTheHistory) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1,5*3");
  dlg->OnCommand(IDC_CALCULATE);
  dlg->OnCommand(IDC_RESET);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "");
  EXPECT_EQ(Shown(*dlg, IDC_INT_DIGITS), "0");
  EXPECT_EQ(Shown(*dlg, IDC_FRAC_DIGITS), "0");
  EXPECT_EQ(Shown(*dlg, IDC_SHORT_RESULT), "0");
  // The handler is registered before the command that opens the dialog, and closes it with IDOK.
  ExpectDialog(IDD_HISTORY, [](CDialog& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_HISTORY_TEXT), "1,5*3 =\r\n4,5\r\n\r\n");
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(IDC_HISTORY);
}

TEST_F(Calculation, SavedHistoryOpensBackInAnotherRun) {
  {
    auto dlg = StartMain();
    Type(*dlg, IDC_INPUT, "7*6");
    dlg->OnCommand(IDC_CALCULATE);
    // The name is given without an extension; the file is saved as calc.txt.
    ExpectFileDialog("calc");
    dlg->OnCommand(ID_SAVE_HISTORY);
    dlg->OnCommand(IDC_EXIT);
  }
  // The first byte is the text's length: 5 + 2 + 2 + 4 = 13, or 0x0D. The literal is split because
  // the following 7 would otherwise be read as part of the hex escape.
  EXPECT_EQ(ReadBytes(Dir() / "calc.txt"), "\x0D" "7*6 =\r\n42\r\n\r\n");
  auto dlg = StartMain();
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "42") << "the input text is restored";
  EXPECT_EQ(dlg->m_strHistory, "7*6 =\r\n42\r\n\r\n") << "the history is kept too";
  // The restored history equals the saved one, so it is emptied first; otherwise the last check
  // would pass without opening anything.
  dlg->m_strHistory = "";
  ExpectFileDialog("calc.txt");
  dlg->OnCommand(ID_OPEN_HISTORY);
  EXPECT_EQ(dlg->m_strHistory, "7*6 =\r\n42\r\n\r\n");
}

TEST_F(Calculation, NewPrecisionAppliesFromTheNextCalculation) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1/3");
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "0," + std::string(50, '3'));
  ExpectDialog(IDD_ACCURACY, [](CDialog& d) {
    // With 20 visible digits and rounding to 10, the next result has ten decimals, not twenty.
    Type(d, IDC_VISIBLE_DIGITS, "20");
    Type(d, IDC_ROUNDING, "10");
    d.OnCommand(IDOK);
  });
  dlg->OnCommand(ID_PRECISION);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "0," + std::string(50, '3')) << "nothing is recalculated";
  // Typed again because the box now holds the previous result, not the expression.
  Type(*dlg, IDC_INPUT, "1/3");
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "0,3333333333");
}

TEST_F(Calculation, BufferWithALineBreakIsRefusedBySyntaxCheck) {
  auto dlg = StartMain();
  Type(*dlg, IDC_INPUT, "1+\r\n2");
  dlg->OnCommand(ID_WRITE_BUFFER1);
  // Emptied so that the calculated text is the buffer's alone, line break included.
  Type(*dlg, IDC_INPUT, "");
  dlg->OnCommand(ID_READ_BUFFER1);
  dlg->OnCommand(IDC_CALCULATE);
  EXPECT_EQ(m_messages->Total(), 1) << "the invalid-character message";
  m_messages->Reset();
  // A refused expression leaves no history entry.
  EXPECT_EQ(dlg->m_strHistory, "");
  EXPECT_FALSE(dlg->IsEnded());
}

TEST_F(Calculation, ClosingAfterAFailedCheckKeepsTheTypedText) {
  {
    auto dlg = StartMain();
    // The x makes the check fail. The outer blanks must survive the failed calculation, the
    // closing and the restart.
    Type(*dlg, IDC_INPUT, "  2 + x ");
    dlg->OnCommand(IDC_CALCULATE);
    EXPECT_EQ(m_messages->Total(), 1);
    m_messages->Reset();
    dlg->OnCommand(IDCANCEL);
  }
  auto dlg = StartMain();
  EXPECT_EQ(Shown(*dlg, IDC_INPUT), "  2 + x ") << "the text the input box showed";
}

}  // namespace
