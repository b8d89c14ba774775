// The main window while a calculation runs off its event loop: the window goes on working, the
// commands that would conflict wait, Esc, the close box and "В&ыход" stop it without a trace,
// and a calculation that ends shows its outcome as a command that ran at once does.
//
// The long calculation is a chain of powers at rounding 999, each power a string of products at
// 1000 digits, long enough to outlast the checks made while it runs (minutes, were it not
// stopped); the calculations that end are chains of quotients. The checks wait for conditions,
// never for fixed times.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtFixture.h"
#include "calc/CalcTexts.h"
#include "calc/Calculate.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/Clipboard.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"
#include "ui/ZiffrantDlg.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLongWaitMs = 120000;

QPlainTextEdit* InputBox(CQtDialogWindow& window) {
  return dynamic_cast<QPlainTextEdit*>(window.Control(IDC_INPUT));
}

QProgressBar* Bar(CQtDialogWindow& window) { return dynamic_cast<QProgressBar*>(window.Control(IDC_PROGRESS)); }

QString Shown(CQtDialogWindow& window, int id) {
  if (auto* line = dynamic_cast<QLineEdit*>(window.Control(id))) return line->text();
  if (auto* edit = dynamic_cast<QPlainTextEdit*>(window.Control(id))) return edit->toPlainText();
  return QString();
}

// The term n times, then «1»: operations that cost alike.
std::string Chain(int n, const std::string& term = "1/3+") {
  std::string text;
  text.reserve(term.size() * static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) text += term;
  return text + "1";
}

std::string LongChain() { return Chain(100000, "1,0000001^1000000+"); }

// The threads of this process named as the window's calculation thread.
int CalculationThreads() {
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "calculation") ++count;
  }
  return count;
}

// The commands refused while a calculation runs, as buttons and as menu items.
constexpr int kBusyButtons[] = {IDC_CALCULATE, IDC_RESET, IDC_HISTORY};
constexpr UINT kBusyMenuItems[] = {ID_VIEW_HISTORY, ID_READ_BUFFER1, ID_READ_BUFFER2, ID_READ_BUFFER3,
                                   ID_PRECISION,    ID_CAPACITY,     ID_OPEN_HISTORY, ID_SAVE_HISTORY, ID_EDIT_UNDO};

void ExpectBusy(CQtDialogWindow& window, bool busy) {
  EXPECT_EQ(InputBox(window)->isReadOnly(), busy);
  for (int id : kBusyButtons) EXPECT_EQ(window.Control(id)->isEnabled(), !busy) << id;
  for (UINT id : kBusyMenuItems) EXPECT_EQ(window.MenuAction(id)->isEnabled(), !busy) << id;
  // Leaving, writing a buffer and the help stay at hand.
  for (int id : {IDC_EXIT, IDC_GUIDE}) EXPECT_TRUE(window.Control(id)->isEnabled()) << id;
  for (UINT id : {ID_MENU_EXIT, ID_WRITE_BUFFER1, ID_ABOUT}) EXPECT_TRUE(window.MenuAction(id)->isEnabled()) << id;
}

// A test of the window with a running calculation: the task's grace is none, so every
// calculation runs past the command that started it.
class CalculationWindow : public QtDialogTest {
protected:
  void SetUp() override {
    QtDialogTest::SetUp();
    m_previousGrace = SetTaskGrace(0ms);
  }
  void TearDown() override {
    SetTaskGrace(m_previousGrace);
    QtDialogTest::TearDown();
  }

  // Puts the chain into the input box at rounding 999 and starts it with Enter.
  static void StartChain(CZiffrantDlg& dialog, CQtDialogWindow& window, const std::string& chain) {
    dialog.m_nRounding = 999;
    dialog.m_nVisibleDigits = 1000;
    dialog.m_strInput = CString(chain);
    dialog.UpdateData(FALSE);
    Key(InputBox(window), Qt::Key_Return);
  }

  std::chrono::milliseconds m_previousGrace{0};
};

}  // namespace

