// The edit boxes: the multi-line input box (and history box) on a QPlainTextEdit, the
// single-line fields and displays on a QLineEdit, each with the peer that keeps it and its
// CEdit model in step.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtText.h"

namespace {

// Selection colours: with ES_NOHIDESEL the selection looks the same without the focus;
// otherwise it disappears while the control has no focus, as the platform's edit box does.
void SetSelectionPalette(QWidget* widget, bool keepVisible) {
  QPalette palette = widget->palette();
  if (keepVisible) {
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
  } else {
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::Text));
  }
  widget->setPalette(palette);
}

// A read-only edit box shows the dialog's face colour behind its text.
void SetReadOnlyPalette(QWidget* widget) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
  widget->setPalette(palette);
}

// Wrapping at word boundaries lays out a line in time growing with the square of its length
// (a pasted expression of a megabyte froze the window for a minute): a line that long wraps
// anywhere, which takes linear time and looks the same for a text without blanks.
constexpr qsizetype kLongLine = 20000;

bool HasLongLine(const QString& text) {
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    if (end - start > kLongLine) return true;
    start = end + 1;
  }
  return false;
}

void WrapAnywhere(QPlainTextEdit* edit, bool anywhere) {
  if (edit->lineWrapMode() == QPlainTextEdit::NoWrap) return;
  const auto mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (edit->wordWrapMode() != mode) edit->setWordWrapMode(mode);
}

// The multi-line edit box. Enter presses the default button (unless ES_WANTRETURN), Ctrl+Enter
// breaks the line, Tab moves the focus on, Esc goes to the dialog.
class CMultiLineEdit : public QPlainTextEdit {
public:
  CMultiLineEdit(CQtDialogWindow& window, UINT style, QWidget* parent)
      : QPlainTextEdit(parent), m_window(window), m_nStyle(style) {}

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (IsEnter(event) && ((event->modifiers() & Qt::ControlModifier) || (m_nStyle & ES_WANTRETURN))) {
      if (!isReadOnly()) insertPlainText(QStringLiteral("\n"));
      event->accept();
      return;
    }
    if (PassDialogKey(m_window, event)) return;
    QPlainTextEdit::keyPressEvent(event);
  }
  void insertFromMimeData(const QMimeData* source) override {
    // A paste is laid out while it goes in: a text that may make a very long line is laid out
    // wrapping anywhere from the start (the text-changed handler then sets the mode it needs).
    if (source->hasText() && document()->characterCount() + source->text().size() > kLongLine &&
        lineWrapMode() != NoWrap)
      setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
  }
  void focusInEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusInEvent(event);
    // Reaching an edit box with the keyboard selects its whole text.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
      selectAll();
  }

private:
  CQtDialogWindow& m_window;
  UINT m_nStyle;
};

class CSingleLineEdit : public QLineEdit {
public:
  CSingleLineEdit(CQtDialogWindow& window, QWidget* parent) : QLineEdit(parent), m_window(window) {}

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (PassDialogKey(m_window, event)) return;
    QLineEdit::keyPressEvent(event);
  }

private:
  CQtDialogWindow& m_window;
};

class CMultiLineEditPeer : public CPeerBase {
public:
  CMultiLineEditPeer(CQtDialogWindow& window, int id, QPlainTextEdit* edit)
      : CPeerBase(window, id, edit), m_pEdit(edit) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { OnWidgetText(); });
    QObject::connect(edit, &QPlainTextEdit::selectionChanged, edit, [this] { OnWidgetSelection(); });
    QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, edit,
                     [this] { OnWidgetSelection(); });
    Push();
  }

  void OnModelText() override { Push(); }
  void OnModelSelection(bool scrollCaret) override {
    CEdit* edit = dynamic_cast<CEdit*>(Model());
    if (!edit) return;
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    const CString& text = edit->GetWindowText();
    Guard guard(this);
    QTextCursor cursor(m_pEdit->document());
    cursor.setPosition(ModelToWidgetPos(text, start));
    cursor.setPosition(ModelToWidgetPos(text, end), QTextCursor::KeepAnchor);
    m_pEdit->setTextCursor(cursor);
    if (scrollCaret) m_pEdit->ensureCursorVisible();
  }
  bool Undo() override {
    // The edit box's own undo: one step back, and the next undo takes that step back again.
    m_bInUndo = true;
    if (m_bUndone && m_pEdit->document()->isRedoAvailable()) {
      m_pEdit->redo();
      m_bUndone = false;
    } else if (m_pEdit->document()->isUndoAvailable()) {
      m_pEdit->undo();
      m_bUndone = true;
    }
    m_bInUndo = false;
    return true;
  }

