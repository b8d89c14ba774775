// The binding itself, with a dialog that records the commands its window delivers: templates
// turned into widgets (geometry in dialog units, styles, tab order), the menu, the keys of the
// input box, the end of a dialog, the progress bar, clickable texts.

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QTextBlock>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <vector>

#include "QtFixture.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/QtText.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

// Opens dialog windows from the resource templates and compares widgets, control models and
// delivered commands with each other. A dialog test usually hands ExpectDialog a script for a
// template id and then calls DoModal, which gives the script the live window. The script has to
// end the dialog, by EndDialog or by a key, click or close, or DoModal would not return.
// CRecordingDlg notes command ids in the order they arrive, so a test can compare them with the
// input it sent. CProgressDlg instead handles one command itself, to look at the screen while that
// command runs.
class CRecordingDlg : public CDialog {
public:
  explicit CRecordingDlg(UINT templateId) : CDialog(templateId) {}
  BOOL OnCommand(UINT id) override {
    // The id is noted whether or not the base class handles it, and the base's answer is passed
    // on, so IDOK and IDCANCEL still end the dialog.
    m_commands.push_back(id);
    return CDialog::OnCommand(id);
  }
  std::vector<UINT> m_commands;
};

// Gives nullptr when the control is missing or is another kind of widget.
QPlainTextEdit* InputBox(CQtDialogWindow& window) {
  return dynamic_cast<QPlainTextEdit*>(window.Control(IDC_INPUT));
}

// Compares the exact text, a mnemonic's "&" included, among all descendants of the window; the
// first match wins, and nullptr means that there is none.
QLabel* LabelWithText(CQtDialogWindow& window, const char* utf8) {
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->text() == QString::fromUtf8(utf8)) return label;
  return nullptr;
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
  int m_nPaints = 0;

