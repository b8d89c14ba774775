#include "platform/qt/QtKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <iterator>
#include <string_view>

namespace {

// The keys of the two layouts, position by position: the US layout's characters and the
// Russian layout's, unshifted and shifted.
constexpr char16_t kLatin[] = u"`qwertyuiop[]asdfghjkl;'zxcvbnm,./~QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?@#$^&";
constexpr char16_t kRussian[] = u"ёйцукенгшщзхъфывапролджэячсмитьбю.ЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,\"№;:?";
static_assert(sizeof kLatin == sizeof kRussian, "one Russian key for each Latin key");

bool IsTypingChord(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods != Qt::AltModifier) return false;
  const QString text = key.text();
  if (text.size() == 1 && text[0].isPrint()) return true;
  // With Alt held some systems give no text: the key's own code tells the character.
  return text.isEmpty() && key.key() >= Qt::Key_Space && key.key() < 0x10000 && QChar(key.key()).isPrint();
}

// The characters a key event stands for: its own and the same key's in the other layout.
QString KeyCharacters(const QKeyEvent& key) {
  QString own = key.text();
  if (own.size() != 1 && key.key() >= Qt::Key_Space && key.key() < 0x10000) own = QString(QChar(key.key()));
  QString all;
  for (const QChar ch : own) {
    all += ch.toUpper();
    all += OtherLayoutCharacters(ch);
  }
  return all;
}

bool Names(const QString& keys, const QString& text) {
  const QChar mnemonic = MnemonicOf(text);
  return !mnemonic.isNull() && keys.contains(mnemonic);
}

// In an open menu: a key that chooses no item in its own layout chooses the item marked with
// the same key's letter in the other one.
bool ChooseInMenu(QMenu* menu, const QKeyEvent& key) {
  if (key.modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier)) return false;
  const QString text = key.text();
  if (text.size() != 1 || !text[0].isPrint()) return false;
  const QChar own = text[0].toUpper();
  const QString others = OtherLayoutCharacters(text[0]);
  const QList<QAction*> actions = menu->actions();
  for (QAction* action : actions)
    if (MnemonicOf(action->text()) == own) return false;  // the menu's own handling chooses it
  for (QAction* action : actions) {
    const QChar mnemonic = MnemonicOf(action->text());
    if (!action->isVisible() || !action->isEnabled() || mnemonic.isNull() || !others.contains(mnemonic)) continue;
    // The same key press as the other layout gives it, handled by the menu as its own.
    QKeyEvent translated(QEvent::KeyPress, 0, key.modifiers(), QString(mnemonic.toLower()));
    QCoreApplication::sendEvent(menu, &translated);
    return true;
  }
  return false;
}

}  // namespace

QString OtherLayoutCharacters(QChar ch) {
  const std::u16string_view latin(kLatin, std::size(kLatin) - 1);
  const std::u16string_view russian(kRussian, std::size(kRussian) - 1);
  QString others;
  const auto add = [&others](char16_t other) {
    const QChar upper = QChar(other).toUpper();
    if (!others.contains(upper)) others += upper;
  };
  // A punctuation mark may sit on one key in one layout and on another in the other ("," is
  // the Latin key of «б» and the Russian character of the Latin "?" key): both count.
  for (const QChar candidate : {ch, ch.toLower()}) {
    if (const size_t at = latin.find(candidate.unicode()); at != std::u16string_view::npos) add(russian[at]);
    if (const size_t at = russian.find(candidate.unicode()); at != std::u16string_view::npos) add(latin[at]);
  }
  return others;
}

QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;  // "&&" is a plain "&"
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

bool CKeyConventions::RunMnemonic(QWidget* window, const QKeyEvent& key) {
  const QString keys = KeyCharacters(key);
  if (keys.isEmpty()) return false;
  if (auto* menuBar = window->findChild<QMenuBar*>()) {
    for (QAction* action : menuBar->actions()) {
      if (!action->isVisible() || !action->isEnabled() || !Names(keys, action->text())) continue;
      menuBar->setActiveAction(action);
      return true;
    }
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || !button->isEnabled() || button->window() != window) continue;
    if (!Names(keys, button->text())) continue;
    if (button->focusPolicy() & Qt::TabFocus) button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
  }
  for (QLabel* label : window->findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (!buddy || !label->isVisible() || !buddy->isEnabled() || !Names(keys, label->text())) continue;
    buddy->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return false;
}

bool CKeyConventions::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    if (type == QEvent::KeyPress && ChooseInMenu(menu, key)) return true;
    return false;
  }
  if (!IsTypingChord(key)) return false;
  // The chord is this filter's: no shortcut of Qt's takes it (they follow the active layout
  // only), and no edit box types it.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (QWidget* window = widget->window()) RunMnemonic(window, key);
  return true;
}
