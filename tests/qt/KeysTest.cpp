// The keyboard conventions: mnemonics by Alt on the Latin and the Russian layout alike, F1 for
// the manual, and Alt chords that name nothing type nothing.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include "QtFixture.h"
#include "platform/qt/QtKeys.h"
#include "res/resource.h"
#include "ui/ZiffrantDlg.h"

namespace {

TEST(KeyLayouts, EachKeyStandsForItsLetterInTheOtherLayout) {
  struct Case {
    const char* key;
    const char* others;
  };
  const Case cases[] = {
      {"a", "Ф"}, {"A", "Ф"}, {"ф", "A"}, {"Ф", "A"}, {"s", "Ы"}, {"ы", "S"}, {"j", "О"},
      {"i", "Ш"}, {"`", "Ё"}, {"[", "Х"}, {";", "Ж$"}, {"/", "."}, {"?", ",&"}, {"&", "?"},
      // Punctuation on different keys: each key counts.
      {",", "Б?"}, {".", "Ю/"}, {"1", ""}, {"+", ""}, {"ї", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OtherLayoutCharacters(QString::fromUtf8(c.key)[0]).toStdString(), c.others) << c.key;
}

TEST(KeyLayouts, TheMnemonicIsTheMarkedCharacter) {
  EXPECT_EQ(MnemonicOf(QString::fromUtf8("В&ыход")), QChar(u'Ы'));
  EXPECT_EQ(MnemonicOf(QStringLiteral("&?")), QChar(u'?'));
  EXPECT_EQ(MnemonicOf(QStringLiteral("a&&b&c")), QChar(u'C'));
  EXPECT_TRUE(MnemonicOf(QStringLiteral("a&&b")).isNull());
  EXPECT_TRUE(MnemonicOf(QStringLiteral("WWW")).isNull());
  EXPECT_TRUE(MnemonicOf(QStringLiteral("end&")).isNull());
}

// A key press as a layout gives it: the key code and the text it types.
void Press(QWidget* widget, char16_t ch, Qt::KeyboardModifiers modifiers) {
  const QChar c(ch);
  int key = c.toUpper().unicode();
  if (ch == u'?') key = Qt::Key_Question;
  QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(key), QString(c), modifiers);
}

class Keys : public QtDialogTest {};

QPlainTextEdit* Input(CQtDialogWindow& window) { return dynamic_cast<QPlainTextEdit*>(window.Control(IDC_INPUT)); }

TEST_F(Keys, AltChordsThatNameNothingTypeNothing) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = Input(window);
    ASSERT_NE(input, nullptr);
    input->setFocus();
    for (const char16_t ch : {u'i', u'q', u'1', u'+', u'ш', u'щ'}) Press(input, ch, Qt::AltModifier);
    EXPECT_EQ(input->toPlainText(), QString());
    // AltGr is no Alt: what a layout types with it arrives.
    Press(input, u'€', Qt::GroupSwitchModifier);
    Press(input, u'2', Qt::NoModifier);
    EXPECT_EQ(input->toPlainText(), QString::fromUtf8("€2"));
    EXPECT_TRUE(TakeOpened().empty());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(Keys, TheManualOpensWithAltQuestionMarkAndWithF1) {
  CZiffrantDlg dialog;
  ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
    Activate(window);
    QPlainTextEdit* input = Input(window);
    input->setFocus();
    Press(input, u'?', Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeOpened().size(), 1u) << "Alt+?";
    // On the Russian layout "?" is the key of the Latin "&"; the key of the Latin "?" gives ",".
    Press(input, u',', Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeOpened().size(), 1u) << "Alt+, (the key of ? on the Russian layout)";
    input->setFocus();
    Key(input, Qt::Key_F1);
    const auto opened = TakeOpened();
    ASSERT_EQ(opened.size(), 1u) << "F1";
    EXPECT_EQ(opened[0].nKind, CShellTarget::document);
    EXPECT_EQ(input->toPlainText(), QString());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

// "В&ыход": the key of «Ы» is the Latin "s"; either ends the window. The same holds for menus.
TEST_F(Keys, MnemonicsWorkOnTheLatinAndTheRussianLayout) {
  for (const char16_t exitKey : {u'ы', u's', u'S'}) {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      Activate(window);
      Press(Input(window), exitKey, Qt::AltModifier);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.GetResult(), IDOK) << QString(QChar(exitKey)).toStdString();
  }
  for (const auto& [menuKey, itemKey] : {std::pair{u'ф', u'о'}, std::pair{u'a', u'j'}}) {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&, menuKey = menuKey, itemKey = itemKey](CQtDialogWindow& window) {
      Activate(window);
      Press(Input(window), menuKey, Qt::AltModifier);
      QAction* active = window.MenuBar()->activeAction();
      ASSERT_NE(active, nullptr);
      EXPECT_EQ(active->text(), QString::fromUtf8("&Файл"));
      QMenu* menu = active->menu();
      ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
      // "&Открыть историю": the file dialog comes up, and is cancelled.
      ExpectFileDialog("");
      Press(menu, itemKey, Qt::NoModifier);
      EXPECT_TRUE(QTest::qWaitFor([&] { return TakeFileDialogs().size() == 1; }, 2000));
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }
}

}  // namespace

namespace {

// A dialog's button: "&Очистить всё" of the history dialog, by «О» and by its Latin key "j".
TEST_F(Keys, ADialogsButtonAnswersToItsKeyOnEitherLayout) {
  for (const char16_t key : {u'о', u'j'}) {
    CZiffrantDlg dialog;
    ExpectDialog(IDD_ZIFFRANT_DIALOG, [&](CQtDialogWindow& window) {
      dialog.m_strHistory = "1+1 =\r\n2\r\n\r\n";
      ExpectDialog(IDD_HISTORY, [&](CQtDialogWindow& history) {
        Activate(history);
        auto* text = dynamic_cast<QPlainTextEdit*>(history.Control(IDC_HISTORY_TEXT));
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->toPlainText().isEmpty());
        Press(text, key, Qt::AltModifier);
        EXPECT_EQ(text->toPlainText(), QString()) << "cleared, and nothing typed";
        Click(history.Control(IDOK));
      });
      Click(window.Control(IDC_HISTORY));
      EXPECT_EQ(dialog.m_strHistory, "") << QString(QChar(key)).toStdString();
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }
}

}  // namespace