protected:
  // As an event filter it sees the event before the widget does. Returning false lets the event
  // through, so a counted paint is also carried out.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++m_nPaints;
    return false;
  }
};

}  // namespace

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  // The product is divided as a whole and rounded once: 6*13/8 is 9.75 and gives 10, 357*6/4 is
  // 535.5 and gives 536. Halves go away from zero on both sides, so 5*5/-2, which is -12.5, gives
  // -13. A zero divisor gives -1 instead of a division error.
  const Case cases[] = {
      {7, 7, 4, 12},  {6, 13, 8, 10},   {1, 2, 4, 1},    {-1, 2, 4, -1}, {3, 2, 4, 2},
      {357, 6, 4, 536}, {121, 13, 8, 197}, {0, 7, 4, 0}, {5, 5, -2, -13}, {1, 1, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DialogUnits, BaseUnitsComeFromTheFontAsThePlatformComputesThem) {
  const QFont font = DialogFont(8);
  EXPECT_EQ(font.pointSize(), 8);
  const QFontMetrics metrics(font);
  const CDialogUnits units = CDialogUnits::FromFont(font);
  // The average width of the 52 letters, rounded to the nearest pixel, and the font's height.
  const double average =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  // Rounding to a whole pixel moves the average by at most 0.5. The extra 1/52 is one pixel of the
  // total width shared among the 52 letters. A total of 338 averages 6.5, so both 6 and 7 pass.
  EXPECT_LE(std::abs(units.BaseX() - average), 0.5 + 1.0 / 52);
  EXPECT_EQ(units.BaseY(), metrics.height());
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height, so 4 and 8 units must give the base units back without a rounding loss.
  EXPECT_EQ(units.X(4), units.BaseX());
  EXPECT_EQ(units.Y(8), units.BaseY());
}

// The parameter is a template id; each TEST_P of this fixture runs once for every id listed in the
// instantiation below.
class TemplateGeometry : public QtDialogTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(TemplateGeometry, EveryControlSitsWhereItsTemplatePutsIt) {
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(GetParam());
  ASSERT_NE(dialogTemplate, nullptr);
  CRecordingDlg dialog(GetParam());
  ExpectDialog(GetParam(), [&](CQtDialogWindow& window) {
    const CDialogUnits& units = window.Units();
    // The template's cx and cy describe the client area, so the size is checked on Client() and
    // not on the whole window.
    EXPECT_EQ(window.Client()->size(), QSize(units.X(dialogTemplate->cx), units.Y(dialogTemplate->cy)));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(dialogTemplate->szCaption));
    EXPECT_EQ(window.font().pointSize(), dialogTemplate->nPointSize);
    int labelled = 0;
    for (int i = 0; i < dialogTemplate->nItems; ++i) {
      const CDialogItemTemplate& item = dialogTemplate->pItems[i];
      // IDC_STATIC is an id that several items may share, so looking it up could not tell which
      // widget belongs to this item.
      if (item.nId == IDC_STATIC) continue;
      QWidget* widget = window.Control(item.nId);
      ASSERT_NE(widget, nullptr) << item.nId;
      // The expected rectangle is worked out here from the template, each number scaled and
      // rounded on its own. With base units 6 and 13, an x of 7 becomes 10.5 and then 11, and a y
      // of 6 becomes 9.75 and then 10.
      EXPECT_EQ(widget->geometry(), QRect(MulDiv(item.x, units.BaseX(), 4), MulDiv(item.y, units.BaseY(), 8),
                                          MulDiv(item.cx, units.BaseX(), 4), MulDiv(item.cy, units.BaseY(), 8)))
          << item.nId;
      ++labelled;
    }
    // Without this, a template whose items were all skipped would pass with nothing checked.
    EXPECT_GT(labelled, 0);
    if (dialogTemplate->nStyle & WS_THICKFRAME) {
      // It opens at its template's size, the least it can be made.
      EXPECT_EQ(window.minimumSize(), window.size());
      EXPECT_GT(window.maximumWidth(), window.width());
      EXPECT_GT(window.maximumHeight(), window.height());
    } else {
      // Equal limits leave a window without a sizing frame exactly one size.
      EXPECT_EQ(window.minimumSize(), window.maximumSize());
    }
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_P(TemplateGeometry, TabGoesThroughTheTabStopsInTemplateOrder) {
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(GetParam());
  // The expected order comes straight from the item order of the template. A template added to the
  // suite needs at least one WS_TABSTOP item, because front() is used below.
  std::vector<int> expected;
  for (int i = 0; i < dialogTemplate->nItems; ++i)
    if (dialogTemplate->pItems[i].nStyle & WS_TABSTOP) expected.push_back(dialogTemplate->pItems[i].nId);
  CRecordingDlg dialog(GetParam());
  ExpectDialog(GetParam(), [&](CQtDialogWindow& window) {
    Activate(window);
    // The first tab stop has the focus after the start-up.
    ASSERT_EQ(window.focusWidget(), window.Control(expected.front()));
    // The dialog's own idea of the focus must name the model that belongs to the focused widget.
    EXPECT_EQ(dialog.GetFocusControl(), dialog.GetDlgItem(expected.front()));
    std::vector<int> seen;
    QWidget* widget = window.Control(expected.front());
    // Qt's focus chain is a ring that also holds widgets Tab does not stop at and inner widgets
    // without a control id. After each recorded id the walk skips both kinds, so one step here
    // equals one press of Tab.
    for (size_t i = 0; i < expected.size(); ++i) {
      seen.push_back(window.ControlId(widget));
      do widget = widget->nextInFocusChain();
      while (!(widget->focusPolicy() & Qt::TabFocus) || window.ControlId(widget) == 0);
    }
    EXPECT_EQ(seen, expected);
    // Comparing the ids alone would miss a surplus stop at the end: with two expected stops and
    // three real ones, seen would be right, but the walk would end on the third instead of the
    // first.
    EXPECT_EQ(widget, window.Control(expected.front())) << "the chain closes";
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// What a user reads must fit: every caption of a text, button or group box is drawn whole in
// its control (a text of several lines within its height), and no two controls cover each
// other, except a group box and the controls inside it.
TEST_P(TemplateGeometry, TextsFitTheirControlsAndNoControlsOverlap) {
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(GetParam());
  CRecordingDlg dialog(GetParam());
  ExpectDialog(GetParam(), [&](CQtDialogWindow& window) {
    // Only direct children are taken, which leaves out the inner parts of edit boxes. Widgets are
    // paired with template items by index, so there has to be one child per item, in template
    // order; this also reaches the items that share IDC_STATIC.
    const QList<QWidget*> widgets = window.Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(widgets.size(), dialogTemplate->nItems);
    for (int i = 0; i < dialogTemplate->nItems; ++i) {
      const CDialogItemTemplate& item = dialogTemplate->pItems[i];
      QWidget* widget = widgets[i];
      // The "&" that marks a mnemonic is not drawn, so it must not count towards the width.
      const QString text = StripMnemonics(QString::fromUtf8(item.szText));
      const QFontMetrics metrics(widget->font());
      const QString where = QStringLiteral("%1 \"%2\"").arg(item.nId).arg(text);
      EXPECT_TRUE(window.Client()->rect().contains(widget->geometry())) << where.toStdString();
      if (auto* label = dynamic_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
        // The text is wrapped at the label's width, and the height of 10000 is only ample room, so
        // the result tells how tall the wrapped text really is.
        const QRect needed = metrics.boundingRect(QRect(0, 0, widget->width(), 10000),
                                                  Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), widget->height()) << where.toStdString();
        // Wrapping at words cannot split a single word that is wider than the label; such a word
        // shows up here as a needed width beyond the widget's.
        EXPECT_LE(needed.width(), widget->width()) << where.toStdString();
      } else if (dynamic_cast<QPushButton*>(widget)) {
        // A little room on each side of the caption, inside the button's frame.
        EXPECT_LE(metrics.horizontalAdvance(text) + 4, widget->width()) << where.toStdString();
        EXPECT_LE(metrics.height(), widget->height()) << where.toStdString();
      } else if (dynamic_cast<QGroupBox*>(widget)) {
        EXPECT_LE(metrics.horizontalAdvance(text) + 8, widget->width()) << where.toStdString();
      }
    }
    // Starting j behind i visits each pair once and never compares a control with itself.
    for (int i = 0; i < widgets.size(); ++i)
      for (int j = i + 1; j < widgets.size(); ++j) {
        const QRect a = widgets[i]->geometry();
        const QRect b = widgets[j]->geometry();
        // A group box is excused only when it holds the other control entirely; one that cuts
        // across its border still fails. Controls that merely touch pass, since a width of 10 at x
        // 0 covers pixels 0 to 9 and a neighbour may begin at 10.
        const bool grouped = (dynamic_cast<QGroupBox*>(widgets[i]) && a.contains(b)) ||
                             (dynamic_cast<QGroupBox*>(widgets[j]) && b.contains(a));
        EXPECT_TRUE(grouped || !a.intersects(b))
            << "items " << i << " and " << j << " of template " << GetParam() << " overlap";
      }
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// Three tests over four templates make twelve cases. A new dialog template gets the same checks
// once its id is added here.
INSTANTIATE_TEST_SUITE_P(AllTemplates, TemplateGeometry,
                         ::testing::Values(IDD_ABOUTBOX, IDD_ZIFFRANT_DIALOG, IDD_HISTORY, IDD_ACCURACY));

// A line of tens of thousands of characters (a pasted long expression) wraps anywhere: laid out
// at word boundaries a megabyte takes a minute. A pasted one is wrapped anywhere as it goes in,
// and a short text replacing it (the result) returns to word boundaries only once it is in.
TEST_F(QtDialogTest, OnlyVeryLongLinesWrapAnywhere) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    QPlainTextEdit* input = InputBox(window);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Every layout of the text: never a long line at word boundaries.
    int slowLayouts = 0;
    // The handler runs whenever the document layout asks for a repaint, so it also sees states in
    // the middle of a paste or a replacement that the checks after the call would miss.
    QObject::connect(input->document()->documentLayout(), &QAbstractTextDocumentLayout::update, input, [&] {
      if (input->wordWrapMode() == QTextOption::WrapAnywhere) return;
      for (QTextBlock block = input->document()->begin(); block.isValid(); block = block.next())
        if (block.length() > 20000) ++slowLayouts;
    });
    QString expression;
    // The repeated term has 12 characters, so the line comes to 2000*12+1 = 24001, above the 20000
    // at which the handler above counts a line as long.
    for (int i = 0; i < 2000; ++i) expression += QStringLiteral("(2*(0-1)+1)*");
    expression += QStringLiteral("1");
    QGuiApplication::clipboard()->setText(expression);
    // With everything selected, the paste replaces the old text instead of adding to it.
    input->selectAll();
    input->paste();
    EXPECT_EQ(input->wordWrapMode(), QTextOption::WrapAnywhere);
    // The model must hold the complete text; the wrap mode is a matter of display and may not
    // shorten or break it.
    EXPECT_EQ(dialog.GetDlgItem(IDC_INPUT)->GetWindowText().GetLength(), expression.size());
    dialog.GetDlgItem(IDC_INPUT)->SetWindowText(CString("2+3 =\r\n5"));
    // The model's "\r\n" is one line break in the widget, which reports it as "\n".
    EXPECT_EQ(input->toPlainText(), QStringLiteral("2+3 =\n5"));
    EXPECT_EQ(input->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    dialog.GetDlgItem(IDC_INPUT)->SetWindowText(CString(expression.toStdString()));
    EXPECT_EQ(input->wordWrapMode(), QTextOption::WrapAnywhere);
    // Lines shorter than that, however many, keep wrapping at word boundaries.
    QString lines;
    for (int i = 0; i < 2000; ++i) lines += QStringLiteral("(2*(0-1)+1)*1 =\n-1\n\n");
    // The text is now 2000*20 = 40000 characters, longer than the expression, but its longest line
    // has only 15. The choice of wrap mode therefore has to go by line length and not by total
    // size.
    dialog.GetDlgItem(IDC_INPUT)->SetWindowText(CString(lines.toStdString()));
    EXPECT_EQ(input->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Covers both directions. If the mode returned to word boundaries while the long line was
    // still in the box, or changed only after a long line was in, a layout in between would be
    // counted.
    EXPECT_EQ(slowLayouts, 0);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, MainWindowControlsHaveTheirStyles) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    QPlainTextEdit* input = InputBox(window);
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->isReadOnly());
    EXPECT_EQ(input->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(input->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(input->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab must leave the box rather than put a tab character into the expression.
    EXPECT_TRUE(input->tabChangesFocus());
    // The selection stays visible without the focus in the input box only.
    const QPalette palette = input->palette();
    // The inactive colour group is what Qt paints with while the window or widget lacks the focus;
    // the same highlight in both keeps the selection looking alike.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
    struct Display {
      int id;
      Qt::Alignment alignment;
    };
    for (const Display display : {Display{IDC_INT_DIGITS, Qt::AlignHCenter}, Display{IDC_FRAC_DIGITS, Qt::AlignHCenter},
                                  Display{IDC_SHORT_RESULT, Qt::AlignRight}}) {
      auto* edit = dynamic_cast<QLineEdit*>(window.Control(display.id));
      ASSERT_NE(edit, nullptr) << display.id;
      EXPECT_TRUE(edit->isReadOnly());
      // A bit test rather than a comparison, because the alignment value also carries a vertical
      // part.
      EXPECT_TRUE(edit->alignment() & display.alignment) << display.id;
      // Read-only displays still take the focus by Tab and by click, so their contents can be
      // selected and copied.
      EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
      // Here the inactive highlight equals the background of the field, so a selection fades from
      // view once the focus goes elsewhere, unlike in the input box.
      EXPECT_EQ(edit->palette().color(QPalette::Inactive, QPalette::Highlight),
                edit->palette().color(QPalette::Active, QPalette::Base));
    }
    struct Button {
      int id;
      const char* text;
      bool isDefault;
    };
    // The texts keep their "&", which Qt turns into the Alt shortcut. Only "=" is the default
    // button, the one that Enter in the input box presses.
    for (const Button button : {Button{IDC_CALCULATE, "=", true}, Button{IDC_RESET, "Сброс", false},
                                Button{IDC_EXIT, "В&ыход", false}, Button{IDC_HISTORY, "&История", false},
                                Button{IDC_GUIDE, "&?", false}}) {
      auto* push = dynamic_cast<QPushButton*>(window.Control(button.id));
      ASSERT_NE(push, nullptr) << button.id;
      EXPECT_EQ(push->text(), QString::fromUtf8(button.text));
      EXPECT_EQ(push->isDefault(), button.isDefault) << button.id;
    }
    auto* progress = dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isTextVisible());
    // The bar only displays, so neither Tab nor a click may take the focus away from the input box
    // to it.
    EXPECT_EQ(progress->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, MenuHasItsItemsAndDeliversTheirCommands) {
  struct Item {
    const char* popup;
    const char* text;  // nullptr: separator
    UINT id;
  };
  // The ids are written as plain numbers instead of the names from resource.h, so a changed
  // constant there fails this test.
  const Item expected[] = {
      {"&Файл", "&Открыть историю", 32775}, {"&Файл", "&Сохранить историю", 32777}, {"&Файл", nullptr, 0},
      {"&Файл", "В&ыход", 32771},           {"&Правка", "&Отмена", 57643},          {"&Вид", "&История", 32774},
      {"&Запись в", "&1-й буфер", 32780},   {"&Запись в", "&2-й буфер", 32781},     {"&Запись в", "&3-й буфер", 32782},
      {"&Чтение из", "&1-й буфер", 32783},  {"&Чтение из", "&2-й буфер", 32784},    {"&Чтение из", "&3-й буфер", 32785},
      {"&Установки", "&Точность", 32772},   {"&Установки", "&Разрядность", 32778},  {"&Помощь", "&Руководство", 32791},
      {"&Помощь", nullptr, 0},
      {"&Помощь", "WWW", 32790},            {"&Помощь", nullptr, 0},                {"&Помощь", "О пр&ограмме", 32773},
  };
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    ASSERT_NE(window.MenuBar(), nullptr);
    std::vector<std::string> seen;
    // Walks the popups in the order of the bar and the entries inside each one, so a moved,
    // missing or surplus item changes the list, separators included.
    for (QAction* top : window.MenuBar()->actions())
      for (QAction* action : top->menu()->actions())
        seen.push_back(top->text().toStdString() + " / " +
                       (action->isSeparator() ? std::string("-") : action->text().toStdString()));
    std::vector<std::string> wanted;
    std::vector<UINT> commands;
    for (const Item& item : expected) {
      wanted.push_back(std::string(item.popup) + " / " + (item.text ? item.text : "-"));
      // A separator has no command, so it takes part in the comparison of texts but not in the
      // triggering below.
      if (item.text) commands.push_back(item.id);
    }
    EXPECT_EQ(seen, wanted);
    for (UINT id : commands) {
      ASSERT_NE(window.MenuAction(id), nullptr) << id;
      window.MenuAction(id)->trigger();
    }
    // Comparing the whole list shows that each item sent its own id exactly once and that nothing
    // else was sent.
    EXPECT_EQ(dialog.m_commands, commands);
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, ButtonsDeliverTheirCommands) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    for (int id : {IDC_CALCULATE, IDC_RESET, IDC_EXIT, IDC_HISTORY, IDC_GUIDE}) Click(window.Control(id));
    EXPECT_EQ(dialog.m_commands, (std::vector<UINT>{IDC_CALCULATE, IDC_RESET, IDC_EXIT, IDC_HISTORY, IDC_GUIDE}));
    // A disabled control delivers nothing.
    dialog.GetDlgItem(IDC_RESET)->EnableWindow(FALSE);
    // EnableWindow was called on the model; the widget has to follow it.
    EXPECT_FALSE(window.Control(IDC_RESET)->isEnabled());
    Click(window.Control(IDC_RESET));
    // Still the five clicks from above; a sixth entry would mean that the disabled button had
    // reacted.
    EXPECT_EQ(dialog.m_commands.size(), 5u);
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, EnterInTheInputBoxPressesTheDefaultButtonAndCtrlEnterBreaksTheLine) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = InputBox(window);
    Type(input, QStringLiteral("1+1"));
    Key(input, Qt::Key_Return);
    Key(input, Qt::Key_Enter);
    Key(input, Qt::Key_Return, Qt::ShiftModifier);
    // Return, the Enter key of the number pad and Shift+Return each press "=" once, and by the
    // next check none of them leaves a line break in the text.
    EXPECT_EQ(dialog.m_commands, (std::vector<UINT>{IDC_CALCULATE, IDC_CALCULATE, IDC_CALCULATE}));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_INPUT), CString("1+1"));
    Key(input, Qt::Key_Return, Qt::ControlModifier);
    Type(input, QStringLiteral("2"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("1+1\n2"));
    // The break typed with Ctrl+Enter reaches the model as "\r\n", although the widget holds a
    // single character for it.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_INPUT), CString("1+1\r\n2"));
    // Neither Ctrl+Enter nor the digit typed after it may send a command.
    EXPECT_EQ(dialog.m_commands.size(), 3u);
    EXPECT_FALSE(dialog.IsEnded()) << "Enter never closes the dialog";
    // Enter on a focused push button presses that button.
    window.Control(IDC_RESET)->setFocus();
    Key(window.Control(IDC_RESET), Qt::Key_Return);
    EXPECT_EQ(dialog.m_commands.back(), static_cast<UINT>(IDC_RESET));
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, TabMovesTheFocusFromTheInputBoxToTheNextControl) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = InputBox(window);
    ASSERT_TRUE(input->hasFocus());
    Type(input, QStringLiteral("12"));
    Key(input, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.Control(IDC_CALCULATE));
    // A focus change made by the keyboard must also arrive in the dialog's model, since code
    // working on the model asks there and not Qt.
    EXPECT_EQ(dialog.GetFocusControl(), dialog.GetDlgItem(IDC_CALCULATE));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("12")) << "no tab character";
    // Shift+Tab comes back and selects the whole text.
    Key(window.Control(IDC_CALCULATE), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->textCursor().selectedText(), QStringLiteral("12"));
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, EscAndTheCloseBoxEndTheDialogThroughCancel) {
  // Each way gets a new dialog and window, because the first one has ended and its list already
  // holds a command.
  for (int way = 0; way < 2; ++way) {
    CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      if (way == 0)
        Key(InputBox(window), Qt::Key_Escape);
      else
        window.close();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << way;
    // Exactly one IDCANCEL: the closing that follows from the command must not send the command
    // again.
    EXPECT_EQ(dialog.m_commands, std::vector<UINT>{IDCANCEL}) << way;
  }
}

TEST_F(QtDialogTest, TheInputBoxAndItsModelStayInStep) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    QPlainTextEdit* input = InputBox(window);
    auto* model = dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_INPUT));
    ASSERT_NE(model, nullptr);
    model->SetWindowText(CString::FromUtf8("ab\r\ncd\r\nЖ"));
    EXPECT_EQ(input->toPlainText(), QString::fromUtf8("ab\ncd\nЖ"));
    // Model positions count "\r\n" as two characters, the widget's as one.
    model->SetSel(3, 6);
    // Model position 3 lies between "\r" and "\n", and the widget has no such place, so it goes to
    // the start of the next line, widget position 3. Position 6 stands behind "d" with one break
    // before it, so it becomes 6-1 = 5.
    EXPECT_EQ(input->textCursor().selectionStart(), 3);
    EXPECT_EQ(input->textCursor().selectionEnd(), 5);
    EXPECT_EQ(input->textCursor().selectedText(), QStringLiteral("cd"));
    // The user's selection goes back into the model.
    QTextCursor cursor = input->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    input->setTextCursor(cursor);
    int start = 0;
    int end = 0;
    model->GetSel(start, end);
    // The way back adds one for each line break before the position: two breaks precede the last
    // letter, so the widget's 6 and 7 become 8 and 9.
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 9);
    EXPECT_EQ(model->GetSelText(), CString::FromUtf8("Ж"));
    // A character the code page cannot hold is kept as "?", in the model and on the screen.
    input->moveCursor(QTextCursor::End);
    Type(input, QString::fromUtf8("€✓"));
    // The euro sign exists in the code page and stays; the check mark does not and becomes one
    // "?". The widget is corrected too, so the positions of both sides keep matching.
    EXPECT_EQ(model->GetWindowText(), CString::FromUtf8("ab\r\ncd\r\nЖ€?"));
    EXPECT_EQ(input->toPlainText(), QString::fromUtf8("ab\ncd\nЖ€?"));
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, LongLinesWrapInTheInputBox) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    QPlainTextEdit* input = InputBox(window);
    // 600 digits without a space offer no word boundary, so the line can only wrap if breaking
    // inside the run is allowed.
    dialog.SetDlgItemText(IDC_INPUT, CString('7', 600));
    // Lets pending events finish before the layout is read, so that the line count belongs to the
    // new text.
    QApplication::processEvents();
    const QTextLayout* layout = input->document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->lineCount(), 1);
    // A block is a real line of the text. Staying at one shows that the breaks exist on the screen
    // only and cannot get into the expression.
    EXPECT_EQ(input->document()->blockCount(), 1) << "wrapping adds no line break";
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, TheUndoOfTheInputBoxTakesTheLastEditBackAndThenRedoesIt) {
  CRecordingDlg dialog(IDD_ZIFFRANT_DIALOG);
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    auto* model = dynamic_cast<CEdit*>(dialog.GetDlgItem(IDC_INPUT));
    // The text put in by the program is the starting point; the undo below must stop at it and not
    // empty the box.
    model->SetWindowText("5");
    QPlainTextEdit* input = InputBox(window);
    input->moveCursor(QTextCursor::End);
    Type(input, QStringLiteral("+1"));
    // The two typed characters go back together as one edit, "5+1" to "5".
    model->Undo();
    EXPECT_EQ(model->GetWindowText(), CString("5"));
    // There is only one level: a second undo takes back the first one and so brings "5+1" again.
    model->Undo();
    EXPECT_EQ(model->GetWindowText(), CString("5+1"));
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

namespace {

// Moves the progress bar inside one command, as the calculation does.
class CProgressDlg : public CDialog {
public:
  CProgressDlg() : CDialog(IDD_ZIFFRANT_DIALOG) {}
  // Compares the paint count just before and just after each SetPos without returning to the event
  // loop, so a paint seen here can only have come from within SetPos. Both pointers must be set
  // before the command arrives.
  void OnStep() {
    auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS));
    for (int pos : {25, 50, 100}) {
      const int before = m_pCounter->m_nPaints;
      progress->SetPos(pos);
      m_values.push_back(m_pBar->value());
      // Asks only whether there was a paint, since the number of paint events for one step is up
      // to Qt.
      m_painted.push_back(m_pCounter->m_nPaints > before);
    }
  }
  // Both pointers are borrowed: the counter belongs to the test and the bar to the window. They
  // stay null until the script sets them.
  CPaintCounter* m_pCounter = nullptr;
  QProgressBar* m_pBar = nullptr;
  std::vector<int> m_values;
  std::vector<bool> m_painted;
  DECLARE_COMMAND_TABLE()
};

