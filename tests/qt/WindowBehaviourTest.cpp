// What the binding adds to the templates: resizable windows whose controls follow their edges,
// undo of a text the program showed, tooltips, the history box's caret, and input boxes that
// hold lines far longer than the widget lays out in one piece.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "QtFixture.h"
#include "ui/ZiffrantDlg.h"
#include "platform/qt/QtText.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

QPlainTextEdit* BoxOf(CQtDialogWindow& window, int id) {
  return dynamic_cast<QPlainTextEdit*>(window.Control(id));
}

// A dialog on any template that shows a text in its box and puts the caret at the end.
class CCaretAtEndDlg : public CDialog {
public:
  CCaretAtEndDlg(UINT templateId, int boxId, CString text)
      : CDialog(templateId), m_nBox(boxId), m_strText(std::move(text)) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* box = dynamic_cast<CEdit*>(GetDlgItem(m_nBox));
    box->SetWindowText(m_strText);
    box->SetSel(m_strText.GetLength(), m_strText.GetLength());
    return TRUE;
  }
  int m_nBox;
  CString m_strText;
};

struct CResizeCase {
  UINT nDialog;
  int nBox;
  std::vector<int> left;  // the controls that stay on the left side; the others go right
  friend void PrintTo(const CResizeCase& c, std::ostream* os) { *os << "dialog " << c.nDialog; }
};

class ResizableWindow : public QtDialogTest, public ::testing::WithParamInterface<CResizeCase> {};

}  // namespace

