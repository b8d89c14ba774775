// The edit boxes: the multi-line input box (and history box) on a QPlainTextEdit, the
// single-line fields and displays on a QLineEdit, each with the peer that keeps it and its
// CEdit model in step.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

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

// Wrapping at word boundaries lays out a line in time growing with the square of its length:
// a line that long wraps anywhere, which takes linear time and looks the same for a text
// without blanks.
constexpr qsizetype kLongLine = 20000;

// The widget lays out one block (paragraph) of its document at a time, and the whole block at
// once, however little of it shows. So a line of the text longer than kChunk characters is held
// as a run of blocks: each block after the first carries the soft-break mark, and a soft break
// is no character of the text. The text, positions, copies and the code-page check all skip
// them; the user sees a line that wraps a little early every kChunk characters.
constexpr qsizetype kChunk = kLongLine;
constexpr int kSoftBreak = QTextFormat::UserProperty + 1;

// Each block costs the document a few hundred bytes and its insertion time: a text of more
// than kManyLines lines (a long history) holds its short lines in groups of up to about
// kGroupLength characters per block, broken by line separators (U+2028, which the widget
// shows as a line break and which no text of the model holds). The text and positions are the
// same: a line separator, like a block's end, is one "\n".
constexpr qsizetype kManyLines = 4096;
constexpr qsizetype kGroupLength = 2000;

bool IsSoft(const QTextBlock& block) { return block.blockFormat().boolProperty(kSoftBreak); }

QTextBlockFormat BreakFormat(QTextBlockFormat format, bool soft) {
  if (soft)
    format.setProperty(kSoftBreak, true);
  else
    format.clearProperty(kSoftBreak);
  return format;
}

// The text between two positions of the document: "\n" for a line break, nothing for a soft
// break.
QString DocumentText(const QTextDocument* document, int from, int to) {
  QString text;
  for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    const int start = block.position();
    const int separator = start + block.length() - 1;
    const int first = std::max(from, start);
    const int last = std::min(to, separator);
    if (last > first) text += QStringView(block.text()).mid(first - start, last - first);
    const QTextBlock next = block.next();
    if (separator >= from && separator < to && next.isValid() && !IsSoft(next)) text += u'\n';
  }
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

// Soft breaks before a document position, and the document position of a position counted
// without them (one just at a soft break lands after it).
int SoftBreaksBefore(const QTextDocument* document, int position) {
  int count = 0;
  for (QTextBlock block = document->begin().next(); block.isValid() && block.position() <= position;
       block = block.next())
    if (IsSoft(block)) ++count;
  return count;
}

int WithSoftBreaks(const QTextDocument* document, int position) {
  int extra = 0;
  for (QTextBlock block = document->begin().next();
       block.isValid() && block.position() <= position + extra; block = block.next())
    if (IsSoft(block)) ++extra;
  return position + extra;
}