// Ties the "=" button to OnStep, so a click on it runs the steps as a command, by the same route
// as in a real dialog.
BEGIN_COMMAND_TABLE(CProgressDlg)
  ON_COMMAND(IDC_CALCULATE, &CProgressDlg::OnStep)
END_COMMAND_TABLE()

}  // namespace

TEST_F(QtDialogTest, TheProgressBarPaintsWhileTheCommandIsStillRunning) {
  CProgressDlg dialog;
  CPaintCounter counter;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    // Paints left over from opening the window are dealt with first; otherwise they could be
    // delivered during the first SetPos and be taken for its own.
    QApplication::processEvents();
    dialog.m_pBar = dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS));
    dialog.m_pCounter = &counter;
    dialog.m_pBar->installEventFilter(&counter);
    Click(window.Control(IDC_CALCULATE));
    EXPECT_EQ(dialog.m_values, (std::vector<int>{25, 50, 100}));
    // A repaint merely queued for the event loop would leave false here, as the loop does not run
    // again until OnStep has returned.
    EXPECT_EQ(dialog.m_painted, (std::vector<bool>{true, true, true}));
    dialog.m_pBar->removeEventFilter(&counter);
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, OnlyTextsWithTheNotifyStyleDeliverClicks) {
  CRecordingDlg dialog(IDD_ABOUTBOX);
  ExpectDialog(IDD_ABOUTBOX, [&](CQtDialogWindow& window) {
    for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK}) Click(window.Control(id));
    QLabel* version = LabelWithText(window, "Ziffrant Версия 1.0");
    ASSERT_NE(version, nullptr);
    Click(version);
    // The click on the version text added nothing: the list still holds just the four links, in
    // the order they were clicked.
    EXPECT_EQ(dialog.m_commands, (std::vector<UINT>{IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK}));
    // Enter presses the default button OK.
    Key(window.Control(IDOK), Qt::Key_Return);
  });
  // The script does not call EndDialog; the result comes from Enter on the OK button.
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(QtDialogTest, TextsThatReactToAClickLookLikeLinks) {
  CRecordingDlg dialog(IDD_ABOUTBOX);
  ExpectDialog(IDD_ABOUTBOX, [&](CQtDialogWindow& window) {
    for (int id : {IDC_WEB_LINK, IDC_MAIL_LINK, IDC_AUTHOR1_LINK, IDC_AUTHOR2_LINK}) {
      QWidget* link = window.Control(id);
      ASSERT_NE(link, nullptr) << id;
      EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << id;
      EXPECT_TRUE(link->font().underline()) << id;
      // Compared with the widget's own Link colour rather than a fixed one, so the check holds
      // under any colour scheme.
      EXPECT_EQ(link->palette().color(QPalette::WindowText), link->palette().color(QPalette::Link)) << id;
    }
    QLabel* version = LabelWithText(window, "Ziffrant Версия 1.0");
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(version->font().underline());
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
}

// The keyboard focus on a push button is visible: the focused button looks different from
// the same button without the focus, the default button and a plain one alike.
TEST_F(QtDialogTest, AFocusedPushButtonShowsItsFocus) {
  CRecordingDlg dialog(IDD_ACCURACY);
  ExpectDialog(IDD_ACCURACY, [&](CQtDialogWindow& window) {
    Activate(window);
    for (int id : {IDOK, IDCANCEL}) {
      QWidget* button = window.Control(id);
      // The focus is parked on an edit box first, so the picture taken next shows the button
      // without it. It is done for each button because the round before left the focus on the
      // other one.
      window.Control(IDC_VISIBLE_DIGITS)->setFocus();
      QApplication::processEvents();
      const QImage without = button->grab().toImage();
      // The reason matters: Qt styles may draw the focus frame only when the focus came by the
      // keyboard.
      button->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      ASSERT_TRUE(button->hasFocus()) << id;
      EXPECT_NE(button->grab().toImage(), without) << id;
    }
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(QtDialogTest, ADialogEndedDuringItsStartUpIsNeverShown) {
  class CQuickDlg : public CDialog {
  public:
    CQuickDlg() : CDialog(IDD_ACCURACY) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      // This runs inside DoModal before the window would appear, and the value given here has to
      // become DoModal's result.
      EndDialog(IDOK);
      return TRUE;
    }
  } dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);  // no script: a shown window would fail the test
}

TEST_F(QtDialogTest, ControlModelsOutliveTheWindow) {
  CRecordingDlg dialog(IDD_HISTORY);
  ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& window) {
    Type(window.Control(IDC_HISTORY_TEXT), QStringLiteral("kept"));
    Click(window.Control(IDOK));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The window has gone when DoModal returns, but the control models belong to the dialog object,
  // so callers can still read what the user typed.
  CWnd* model = dialog.GetDlgItem(IDC_HISTORY_TEXT);
  // The link to the widget must be cleared; a pointer left behind would refer to a destroyed
  // widget in the SetWindowText below.
  EXPECT_EQ(model->GetPeer(), nullptr);
  EXPECT_EQ(model->GetWindowText(), CString("kept"));
  model->SetWindowText("later");  // no widget any more, and no crash
  EXPECT_EQ(dialog.GetPeer(), nullptr);
}