// Grown, the text box takes all the extra room; a control that spans most of the width grows
// with it; every other control keeps its distance from the bottom edge and from the side its
// group stands on (the buttons on the left, the displays and the rest on the right). Made smaller than the template, the window stays at the template's size.
TEST_P(ResizableWindow, TheBoxTakesTheRoomAndTheOtherControlsKeepToTheirEdges) {
  const CResizeCase c = GetParam();
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(c.nDialog);
  CDialog dialog(c.nDialog);
  ExpectDialog(c.nDialog, [&](CQtDialogWindow& window) {
    QApplication::processEvents();
    // A window the window manager may maximise: a normal window with a maximise button.
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize opened = window.size();
    const QSize client = window.Client()->size();
    std::vector<QRect> before;
    for (int i = 0; i < dialogTemplate->nItems; ++i)
      before.push_back(window.Control(dialogTemplate->pItems[i].nId)->geometry());

    for (const QSize grow : {QSize(230, 170), QSize(0, 90), QSize(140, 0)}) {
      window.resize(opened + grow);
      QApplication::processEvents();
      ASSERT_EQ(window.Client()->size(), client + grow);
      for (int i = 0; i < dialogTemplate->nItems; ++i) {
        const int id = dialogTemplate->pItems[i].nId;
        const QRect was = before[static_cast<size_t>(i)];
        QRect expected = was;
        if (id == c.nBox)
          expected.adjust(0, 0, grow.width(), grow.height());
        else if (was.width() > client.width() / 2)
          expected.adjust(0, grow.height(), grow.width(), grow.height());
        else if (std::find(c.left.begin(), c.left.end(), id) == c.left.end())
          expected.translate(grow.width(), grow.height());
        else
          expected.translate(0, grow.height());
        EXPECT_EQ(window.Control(id)->geometry(), expected) << id << " grown by " << grow.width() << "x"
                                                            << grow.height();
      }
    }
    window.resize(opened - QSize(100, 80));
    QApplication::processEvents();
    EXPECT_EQ(window.size(), opened);
    for (int i = 0; i < dialogTemplate->nItems; ++i)
      EXPECT_EQ(window.Control(dialogTemplate->pItems[i].nId)->geometry(), before[static_cast<size_t>(i)]);

    window.showMaximized();
    QApplication::processEvents();
    EXPECT_GT(window.Control(c.nBox)->width(), before.front().width());
    EXPECT_GT(window.Control(c.nBox)->height(), before.front().height());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

INSTANTIATE_TEST_SUITE_P(MainAndHistory, ResizableWindow,
                         ::testing::Values(CResizeCase{IDD_ZIFFRANT_DIALOG, IDC_INPUT,
                                                       {IDC_EXIT, IDC_HISTORY, IDC_GUIDE}},
                                           CResizeCase{IDD_HISTORY, IDC_HISTORY_TEXT, {IDC_CLEAR_ALL}}));

// Ctrl+Z and Правка → Отмена right after "=" bring the calculated expression back in one step;
// typing after that is undone as usual, and the expression brought back calculates again.
TEST_F(QtDialogTest, UndoAfterTheResultBringsTheExpressionBack) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = BoxOf(window, IDC_INPUT);
    Type(input, QStringLiteral("2+3*4"));
    Key(input, Qt::Key_Return);
    ASSERT_EQ(input->toPlainText(), QStringLiteral("14"));
    Key(input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("2+3*4"));
    EXPECT_EQ(dialog.m_ctlInput.GetWindowText(), CString("2+3*4"));
    input->moveCursor(QTextCursor::End);
    Type(input, QStringLiteral("-4"));
    Key(input, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("2+3*4"));
    Key(input, Qt::Key_Return);
    ASSERT_EQ(input->toPlainText(), QStringLiteral("14"));
    window.MenuAction(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(input->toPlainText(), QStringLiteral("2+3*4"));
    EXPECT_EQ(dialog.m_ctlInput.GetWindowText(), CString("2+3*4"));
    // Undo again takes the undo back, as the edit box's own undo does.
    window.MenuAction(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(input->toPlainText(), QStringLiteral("14"));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// The first text a box gets when its dialog opens is where its undo starts.
TEST_F(QtDialogTest, TheTextABoxOpensWithIsNotUndone) {
  // 100 visible digits, rounding 50, the input «7*6», three reserved zeros, three one-blank buffers.
  const std::string zeros(12, '\0');
  WriteFile("config.ini", std::string("\x64\0\0\0\x32\0\0\0", 8) + "\x03" "7*6" + zeros + "\x01 \x01 \x01 ");
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    QPlainTextEdit* input = BoxOf(window, IDC_INPUT);
    ASSERT_EQ(input->toPlainText(), QStringLiteral("7*6"));
    EXPECT_FALSE(input->document()->isUndoAvailable());
    window.MenuAction(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(input->toPlainText(), QStringLiteral("7*6"));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, TheDisplaysAndTheBufferCommandsExplainThemselvesInRussian) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    std::vector<QString> tips;
    auto russian = [](const QString& text) {
      for (const QChar ch : text)
        if (ch.unicode() >= 0x0410 && ch.unicode() <= 0x044F) return true;
      return false;
    };
    for (int id : {IDC_INT_DIGITS, IDC_FRAC_DIGITS, IDC_SHORT_RESULT}) {
      const QString tip = window.Control(id)->toolTip();
      EXPECT_TRUE(russian(tip)) << id << ": " << tip.toStdString();
      tips.push_back(tip);
    }
    for (UINT id : {ID_WRITE_BUFFER1, ID_WRITE_BUFFER2, ID_WRITE_BUFFER3, ID_READ_BUFFER1, ID_READ_BUFFER2,
                    ID_READ_BUFFER3}) {
      QAction* action = window.MenuAction(id);
      ASSERT_NE(action, nullptr) << id;
      const QString tip = action->toolTip();
      EXPECT_TRUE(russian(tip)) << id;
      EXPECT_NE(tip, StripMnemonics(action->text())) << id << ": the item's own text is no explanation";
      auto* menu = dynamic_cast<QMenu*>(action->parent());
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(menu->toolTipsVisible()) << id;
      tips.push_back(tip);
    }
    for (size_t i = 0; i < tips.size(); ++i)
      for (size_t j = i + 1; j < tips.size(); ++j) EXPECT_NE(tips[i], tips[j]) << i << " and " << j;
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// The history box never selects its whole text on getting the focus: not when the dialog opens
// (the caret stays where the dialog put it), not by Tab. Ctrl+Enter breaks a line, Enter
// presses OK.
TEST_F(QtDialogTest, TheHistoryBoxKeepsItsCaretAndBreaksLinesWithCtrlEnter) {
  const CString text("1+1 =\r\n2\r\n\r\n");
  CCaretAtEndDlg dialog(IDD_HISTORY, IDC_HISTORY_TEXT, text);
  ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* box = BoxOf(window, IDC_HISTORY_TEXT);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->textCursor().hasSelection());
    EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());
    Key(box, Qt::Key_Tab);
    ASSERT_FALSE(box->hasFocus());
    Key(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_FALSE(box->textCursor().hasSelection());
    box->moveCursor(QTextCursor::End);
    Type(box, QStringLiteral("a"));
    Key(box, Qt::Key_Return, Qt::ControlModifier);
    Type(box, QStringLiteral("b"));
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_HISTORY_TEXT), text + "a\r\nb");
    Key(box, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The real history dialog opens with nothing selected, however its caret is placed.
TEST_F(QtDialogTest, TheHistoryDialogOpensWithNothingSelected) {
  CZiffrantDlg dialog;
  dialog.m_strHistory = "1+1 =\r\n2\r\n\r\n";
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& historyWindow) {
      Activate(historyWindow);
      EXPECT_FALSE(BoxOf(historyWindow, IDC_HISTORY_TEXT)->textCursor().hasSelection());
      Click(historyWindow.Control(IDCANCEL));
    });
    Click(window.Control(IDC_HISTORY));
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

namespace {

// A random text of digits and operators in a few lines, some of them far longer than the
// widget lays out in one piece.
std::string RandomText(QRandomGenerator& random) {
  std::string text;
  const int lines = 1 + static_cast<int>(random.bounded(3));
  for (int line = 0; line < lines; ++line) {
    if (line > 0) text += "\r\n";
    const int length = random.bounded(2) ? 20000 + static_cast<int>(random.bounded(30000))
                                         : static_cast<int>(random.bounded(50));
    for (int i = 0; i < length; ++i) text += "0123456789+-*/,"[random.bounded(15)];
  }
  return text;
}

// A model position that does not fall between the two characters of a line break.
int RandomPosition(QRandomGenerator& random, const std::string& text) {
  int position = static_cast<int>(random.bounded(static_cast<quint32>(text.size() + 1)));
  if (position > 0 && position < static_cast<int>(text.size()) && text[static_cast<size_t>(position)] == '\n' &&
      text[static_cast<size_t>(position) - 1] == '\r')
    --position;
  return position;
}

}  // namespace

// A random text of more short lines than the widget holds one per block (see kManyLines in
// QtEdits.cpp), now and then a line far longer than it lays out in one piece.
std::string ManyLinesText(QRandomGenerator& random) {
  std::string text;
  const int lines = 4100 + static_cast<int>(random.bounded(2000));
  for (int line = 0; line < lines; ++line) {
    if (line > 0) text += "\r\n";
    const int length = random.bounded(1000) == 0 ? 20000 + static_cast<int>(random.bounded(10000))
                                                 : static_cast<int>(random.bounded(40));
    for (int i = 0; i < length; ++i) text += "0123456789+-*/,="[random.bounded(16)];
  }
  return text;
}

struct EditTextCase {
  const char* name;
  std::string (*make)(QRandomGenerator&);
  friend void PrintTo(const EditTextCase& c, std::ostream* os) { *os << c.name; }
};

class QtEditTexts : public QtDialogTest, public ::testing::WithParamInterface<EditTextCase> {};

// Random edits through the widget, at random places chosen in model positions, on texts with
// lines of tens of thousands of characters and on texts of thousands of short lines, against a
// plain string: the model's text, the caret the model reads back, the copies and the
// selections agree with it after every step, and a text the program sets is held in blocks no
// longer than the widget lays out in one piece. ZIFFRANT_SEED changes the seed.
TEST_P(QtEditTexts, EditLikeAPlainString) {
  const char* seedText = std::getenv("ZIFFRANT_SEED");
  const quint32 seed = seedText ? static_cast<quint32>(std::strtoul(seedText, nullptr, 10)) : 20261219u;
  SCOPED_TRACE("ZIFFRANT_SEED=" + std::to_string(seed));
  QRandomGenerator random(seed);
  CDialog dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = BoxOf(window, IDC_INPUT);
    auto* model = dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_INPUT));
    std::string expected = GetParam().make(random);
    auto longestBlock = [input] {
      int longest = 0;
      for (QTextBlock block = input->document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
      return longest;
    };
    model->SetWindowText(CString(expected));
    EXPECT_LE(longestBlock(), 20000) << "a long line is held in pieces";
    for (int step = 0; step < 120; ++step) {
      const int at = RandomPosition(random, expected);
      const int kind = static_cast<int>(random.bounded(5));
      int caret = -1;  // where the caret is after an edit, in model positions
      SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind) + " at " +
                   std::to_string(at));
      if (kind == 0) {
        model->SetSel(at, at);
        Type(input, QStringLiteral("7"));
        expected.insert(static_cast<size_t>(at), "7");
        caret = at + 1;
      } else if (kind == 1) {
        model->SetSel(at, at);
        Key(input, Qt::Key_Return, Qt::ControlModifier);
        expected.insert(static_cast<size_t>(at), "\r\n");
        caret = at + 2;
      } else if (kind == 2) {
        const int end = RandomPosition(random, expected);
        model->SetSel(std::min(at, end), std::max(at, end));
        Key(input, Qt::Key_Delete);
        if (at != end) expected.erase(static_cast<size_t>(std::min(at, end)), static_cast<size_t>(std::abs(end - at)));
        else if (at < static_cast<int>(expected.size()))
          expected.erase(static_cast<size_t>(at), expected.compare(static_cast<size_t>(at), 2, "\r\n") == 0 ? 2 : 1);
        caret = std::min(at, end);
      } else if (kind == 3) {
        std::string pasted = GetParam().make(random).substr(0, 1 + random.bounded(45000));
        // A piece cut after the "\r" of a break would paste a lone "\r", which is a break.
        if (pasted.size() > 1 && pasted.back() == '\r') pasted.pop_back();
        QGuiApplication::clipboard()->setText(ToWidgetText(CString(pasted)));
        model->SetSel(at, at);
        input->paste();
        expected.insert(static_cast<size_t>(at), pasted);
        caret = at + static_cast<int>(pasted.size());
      } else {
        // The selection and its copy, taken from the widget.
        const int end = RandomPosition(random, expected);
        model->SetSel(std::min(at, end), std::max(at, end));
        Key(input, Qt::Key_C, Qt::ControlModifier);
        const std::string part = expected.substr(static_cast<size_t>(std::min(at, end)), static_cast<size_t>(std::abs(end - at)));
        // An empty selection copies nothing: the clipboard keeps what it held.
        if (!part.empty()) {
          ASSERT_EQ(FromWidgetText(QGuiApplication::clipboard()->text()).Str(), part);
        }
        ASSERT_EQ(model->GetSelText().Str(), part);
      }
      ASSERT_EQ(model->GetWindowText().Str(), expected);
      if (caret >= 0) {
        int start = 0;
        int end = 0;
        model->GetSel(start, end);
        ASSERT_EQ(start, caret);
        ASSERT_EQ(end, caret);
      }
    }
    // The whole text through the clipboard, as a user copies it.
    input->selectAll();
    Key(input, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(FromWidgetText(QGuiApplication::clipboard()->text()).Str(), expected);
    model->SetWindowText(CString(expected));
    EXPECT_LE(longestBlock(), 20000);
    EXPECT_EQ(model->GetWindowText().Str(), expected);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

INSTANTIATE_TEST_SUITE_P(Texts, QtEditTexts,
                         ::testing::Values(EditTextCase{"LongLines", RandomText}, EditTextCase{"ManyShortLines", ManyLinesText}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The positions as a literal walk over the text computes them.
int ReferenceModelToWidget(const std::string& s, int modelPos) {
  const size_t end = std::min(static_cast<size_t>(std::max(modelPos, 0)), s.size());
  int widgetPos = 0;
  for (size_t i = 0; i < end; ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    ++widgetPos;
  }
  return widgetPos;
}

int ReferenceWidgetToModel(const std::string& s, int widgetPos) {
  size_t i = 0;
  for (int w = 0; w < widgetPos && i < s.size(); ++w) i += (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
  return static_cast<int>(i);
}

}  // namespace

// Line breaks between the model ("\r\n", also a lone "\r" or "\n") and the widget ("\n"), and
// positions across them, against a literal walk, on random texts. ZIFFRANT_SEED changes the seed.
TEST(WidgetText, BreaksAndPositionsAgreeWithALiteralWalk) {
  const char* seedText = std::getenv("ZIFFRANT_SEED");
  const quint32 seed = seedText ? static_cast<quint32>(std::strtoul(seedText, nullptr, 10)) : 20261219u;
  SCOPED_TRACE("ZIFFRANT_SEED=" + std::to_string(seed));
  QRandomGenerator random(seed);
  for (int round = 0; round < 300; ++round) {
    std::string s;
    const int length = static_cast<int>(random.bounded(40));
    for (int i = 0; i < length; ++i) s += "ab\r\n\r\n7"[random.bounded(7)];
    const CString text(s);
    std::string widget;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      widget += s[i] == '\r' ? '\n' : s[i];
    }
    ASSERT_EQ(ToWidgetText(text).toStdString(), widget) << round;
    std::string back;
    for (char ch : widget) back += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    ASSERT_EQ(FromWidgetText(ToWidgetText(text)).Str(), back) << round;
    for (int p = -1; p <= length + 2; ++p) {
      ASSERT_EQ(ModelToWidgetPos(text, p), ReferenceModelToWidget(s, p)) << round << " at " << p;
      ASSERT_EQ(WidgetToModelPos(text, p), ReferenceWidgetToModel(s, p)) << round << " at " << p;
    }
  }
}