TEST_F(CalculationWindow, ALongCalculationLeavesTheWindowWorkingAndEscStopsItWithoutATrace) {
  const std::string chain = LongChain();
  CZiffrantDlg dialog;
  dialog.m_strHistory = "1+1 =\r\n2\r\n\r\n";
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    StartChain(dialog, window, chain);
    ASSERT_TRUE(dialog.IsCalculating());

    // The event loop runs: a timer fires and the progress bar moves.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired && Bar(window)->value() > 0; }, kLongWaitMs));
    ASSERT_TRUE(dialog.IsCalculating()) << "the calculation is too short for this test";
    ExpectBusy(window, true);

    // Typing, pasting and undo leave the input alone; Enter and "=" start no second calculation.
    Type(InputBox(window), QStringLiteral("7"));
    Key(InputBox(window), Qt::Key_Z, Qt::ControlModifier);
    Key(InputBox(window), Qt::Key_Return);
    Click(window.Control(IDC_CALCULATE));
    window.MenuAction(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(CalculationThreads(), 1);
    EXPECT_EQ(dialog.m_ctlInput.GetWindowText(), CString(chain));

    Key(InputBox(window), Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsCalculating());
    EXPECT_FALSE(dialog.IsEnded()) << "Esc during a calculation closed the window";
    ExpectBusy(window, false);
    EXPECT_EQ(Bar(window)->value(), 0);
    EXPECT_TRUE(InputBox(window)->hasFocus());
    // The thread, told to stop, ends at its next check; nothing arrives afterwards.
    EXPECT_TRUE(QTest::qWaitFor([] { return CalculationThreads() == 0; }, kLongWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(dialog.m_ctlInput.GetWindowText(), CString(chain));
    EXPECT_EQ(dialog.m_strHistory, CString("1+1 =\r\n2\r\n\r\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(Shown(window, IDC_SHORT_RESULT), QStringLiteral("0"));
    EXPECT_EQ(Shown(window, IDC_INT_DIGITS), QStringLiteral("0"));
    EXPECT_EQ(Bar(window)->value(), 0);

    // Esc with nothing running closes the window, as before.
    Key(InputBox(window), Qt::Key_Escape);
    EXPECT_TRUE(dialog.IsEnded());
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The close box and "В&ыход" stop the calculation, then close and save as they always do: the
// settings file holds the input as it was, and no history entry was made.
TEST_F(CalculationWindow, TheCloseBoxAndExitStopARunningCalculationThenCloseAndSave) {
  struct CCase {
    const char* name;
    int result;
    std::function<void(CQtDialogWindow&)> close;
  };
  const std::vector<CCase> cases = {
      {"close box", IDCANCEL, [](CQtDialogWindow& window) { window.close(); }},
      {"Exit button", IDOK, [](CQtDialogWindow& window) { Click(window.Control(IDC_EXIT)); }},
      {"Exit menu", IDOK, [](CQtDialogWindow& window) { window.MenuAction(ID_MENU_EXIT)->trigger(); }},
  };
  const std::string chain = LongChain();
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("config.ini");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    {
      CZiffrantDlg dialog;
      ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
        Activate(window);
        StartChain(dialog, window, chain);
        ASSERT_TRUE(dialog.IsCalculating());
        c.close(window);
        EXPECT_FALSE(dialog.IsCalculating());
        EXPECT_TRUE(dialog.IsEnded());
      });
      EXPECT_EQ(dialog.DoModal(), c.result);
      EXPECT_TRUE(dialog.m_strHistory.IsEmpty());
    }
    EXPECT_NE(ReadFile("config.ini").find(chain), std::string::npos) << "the input was not saved as it was";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(QTest::qWaitFor([] { return CalculationThreads() == 0; }, kLongWaitMs));
  }
}

// A calculation that ends after its command returned shows what a command that ran at once
// shows, in the same order: the result in the input box with its forms and digit counts in the
// displays and its history entry, then the copy to the clipboard, then the caret at the start,
// the focus in the input box and the progress bar at 0.
TEST_F(CalculationWindow, ACalculationThatEndsLaterShowsItsOutcomeInTheCommandsOrder) {
  const std::string chain = Chain(20000);
  CCalcSettings settings;
  settings.m_nRounding = 999;
  settings.m_nVisibleDigits = 1000;
  const CCalcOutcome expected = Calculate(chain, settings);
  ASSERT_TRUE(expected.Succeeded());

  struct CAtCopy {
    QString input, shortForm, intDigits;
    CString history;
    int bar;
  };
  std::vector<CAtCopy> copies;
  std::vector<int> positions;
  CZiffrantDlg dialog;
  CClipboardBackend previous;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    previous = SetClipboardBackend({[&](const CString& text) {
                                      copies.push_back({Shown(window, IDC_INPUT), Shown(window, IDC_SHORT_RESULT),
                                                        Shown(window, IDC_INT_DIGITS), dialog.m_strHistory,
                                                        Bar(window)->value()});
                                      SetClipboardBackend(previous);
                                      SetClipboardText(text);
                                    },
                                    [] { return CString(); }});
    QObject::connect(Bar(window), &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    StartChain(dialog, window, chain);
    ASSERT_TRUE(dialog.IsCalculating());
    ExpectBusy(window, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsCalculating(); }, kLongWaitMs));

    const QString full = ToQString(CString(expected.m_strFull));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].input, full);
    EXPECT_EQ(copies[0].shortForm, ToQString(CString(expected.m_strShort)));
    EXPECT_EQ(copies[0].intDigits, QString::number(expected.m_nIntDigits));
    EXPECT_EQ(copies[0].history, CString(chain + " =\r\n" + expected.m_strFull + "\r\n\r\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), full);
    EXPECT_EQ(InputBox(window)->textCursor().position(), 0);
    EXPECT_FALSE(InputBox(window)->textCursor().hasSelection());
    EXPECT_TRUE(InputBox(window)->hasFocus());
    ExpectBusy(window, false);
    // The bar went up while it ran and is back at 0.
    ASSERT_GE(positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
    EXPECT_GT(positions[positions.size() - 2], 0);
    EXPECT_EQ(positions.back(), 0);
    EXPECT_EQ(Bar(window)->value(), 0);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// A failure that comes after the command returned: its message, and the input and the history
// as they were.
TEST_F(CalculationWindow, AFailureThatComesLaterShowsItsMessageAndLeavesTheInput) {
  const std::string text = Chain(20000) + "/0";
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    StartChain(dialog, window, text);
    ASSERT_TRUE(dialog.IsCalculating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsCalculating(); }, kLongWaitMs));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{CalcTexts::kDivisionByZero});
    EXPECT_EQ(dialog.m_ctlInput.GetWindowText(), CString(text));
    EXPECT_TRUE(dialog.m_strHistory.IsEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    ExpectBusy(window, false);
    EXPECT_EQ(Bar(window)->value(), 0);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// A window whose modal run is ended from outside while it calculates takes no result
// afterwards, and going away stops the calculation's thread.
TEST_F(CalculationWindow, AWindowEndedFromOutsideTakesNoResultAndItsThreadEnds) {
  const std::string chain = LongChain();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      Activate(window);
      StartChain(dialog, window, chain);
      ASSERT_TRUE(dialog.IsCalculating());
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    QTest::qWait(20);
    EXPECT_TRUE(dialog.m_strHistory.IsEmpty());
  }
  EXPECT_EQ(CalculationThreads(), 0);
  QTest::qWait(20);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}