// Inserts text ("\n" breaks its lines) at the cursor, each line longer than kChunk as a run of
// softly broken blocks. Every break gets its mark set here: a block split off a softly broken
// one would otherwise inherit the mark. The short lines between two long ones go in with one
// insertion (a "\n" in it makes a block of the current block's format, a hard break), so that a
// text of many short lines costs one call, not two per line.
void InsertChunked(QTextCursor& cursor, const QString& text) {
  const QTextBlockFormat hard = BreakFormat(cursor.blockFormat(), false);
  const QTextBlockFormat soft = BreakFormat(cursor.blockFormat(), true);
  const bool group = text.count(u'\n') > kManyLines;
  // A "\n" would give the block it splits off the soft mark of the cursor's block.
  bool splitsSoftBlock = IsSoft(cursor.block());
  // The short lines not yet inserted: text[runStart, runEnd).
  qsizetype runStart = 0;
  qsizetype runEnd = 0;
  const auto flush = [&] {
    if (runEnd <= runStart) return;
    QString run = text.mid(runStart, runEnd - runStart);
    if (group) {
      // A break stays a block's end once its block holds kGroupLength characters, and before
      // a long line, which starts a block of its own.
      qsizetype blockStart = 0;
      for (qsizetype i = run.indexOf(u'\n'); i >= 0; i = run.indexOf(u'\n', i + 1)) {
        if (i - blockStart < kGroupLength && runStart + i + 1 < runEnd)
          run[i] = QChar::LineSeparator;
        else
          blockStart = i + 1;
      }
    }
    cursor.insertText(run);
  };
  qsizetype start = 0;
  for (;;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    if (end - start > kChunk) {
      // The run so far, then this line's pieces, each after the first softly broken.
      runEnd = start;
      flush();
      cursor.insertText(text.mid(start, kChunk));
      for (qsizetype piece = start + kChunk; piece < end; piece += kChunk) {
        cursor.insertBlock(soft);
        cursor.insertText(text.mid(piece, std::min(kChunk, end - piece)));
      }
      if (end == text.size()) return;
      // After a soft block the break is set explicitly.
      cursor.insertBlock(hard);
      runStart = runEnd = end + 1;
      splitsSoftBlock = false;
    } else if (splitsSoftBlock && end < text.size()) {
      // The first break in a softly broken block is set explicitly too.
      runEnd = end;
      flush();
      cursor.insertBlock(hard);
      runStart = runEnd = end + 1;
      splitsSoftBlock = false;
    } else {
      runEnd = end == text.size() ? end : end + 1;
      if (end == text.size()) break;
    }
    start = end + 1;
  }
  flush();
}

bool HasLongLine(const QString& text) {
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    if (end - start > kLongLine) return true;
    start = end + 1;
  }
  return false;
}

// Whether a line of the text that has a block between these two blocks is longer than kLongLine.
bool HasLongLine(QTextBlock block, const QTextBlock& last) {
  while (block.isValid() && IsSoft(block) && block.previous().isValid()) block = block.previous();
  qsizetype length = 0;
  for (; block.isValid(); block = block.next()) {
    if (!IsSoft(block)) {
      if (last.isValid() && block.blockNumber() > last.blockNumber()) break;
      length = 0;
    }
    length += block.length() - 1;
    if (length > kLongLine) return true;
  }
  return false;
}

void WrapAnywhere(QPlainTextEdit* edit, bool anywhere) {
  if (edit->lineWrapMode() == QPlainTextEdit::NoWrap) return;
  const auto mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (edit->wordWrapMode() != mode) edit->setWordWrapMode(mode);
}

// Whether the code page holds this character (the model keeps every other one as "?").
bool InCodePage(char16_t ch) {
  static const std::vector<bool> table = [] {
    std::vector<bool> held(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const QString one(QChar(static_cast<char16_t>(c)));
      held[c] = ToQString(FromQString(one)) == one;
    }
    return held;
  }();
  return table[ch];
}

// The multi-line edit box. Enter presses the default button (unless ES_WANTRETURN), Ctrl+Enter
// breaks the line, Tab moves the focus on, Esc goes to the dialog. Pastes and copies go through
// the document's own form (soft breaks skipped).
class CMultiLineEdit : public QPlainTextEdit {
public:
  CMultiLineEdit(CQtDialogWindow& window, UINT style, QWidget* parent)
      : QPlainTextEdit(parent), m_window(window), m_nStyle(style) {}

protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (IsEnter(event) && ((event->modifiers() & Qt::ControlModifier) || (m_nStyle & ES_WANTRETURN))) {
      if (!isReadOnly()) {
        QTextCursor cursor = textCursor();
        cursor.insertBlock(BreakFormat(cursor.blockFormat(), false));
        setTextCursor(cursor);
        ensureCursorVisible();
      }
      event->accept();
      return;
    }
    if (PassDialogKey(m_window, event)) return;
    QPlainTextEdit::keyPressEvent(event);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (isReadOnly() || !source->hasText()) return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // A text that may make a very long line is laid out wrapping anywhere from the start.
    if (document()->characterCount() + text.size() > kLongLine) WrapAnywhere(this, true);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertChunked(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
  }
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(DocumentText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
  }
  void focusInEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusInEvent(event);
    // Reaching an edit box with the keyboard selects its whole text (unless its style keeps
    // the caret where it was).
    if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
        !(m_nStyle & ES_KEEPSEL))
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

