// The main window with the window logic, through its real widgets: start-up, every command of
// its table, the precision, history and about dialogs, the ways of closing and a restart.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <string>

#include "QtFixture.h"
#include "ui/ZiffrantDlg.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"

namespace {

// The cast gives null when the control is of another class.
QPlainTextEdit* InputBox(CQtDialogWindow& window) {
  return dynamic_cast<QPlainTextEdit*>(window.Control(IDC_INPUT));
}

// The single-line field is tried first, then the multi-line box. A control of another class gives
// an empty string, the same as an empty field. QPlainTextEdit separates lines with a bare \n, so
// text that a CString member holds as "12\r\n3" is expected here as "12\n3".
QString Shown(CQtDialogWindow& window, int id) {
  if (auto* line = dynamic_cast<QLineEdit*>(window.Control(id))) return line->text();
  if (auto* edit = dynamic_cast<QPlainTextEdit*>(window.Control(id))) return edit->toPlainText();
  return QString();
}

// Selecting the old text first makes the typed text replace it. The last check proves that the
// field took the text unchanged, letters included. A failed ASSERT returns from this helper only;
// the calling test goes on.
void SetField(CQtDialogWindow& window, int id, const QString& text) {
  auto* edit = dynamic_cast<QLineEdit*>(window.Control(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  QtDialogTest::Type(edit, text);
  ASSERT_EQ(edit->text(), text);
}

// The action is triggered directly, without opening a menu. If its command shows a modal dialog,
// trigger() returns only after that dialog has closed, so the handler for the dialog has to be
// registered with ExpectDialog before this call.
void Menu(CQtDialogWindow& window, UINT id) {
  QAction* action = window.MenuAction(id);
  ASSERT_NE(action, nullptr) << id;
  action->trigger();
}

// The low byte goes first, whatever the byte order of the machine: 1000 is 0x3E8 and gives E8 03
// 00 00.
std::string Le32(unsigned value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The settings file for these values, written as the layout says (short texts only).
std::string Settings(unsigned visible, unsigned rounding, const std::string& input, const std::string& b1 = " ",
                     const std::string& b2 = " ", const std::string& b3 = " ") {
  // One length byte, then the characters: "1+1" gives 03 and three bytes. This form holds only
  // below 255 characters, since the byte FF introduces a longer length, as the saved history of
  // 1000 characters shows further down.
  auto text = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
  // The order is the two numbers, the input text, three zero words and the three buffers. The
  // default buffer is one blank, stored as 01 20. Settings(100, 50, "1+1") is therefore 8 + 4 + 12
  // + 6 = 30 bytes.
  return Le32(visible) + Le32(rounding) + text(input) + Le32(0) + Le32(0) + Le32(0) + text(b1) + text(b2) +
         text(b3);
}

}  // namespace

TEST_F(QtDialogTest, FirstStartShowsTheDefaultsWithTheFocusInTheInputBox) {
  CZiffrantDlg dialog;
  // The handler runs while DoModal is showing the window, so it has to be registered first, and it
  // has to close the dialog itself or DoModal would not return.
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    // A widget reports hasFocus() only in the active window, so the focus check below depends on
    // this call.
    Activate(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ziffrant"));
    EXPECT_EQ(Shown(window, IDC_INPUT), QString());
    EXPECT_EQ(Shown(window, IDC_INT_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(Shown(window, IDC_FRAC_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(Shown(window, IDC_SHORT_RESULT), QStringLiteral("0"));
    EXPECT_TRUE(InputBox(window)->hasFocus());
    auto* bar = dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  // The dialog object outlives its window, so its members can still be read after DoModal has
  // returned.
  EXPECT_EQ(dialog.m_nVisibleDigits, 100u);
  EXPECT_EQ(dialog.m_nRounding, 50u);
}

TEST_F(QtDialogTest, EnterCalculatesAndTheResultGoesToTheClipboard) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    // Multiplication binds tighter than addition: 2 + 12 is 14, where working from left to right
    // would give 20.
    Type(InputBox(window), QStringLiteral("2+3*4"));
    Key(InputBox(window), Qt::Key_Return);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("14"));
    EXPECT_EQ(Shown(window, IDC_SHORT_RESULT), QStringLiteral("14"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("14"));
    // Enter in the input box calculates and leaves the window open; the Exit button is what ends
    // it, with IDOK.
    EXPECT_FALSE(dialog.IsEnded());
    // The result is selected, the caret at the start, the progress bar back at 0.
    EXPECT_EQ(dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS))->value(), 0);
    Click(window.Control(IDC_EXIT));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Find returns -1 when the text is absent. The history keeps the expression although the box now
  // shows only the result.
  EXPECT_NE(dialog.m_strHistory.Find("2+3*4"), -1);
}

TEST_F(QtDialogTest, ResetEmptiesTheInputAndTheDisplaysButKeepsTheHistory) {
  CZiffrantDlg dialog;
  dialog.m_strHistory = "1+1 =\r\n2\r\n\r\n";
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    // The members are set by hand and UpdateData(FALSE) copies them to the controls. Without this
    // the displays would already stand at 0 and the checks after the reset would prove nothing.
    dialog.m_nResultIntLen = 3;
    dialog.m_strShortResult = "123";
    dialog.UpdateData(FALSE);
    Type(InputBox(window), QStringLiteral("77"));
    // The focus is moved away from the input box first, so that finding it there afterwards shows
    // that the reset brought it back.
    window.Control(IDC_RESET)->setFocus();
    Click(window.Control(IDC_RESET));
    EXPECT_EQ(Shown(window, IDC_INPUT), QString());
    EXPECT_EQ(Shown(window, IDC_INT_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(Shown(window, IDC_FRAC_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(Shown(window, IDC_SHORT_RESULT), QStringLiteral("0"));
    EXPECT_TRUE(InputBox(window)->hasFocus());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(dialog.m_strHistory, CString("1+1 =\r\n2\r\n\r\n"));
}

// Every way of closing keeps the text the input box shows.
class ClosingWays : public QtDialogTest, public ::testing::WithParamInterface<int> {};

// The text is typed but not calculated, so the file must hold "1+1" and not "2". The inner scope
// destroys the dialog before the file is read.
TEST_P(ClosingWays, TheSettingsFileHoldsTheTypedText) {
  {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      Type(InputBox(window), QStringLiteral("1+1"));
      switch (GetParam()) {
        case 0: Click(window.Control(IDC_EXIT)); break;
        case 1: Menu(window, ID_MENU_EXIT); break;
        case 2: Key(InputBox(window), Qt::Key_Escape); break;
        default: window.close(); break;
      }
    });
    // Cases 0 and 1, the Exit button and the Exit menu item, end with IDOK; Esc and the close box
    // end with IDCANCEL. The settings are written in both cases, so saving must not depend on the
    // result code.
    EXPECT_EQ(dialog.DoModal(), GetParam() < 2 ? IDOK : IDCANCEL);
  }
  EXPECT_EQ(ReadFile("config.ini"), Settings(100, 50, "1+1"));
}

// The instance name lists the ways of closing in the order of the values 0 to 3; keep it in step
// with the switch above.
INSTANTIATE_TEST_SUITE_P(ExitButtonExitMenuEscCloseBox, ClosingWays, ::testing::Values(0, 1, 2, 3));

TEST_F(QtDialogTest, ARestartRestoresSettingsInputAndBuffers) {
  {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      Type(InputBox(window), QStringLiteral("12"));
      // Buffer 2 is written before the line break, so it gets "12" alone; buffer 3 is written
      // after the second line and gets both.
      Menu(window, ID_WRITE_BUFFER2);
      // Ctrl+Enter starts a new line, where plain Enter would calculate.
      Key(InputBox(window), Qt::Key_Return, Qt::ControlModifier);
      Type(InputBox(window), QStringLiteral("3"));
      Menu(window, ID_WRITE_BUFFER3);
      Click(window.Control(IDC_EXIT));
    });
    dialog.DoModal();
  }
  // The file holds line breaks as \r\n, so "12\r\n3" is stored with the length 5. Buffer 1 was not
  // written and keeps its single blank.
  EXPECT_EQ(ReadFile("config.ini"), Settings(100, 50, "12\r\n3", " ", "12", "12\r\n3"));
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("12\n3"));
    // Reading adds to the text already there: "12\n3" plus "12" from buffer 2 plus the blank from
    // buffer 1 gives "12\n312 ".
    Menu(window, ID_READ_BUFFER2);
    Menu(window, ID_READ_BUFFER1);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("12\n312 "));
    Menu(window, ID_READ_BUFFER3);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("12\n312 12\n3"));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, WritingAndReadingBuffersThroughTheMenu) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Menu(window, ID_READ_BUFFER2);  // an untouched buffer holds one blank
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral(" "));
    // Removes the blank that the first read put in, so that the buffer gets exactly "5*5".
    InputBox(window)->clear();
    Type(InputBox(window), QStringLiteral("5*5"));
    Menu(window, ID_WRITE_BUFFER1);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("5*5")) << "writing leaves the box alone";
    // Two reads add two copies to the text in the box, which makes three in a row.
    Menu(window, ID_READ_BUFFER1);
    Menu(window, ID_READ_BUFFER1);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("5*55*55*5"));
    // The index is the number of the buffer in the menu, so buffer 1 is element 1, not element 0.
    EXPECT_EQ(dialog.m_strBuffers[1], CString("5*5"));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, TheHistoryDialogShowsEditsAndClearsTheHistory) {
  CZiffrantDlg dialog;
  const CString history("1+1 =\r\n2\r\n\r\n");
  dialog.m_strHistory = history;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    // Clear, then cancel: the history stays.
    ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& historyWindow) {
      EXPECT_EQ(Shown(historyWindow, IDC_HISTORY_TEXT), QStringLiteral("1+1 =\n2\n\n"));
      // Clearing empties only the text in this dialog and leaves it open. The main window's
      // history changes when OK is pressed, which the checks after each closing rely on.
      Click(historyWindow.Control(IDC_CLEAR_ALL));
      EXPECT_EQ(Shown(historyWindow, IDC_HISTORY_TEXT), QString());
      EXPECT_FALSE(historyWindow.Dialog().IsEnded());
      Click(historyWindow.Control(IDCANCEL));
    });
    Click(window.Control(IDC_HISTORY));
    EXPECT_EQ(dialog.m_strHistory, history);
    // Edit, then OK (from the View menu this time): the edit is the new history.
    ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& historyWindow) {
      auto* edit = dynamic_cast<QPlainTextEdit*>(historyWindow.Control(IDC_HISTORY_TEXT));
      // The caret goes to the end so that the note is added after the existing entries.
      edit->moveCursor(QTextCursor::End);
      Type(edit, QStringLiteral("note"));
      // Ctrl+Enter adds a line break, which comes back in the history as \r\n, hence the
      // "note\r\n" expected below.
      Key(edit, Qt::Key_Return, Qt::ControlModifier);
      Key(edit, Qt::Key_Return);  // Enter presses OK
    });
    Menu(window, ID_VIEW_HISTORY);
    EXPECT_EQ(dialog.m_strHistory, history + "note\r\n");
    // Clear, then Esc: kept; clear, then OK: empty.
    ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& historyWindow) {
      Click(historyWindow.Control(IDC_CLEAR_ALL));
      Key(historyWindow.Control(IDC_HISTORY_TEXT), Qt::Key_Escape);
    });
    Click(window.Control(IDC_HISTORY));
    EXPECT_FALSE(dialog.m_strHistory.IsEmpty());
    ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& historyWindow) {
      Click(historyWindow.Control(IDC_CLEAR_ALL));
      Click(historyWindow.Control(IDOK));
    });
    Click(window.Control(IDC_HISTORY));
    EXPECT_TRUE(dialog.m_strHistory.IsEmpty());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, ThePrecisionDialogConfirmsOnlyARoundingBelowTheVisibleDigits) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    ExpectDialog(IDD_ACCURACY, [&](CQtDialogWindow& precision) {
      EXPECT_EQ(precision.windowTitle(), QString::fromUtf8("Точность расчетов"));
      EXPECT_EQ(Shown(precision, IDC_VISIBLE_DIGITS), QStringLiteral("100"));
      EXPECT_EQ(Shown(precision, IDC_ROUNDING), QStringLiteral("50"));
      // 12 and 12: stays open, silently.
      SetField(precision, IDC_VISIBLE_DIGITS, QStringLiteral("12"));
      // Both numbers are within their ranges, but the rounding must be strictly below the visible
      // digits, and 12 is not below 12.
      SetField(precision, IDC_ROUNDING, QStringLiteral("12"));
      Click(precision.Control(IDOK));
      EXPECT_FALSE(precision.Dialog().IsEnded());
      EXPECT_TRUE(TakeMessages().empty());
      // 11 and 5: the range prompt, and the field gets the focus with its text selected.
      SetField(precision, IDC_VISIBLE_DIGITS, QStringLiteral("11"));
      SetField(precision, IDC_ROUNDING, QStringLiteral("5"));
      // The focus starts on the other field, so the check below shows that the failed validation
      // moved it to the field at fault.
      precision.Control(IDC_ROUNDING)->setFocus();
      Click(precision.Control(IDOK));
      EXPECT_FALSE(precision.Dialog().IsEnded());
      // TakeMessages hands over the collected messages and empties the list, so each check sees
      // only the prompts since the previous one.
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Please enter an integer between 12 and 1000."});
      EXPECT_EQ(precision.focusWidget(), precision.Control(IDC_VISIBLE_DIGITS));
      EXPECT_EQ(dynamic_cast<QLineEdit*>(precision.Control(IDC_VISIBLE_DIGITS))->selectedText(), QStringLiteral("11"));
      // Not a number: the integer prompt.
      SetField(precision, IDC_VISIBLE_DIGITS, QStringLiteral("x"));
      Key(precision.Control(IDC_VISIBLE_DIGITS), Qt::Key_Return);
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Please enter a positive integer."});
      // 12 and 11, confirmed with Enter.
      SetField(precision, IDC_VISIBLE_DIGITS, QStringLiteral("12"));
      SetField(precision, IDC_ROUNDING, QStringLiteral("11"));
      Key(precision.Control(IDC_ROUNDING), Qt::Key_Return);
      EXPECT_TRUE(precision.Dialog().IsEnded());
    });
    Menu(window, ID_PRECISION);
    EXPECT_EQ(dialog.m_nVisibleDigits, 12u);
    EXPECT_EQ(dialog.m_nRounding, 11u);
    // Rounding 0 is refused; Cancel keeps the values.
    ExpectDialog(IDD_ACCURACY, [&](CQtDialogWindow& precision) {
      SetField(precision, IDC_ROUNDING, QStringLiteral("0"));
      Click(precision.Control(IDOK));
      // The confirm rule transfers once more before closing, so the prompt may come twice.
      const std::vector<std::string> prompts = TakeMessages();
      // The loop below would pass on an empty list, so the presence of a prompt is checked first.
      ASSERT_FALSE(prompts.empty());
      for (const std::string& prompt : prompts) EXPECT_EQ(prompt, "Please enter an integer between 1 and 1000.");
      EXPECT_FALSE(precision.Dialog().IsEnded());
      Click(precision.Control(IDCANCEL));
    });
    Menu(window, ID_PRECISION);
    EXPECT_EQ(dialog.m_nRounding, 11u);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, HistoryIsSavedAndOpenedThroughTheFileDialogs) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    dialog.m_strHistory = CString('h', 1000);
    ExpectFileDialog(WorkDir() + "/saved.txt");
    Menu(window, ID_SAVE_HISTORY);
    // A length of 1000 does not fit the one-byte form, so the file starts with FF and the length
    // in two bytes, low byte first: E8 03 is 0x3E8. The whole file is 1003 bytes.
    EXPECT_EQ(ReadFile("saved.txt"), std::string("\xFF\xE8\x03", 3) + std::string(1000, 'h'));
    // Another extension, or TXT in capitals, is refused and nothing is written.
    ExpectFileDialog(WorkDir() + "/saved.TXT");
    Menu(window, ID_SAVE_HISTORY);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"This file is not .txt !"});
    // ReadFile gives an empty string here because the refused save left nothing to read.
    EXPECT_EQ(ReadFile("saved.TXT"), "");
    // Cancelled: nothing happens.
    ExpectFileDialog("");
    Menu(window, ID_SAVE_HISTORY);
    const auto seen = TakeFileDialogs();
    // The refused and the cancelled save count too, since the file dialog came up in all three
    // cases.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].bOpen);
    EXPECT_EQ(seen[0].strDefExt, "txt");
    EXPECT_TRUE(seen[0].nFlags & OFN_OVERWRITEPROMPT);

    // The history is changed first, so that the check after opening shows that the text came from
    // the file.
    dialog.m_strHistory = "other";
    ExpectFileDialog(WorkDir() + "/saved.txt");
    Menu(window, ID_OPEN_HISTORY);
    EXPECT_EQ(dialog.m_strHistory, CString('h', 1000));
    const auto opened = TakeFileDialogs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].bOpen);
    EXPECT_EQ(opened[0].strFilter, "Ziffra History Files (*.txt)|*.txt||");
    EXPECT_TRUE(opened[0].nFlags & OFN_FILEMUSTEXIST);
    // A file that ends before its length: the stop-icon message, and the history as it was.
    WriteFile("short.txt", "\x10" "abc");
    ExpectFileDialog(WorkDir() + "/short.txt");
    Menu(window, ID_OPEN_HISTORY);
    // The types have to be taken before the texts. Only the text of the earlier refusal was taken,
    // yet one type is expected here, so TakeMessages clears the types as well.
    EXPECT_EQ(TakeMessageTypes(), std::vector<UINT>{MB_OK | MB_ICONSTOP});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"An attempt was made to access an unnamed file past its end."});
    EXPECT_EQ(dialog.m_strHistory, CString('h', 1000));
    TakeFileDialogs();
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, TheAboutBoxAndTheHelpMenuOpenTheirFixedTargets) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    ExpectDialog(IDD_ABOUTBOX, [&](CQtDialogWindow& about) {
      EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе Ziffrant"));
      // The targets are recorded in the order of these clicks, and the checks on links[0] to
      // links[3] depend on it.
      for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK}) Click(about.Control(id));
      Click(about.Control(IDOK));
    });
    Menu(window, ID_ABOUT);
    // The system-menu item's command reaches the same box (the Linux window has no system menu
    // to choose it from; the command itself still works).
    ExpectDialog(IDD_ABOUTBOX, [&](CQtDialogWindow& about) { Key(about.Control(IDOK), Qt::Key_Escape); });
    dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
    const auto links = TakeOpened();
    // Four targets for two showings of the box: the second one is closed with Esc and opens
    // nothing.
    ASSERT_EQ(links.size(), 4u);
    for (const CShellTarget& link : links) EXPECT_EQ(link.nKind, CShellTarget::url);
    EXPECT_EQ(links[0].strTarget.ToUtf8(), "https://ziffrant.example.org/");
    EXPECT_EQ(links[1].strTarget.ToUtf8(), "mailto:info@ziffrant.example.org?subject=how");
    EXPECT_EQ(links[2].strTarget.ToUtf8().substr(0, 7), "mailto:");
    EXPECT_NE(links[2].strTarget.ToUtf8().find("?subject=how"), std::string::npos);
    EXPECT_NE(links[3].strTarget, links[2].strTarget);

    Click(window.Control(IDC_GUIDE));
    Menu(window, ID_GUIDE);
    Menu(window, ID_WWW);
    const auto opened = TakeOpened();
    ASSERT_EQ(opened.size(), 3u);
    // The guide button and the guide menu item open the same local file, as a document and not as
    // a url.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(opened[i].nKind, CShellTarget::document);
      EXPECT_EQ(opened[i].strTarget.ToUtf8(), WorkDir() + "/guide/guide.htm");
    }
    EXPECT_EQ(opened[2].strTarget.ToUtf8(), "https://ziffrant.example.org/");
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, UndoFromTheEditMenuTakesTheTypingBack) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Type(InputBox(window), QStringLiteral("12"));
    // One undo takes back both typed characters together, not just the last one.
    Menu(window, ID_EDIT_UNDO);
    EXPECT_EQ(Shown(window, IDC_INPUT), QString());
    // A second undo reverses the first and brings "12" back, so the command switches between two
    // states instead of stepping further back.
    Menu(window, ID_EDIT_UNDO);
    EXPECT_EQ(Shown(window, IDC_INPUT), QStringLiteral("12"));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, ABrokenSettingsFileIsReportedAndTheWindowStillWorks) {
  // Two complete numbers, then a text whose length byte says 0x40, or 64, with only two characters
  // after it. Reading therefore fails in the input text, after the numbers. The literal is split
  // so that "ab" is not taken into the hex escape.
  WriteFile("config.ini", Le32(30) + Le32(7) + std::string("\x40" "ab", 3));
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    // The error is raised during start-up, so its message is already waiting when the handler
    // runs.
    EXPECT_EQ(TakeMessageTypes(), std::vector<UINT>{MB_OK | MB_ICONSTOP});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"An attempt was made to access an unnamed file past its end."});
    EXPECT_EQ(Shown(window, IDC_INT_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS))->maximum(), 100);
    Type(InputBox(window), QStringLiteral("9"));
    Click(window.Control(IDC_EXIT));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The numbers read before the failure stay in force instead of the defaults 100 and 50.
  EXPECT_EQ(dialog.m_nVisibleDigits, 30u);
  EXPECT_EQ(dialog.m_nRounding, 7u);
  // Closing writes a complete file again, with the numbers that were kept, the new input and blank
  // buffers in place of the cut-off text.
  EXPECT_EQ(ReadFile("config.ini"), Settings(30, 7, "9"));
}
