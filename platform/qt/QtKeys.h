#pragma once
// The keyboard conventions of the platform's windows, for the whole application:
// - Alt with a key (the Alt key, not AltGr, which layouts use to type characters) is a
//   mnemonic: it opens the menu, presses the button or focuses the field whose marked letter
//   it names. The mnemonics do not depend on the keyboard layout: a key stands for its letter
//   in the Latin (US) and the Russian (ЙЦУКЕН) layout alike, so Alt with the key of «Ф» opens
//   "&Файл" whichever layout is active. An Alt chord that is no mnemonic types nothing.
// - In an open menu a key chooses the item marked with its letter in either layout.

#include <QChar>
#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

// The characters (upper case) the key or keys that type ch in one of the two layouts give in
// the other one; empty for a character both type on the same key or neither knows.
QString OtherLayoutCharacters(QChar ch);
// The mnemonic character of a control's or menu item's text (upper case), null without one.
QChar MnemonicOf(const QString& text);

class CKeyConventions : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Alt and a typing key in window: the control or menu that key names acts. True if one did.
  static bool RunMnemonic(QWidget* window, const QKeyEvent& key);
};