// The widget keeps the text while the user types; the model is told only that something
// changed and takes text and selection over when it is next asked (PullEdit). Text the program
// sets replaces the widget's text as one undoable edit.
class CMultiLineEditPeer : public CPeerBase {
public:
  CMultiLineEditPeer(CQtDialogWindow& window, int id, QPlainTextEdit* edit)
      : CPeerBase(window, id, edit), m_pEdit(edit) {
    QTextDocument* document = edit->document();
    m_connections[0] = QObject::connect(document, &QTextDocument::contentsChange, edit,
                                        [this](int position, int removed, int added) {
                                          OnWidgetText(position, removed, added);
                                        });
    m_connections[1] = QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, edit,
                                        [this] { OnWidgetSelection(); });
    m_connections[2] = QObject::connect(edit, &QPlainTextEdit::selectionChanged, edit,
                                        [this] { OnWidgetSelection(); });
    Push();
  }
  ~CMultiLineEditPeer() override {
    for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
  }
  void OnModelReadOnly() override {
    if (auto* edit = dynamic_cast<CEdit*>(Model())) m_pEdit->setReadOnly(edit->IsReadOnly() != FALSE);
  }

  void OnModelText() override { Push(); }
  void OnModelSelection(bool scrollCaret) override {
    CEdit* edit = dynamic_cast<CEdit*>(Model());
    if (!edit) return;
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    const CString text = edit->GetWindowText();
    const QTextDocument* document = m_pEdit->document();
    Guard guard(this);
    QTextCursor cursor(m_pEdit->document());
    cursor.setPosition(WithSoftBreaks(document, ModelToWidgetPos(text, start)));
    cursor.setPosition(WithSoftBreaks(document, ModelToWidgetPos(text, end)), QTextCursor::KeepAnchor);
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
  void PullEdit(CString& text, int& selStart, int& selEnd) override {
    const QTextDocument* document = m_pEdit->document();
    text = FromWidgetText(DocumentText(document, 0, document->characterCount() - 1));
    const QTextCursor cursor = m_pEdit->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    selStart = WidgetToModelPos(text, start - SoftBreaksBefore(document, start));
    selEnd = WidgetToModelPos(text, end - SoftBreaksBefore(document, end));
  }

private:
  struct Guard {
    explicit Guard(CMultiLineEditPeer* peer) : m_pPeer(peer) { ++m_pPeer->m_nPushing; }
    ~Guard() { --m_pPeer->m_nPushing; }
    CMultiLineEditPeer* m_pPeer;
  };

  // The model's text into the widget: one undoable edit, except the first text of a box that
  // never held one (what a dialog shows when it opens is where its undo starts).
  void Push() {
    Guard guard(this);
    QTextDocument* document = m_pEdit->document();
    const QString text = ToWidgetText(Model()->GetWindowText());
    const bool undoable = document->isUndoAvailable() || !document->isEmpty();
    // A long text is never laid out at word boundaries, neither the new one nor the old one.
    const bool anywhere = HasLongLine(text);
    if (anywhere) WrapAnywhere(m_pEdit, true);
    if (!undoable) document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(BreakFormat(cursor.blockFormat(), false));
    InsertChunked(cursor, text);
    cursor.endEditBlock();
    if (!undoable) document->setUndoRedoEnabled(true);
    m_pEdit->setTextCursor(QTextCursor(document));
    if (!anywhere) WrapAnywhere(m_pEdit, false);
    m_bUndone = false;
  }
  void OnWidgetText(int position, int removed, int added) {
    if (m_nPushing) return;
    if (!m_bInUndo) m_bUndone = false;
    if (CEdit* edit = dynamic_cast<CEdit*>(Model())) edit->UserChanged();
    if (added > 0) KeepToCodePage(position, added);
    QTextDocument* document = m_pEdit->document();
    if (m_pEdit->wordWrapMode() == QTextOption::WrapAnywhere) {
      if (removed > 0) WrapAnywhere(m_pEdit, HasLongLine(document->begin(), QTextBlock()));
    } else if (added > 0) {
      WrapAnywhere(m_pEdit, HasLongLine(document->findBlock(position), document->findBlock(position + added)));
    }
  }
  // Characters the code page cannot hold show as the model keeps them ("?"); only the
  // characters just added are looked at.
  void KeepToCodePage(int position, int added) {
    QTextDocument* document = m_pEdit->document();
    std::vector<std::pair<int, int>> foreign;  // document position, length
    const int end = position + added;
    for (QTextBlock block = document->findBlock(position); block.isValid() && block.position() < end;
         block = block.next()) {
      const QString text = block.text();
      const int start = block.position();
      for (int i = std::max(0, position - start); i < text.size() && start + i < end; ++i) {
        // A line separator is a line break of a grouped block (see kManyLines).
        if (text[i] == QChar::LineSeparator || InCodePage(text[i].unicode())) continue;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        foreign.emplace_back(start + i, pair ? 2 : 1);
        if (pair) ++i;
      }
    }
    if (foreign.empty()) return;
    Guard guard(this);
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    const int caret = m_pEdit->textCursor().position();
    int shift = 0;
    int caretShift = 0;
    for (const auto& [at, length] : foreign) {
      cursor.setPosition(at - shift);
      cursor.setPosition(at - shift + length, QTextCursor::KeepAnchor);
      cursor.insertText(QStringLiteral("?"));
      shift += length - 1;
      if (at < caret) caretShift += length - 1;
    }
    cursor.endEditBlock();
    QTextCursor moved(document);
    moved.setPosition(std::min(caret - caretShift, document->characterCount() - 1));
    m_pEdit->setTextCursor(moved);
  }
  void OnWidgetSelection() {
    if (m_nPushing) return;
    if (CEdit* edit = dynamic_cast<CEdit*>(Model())) edit->UserChanged();
  }

  QPlainTextEdit* m_pEdit;
  QMetaObject::Connection m_connections[3];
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
  void OnModelReadOnly() override {
    if (auto* edit = dynamic_cast<CEdit*>(Model())) m_pEdit->setReadOnly(edit->IsReadOnly() != FALSE);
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

CBuiltControl BuildMultiLineEdit(const CControlSite& site) {
  const UINT style = site.item.nStyle;
  auto* edit = new CMultiLineEdit(site.window, style, site.window.Client());
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit->setReadOnly(style & ES_READONLY);
  edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  SetEditPalettes(edit, style);
  CBuiltControl built{edit, nullptr};
  if (site.bModel) built.pPeer = std::make_unique<CMultiLineEditPeer>(site.window, site.item.nId, edit);
  return built;
}

CBuiltControl BuildSingleLineEdit(const CControlSite& site) {
  const UINT style = site.item.nStyle;
  auto* edit = new CSingleLineEdit(site.window, site.window.Client());
  edit->setReadOnly(style & ES_READONLY);
  edit->setFrame(style & WS_BORDER);
  edit->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter | Qt::AlignVCenter
                     : (style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
  // Read-only displays and fields alike hold any length and scroll sideways.
  edit->setMaxLength(32767);
  SetEditPalettes(edit, style);
  CBuiltControl built{edit, nullptr};
  if (site.bModel) built.pPeer = std::make_unique<CSingleLineEditPeer>(site.window, site.item.nId, edit);
  return built;
}