private:
  struct Guard {
    explicit Guard(CMultiLineEditPeer* peer) : m_pPeer(peer) { ++m_pPeer->m_nPushing; }
    ~Guard() { --m_pPeer->m_nPushing; }
    CMultiLineEditPeer* m_pPeer;
  };

  void Push() {
    Guard guard(this);
    const QString text = ToWidgetText(Model()->GetWindowText());
    // A long text is never laid out at word boundaries, neither the new one nor the old one.
    const bool anywhere = HasLongLine(text);
    if (anywhere) WrapAnywhere(m_pEdit, true);
    m_pEdit->setPlainText(text);
    if (!anywhere) WrapAnywhere(m_pEdit, false);
    m_bUndone = false;
  }
  void OnWidgetText() {
    if (m_nPushing) return;
    if (!m_bInUndo) m_bUndone = false;
    const QString shown = m_pEdit->toPlainText();
    WrapAnywhere(m_pEdit, HasLongLine(shown));
    const CString text = FromWidgetText(shown);
    Model()->UserSetText(text);
    const QString back = ToWidgetText(text);
    if (back != shown) {
      // Characters the code page cannot hold show as the model keeps them ("?").
      Guard guard(this);
      const int position = m_pEdit->textCursor().position();
      m_pEdit->setPlainText(back);
      QTextCursor cursor(m_pEdit->document());
      cursor.setPosition(std::min(position, static_cast<int>(back.size())));
      m_pEdit->setTextCursor(cursor);
    }
    OnWidgetSelection(true);
  }
  void OnWidgetSelection(bool force = false) {
    if (m_nPushing && !force) return;
    CEdit* edit = dynamic_cast<CEdit*>(Model());
    if (!edit) return;
    const QTextCursor cursor = m_pEdit->textCursor();
    const CString& text = edit->GetWindowText();
    edit->UserSetSel(WidgetToModelPos(text, cursor.selectionStart()),
                     WidgetToModelPos(text, cursor.selectionEnd()));
  }

  QPlainTextEdit* m_pEdit;
  int m_nPushing = 0;
  bool m_bUndone = false;
  bool m_bInUndo = false;
};

class CSingleLineEditPeer : public CPeerBase {
public:
  CSingleLineEditPeer(CQtDialogWindow& window, int id, QLineEdit* edit)
      : CPeerBase(window, id, edit), m_pEdit(edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { OnWidgetText(); });
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [this] { OnWidgetSelection(); });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [this] { OnWidgetSelection(); });
    Push();
  }

  void OnModelText() override { Push(); }
  void OnModelSelection(bool) override {
    CEdit* edit = dynamic_cast<CEdit*>(Model());
    if (!edit) return;
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    ++m_nPushing;
    m_pEdit->setSelection(start, end - start);
    --m_nPushing;
  }
  bool Undo() override {
    if (m_pEdit->isUndoAvailable())
      m_pEdit->undo();
    else if (m_pEdit->isRedoAvailable())
      m_pEdit->redo();
    return true;
  }

private:
  void Push() {
    ++m_nPushing;
    m_pEdit->setText(ToQString(Model()->GetWindowText()));
    m_pEdit->setCursorPosition(0);
    --m_nPushing;
  }
  void OnWidgetText() {
    if (m_nPushing) return;
    const CString text = FromQString(m_pEdit->text());
    Model()->UserSetText(text);
    const QString back = ToQString(text);
    if (back != m_pEdit->text()) {
      ++m_nPushing;
      const int position = m_pEdit->cursorPosition();
      m_pEdit->setText(back);
      m_pEdit->setCursorPosition(position);
      --m_nPushing;
    }
    OnWidgetSelection(true);
  }
  void OnWidgetSelection(bool force = false) {
    if (m_nPushing && !force) return;
    CEdit* edit = dynamic_cast<CEdit*>(Model());
    if (!edit) return;
    if (m_pEdit->hasSelectedText()) {
      const int start = m_pEdit->selectionStart();
      edit->UserSetSel(start, start + static_cast<int>(m_pEdit->selectedText().size()));
    } else {
      edit->UserSetSel(m_pEdit->cursorPosition(), m_pEdit->cursorPosition());
    }
  }

  QLineEdit* m_pEdit;
  int m_nPushing = 0;
};

void SetEditPalettes(QWidget* widget, UINT style) {
  if (style & ES_READONLY) SetReadOnlyPalette(widget);
  SetSelectionPalette(widget, style & ES_NOHIDESEL);
}

}  // namespace

CBuiltControl BuildMultiLineEdit(const CControlSpec& spec) {
  const UINT style = spec.item.nStyle;
  auto* edit = new CMultiLineEdit(spec.window, style, spec.window.Client());
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setReadOnly(style & ES_READONLY);
  edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  SetEditPalettes(edit, style);
  CBuiltControl built{edit, nullptr};
  if (spec.bModel) built.pPeer = std::make_unique<CMultiLineEditPeer>(spec.window, spec.item.nId, edit);
  return built;
}

CBuiltControl BuildSingleLineEdit(const CControlSpec& spec) {
  const UINT style = spec.item.nStyle;
  auto* edit = new CSingleLineEdit(spec.window, spec.window.Client());
  edit->setReadOnly(style & ES_READONLY);
  edit->setFrame(style & WS_BORDER);
  edit->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter | Qt::AlignVCenter
                     : (style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
  // Read-only displays and fields alike hold any length and scroll sideways.
  edit->setMaxLength(32767);
  SetEditPalettes(edit, style);
  CBuiltControl built{edit, nullptr};
  if (spec.bModel) built.pPeer = std::make_unique<CSingleLineEditPeer>(spec.window, spec.item.nId, edit);
  return built;
}
