#include "platform/qt/QtDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/QtIcon.h"
#include "platform/qt/QtText.h"

namespace {

bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The keys an edit box leaves to its dialog: Enter presses the default button, Esc goes on to
// the dialog (which ends it). Returns true if the key was one of them.
bool PassDialogKey(CQtDialogWindow& window, QKeyEvent* event) {
  if (IsEnter(event)) {
    window.PressDefault();
    event->accept();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return true;
  }
  return false;
}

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

// A peer resolves its model by id on each use: data exchange may replace the dialog's model of
// a control by a member control, which takes the peer over.
class CPeerBase : public CControlPeer {
public:
  CPeerBase(CQtDialogWindow& window, int id, QWidget* widget)
      : m_window(window), m_nId(id), m_pWidget(widget) {}
  CWnd* Model() const { return m_window.Dialog().GetDlgItem(m_nId); }
  void OnModelFocus() override { m_pWidget->setFocus(Qt::OtherFocusReason); }
  void OnModelEnable() override { m_pWidget->setEnabled(Model()->IsWindowEnabled() != FALSE); }

protected:
  CQtDialogWindow& m_window;
  int m_nId;
  QWidget* m_pWidget;
};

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

// The progress bar is set while a command runs on this thread, so it paints at once.
class CProgressPeer : public CPeerBase {
public:
  CProgressPeer(CQtDialogWindow& window, int id, QProgressBar* bar)
      : CPeerBase(window, id, bar), m_pBar(bar) {
    OnModelRange();
  }
  void OnModelRange() override {
    if (auto* progress = dynamic_cast<CProgressCtrl*>(Model())) {
      int lower = 0;
      int upper = 0;
      progress->GetRange(lower, upper);
      m_pBar->setRange(std::min(lower, upper), std::max(lower, upper));
      m_pBar->setValue(progress->GetPos());
    }
  }
  void OnModelPosition() override {
    auto* progress = dynamic_cast<CProgressCtrl*>(Model());
    if (!progress || m_pBar->value() == progress->GetPos()) return;
    m_pBar->setValue(progress->GetPos());
    if (m_pBar->isVisible()) m_pBar->repaint();
  }

private:
  QProgressBar* m_pBar;
};

// A push button. The style shows the keyboard focus on no push button of its own, so the
// focused one draws the platform's dotted focus rectangle inside its frame; a flat button
// shows the focus with its dotted frame instead.
class CDialogButton : public QPushButton {
public:
  CDialogButton(const QString& text, bool flat, QWidget* parent)
      : QPushButton(text, parent), m_bFlat(flat) {}

protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (m_bFlat || !hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }

private:
  bool m_bFlat;
};

class CButtonPeer : public CPeerBase {
public:
  CButtonPeer(CQtDialogWindow& window, int id, QPushButton* button)
      : CPeerBase(window, id, button), m_pButton(button) {}
  void OnModelText() override { m_pButton->setText(ToQString(Model()->GetWindowText())); }

private:
  QPushButton* m_pButton;
};

// A static text; with SS_NOTIFY a click arrives as the control's command.
class CStaticLabel : public QLabel {
public:
  CStaticLabel(CQtDialogWindow& window, int id, bool notify, QWidget* parent)
      : QLabel(parent), m_window(window), m_nId(id), m_bNotify(notify) {}

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (m_bNotify && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      m_window.Dispatch(static_cast<UINT>(m_nId));
  }

private:
  CQtDialogWindow& m_window;
  int m_nId;
  bool m_bNotify;
};

class CStaticPeer : public CPeerBase {
public:
  CStaticPeer(CQtDialogWindow& window, int id, QWidget* widget, bool noPrefix)
      : CPeerBase(window, id, widget), m_bNoPrefix(noPrefix) {}
  void OnModelText() override {
    const QString text = ToQString(Model()->GetWindowText());
    const QString shown = m_bNoPrefix ? text : StripMnemonics(text);
    if (auto* label = dynamic_cast<QLabel*>(m_pWidget))
      label->setText(shown);
    else if (auto* box = dynamic_cast<QGroupBox*>(m_pWidget))
      box->setTitle(shown);
  }

private:
  bool m_bNoPrefix;
};

// The dialog's own window: caption, icons, the end of the modal run, painting.
class CWindowPeer : public CControlPeer {
public:
  explicit CWindowPeer(CQtDialogWindow& window) : m_window(window) {}
  void OnModelText() override {
    m_window.setWindowTitle(ToQString(m_window.Dialog().GetWindowText()));
  }
  void OnModelIcon(bool) override {
    // The window manager takes one icon with all its sizes: the big one, else the small one.
    HICON icon = m_window.Dialog().GetIcon(TRUE);
    if (icon == 0) icon = m_window.Dialog().GetIcon(FALSE);
    m_window.setWindowIcon(icon ? IconFromResource(icon) : QIcon());
  }
  void OnModelEndDialog() override { m_window.EndModal(); }
  // A Linux window has no system menu that a program can extend.
  CMenu* GetSystemMenu() override { return nullptr; }
  bool IsMinimized() const override { return m_window.isMinimized(); }
  bool GetClientSize(int& width, int& height) const override {
    width = m_window.Client()->width();
    height = m_window.Client()->height();
    return true;
  }
  void EraseIconBackground() override {
    if (QPainter* painter = m_window.Painter())
      painter->fillRect(m_window.Client()->geometry(), m_window.palette().window());
  }
  void DrawIcon(int x, int y, HICON icon) override {
    if (QPainter* painter = m_window.Painter()) {
      const int size = GetSystemMetrics(SM_CXICON);
      const QPoint origin = m_window.Client()->geometry().topLeft();
      painter->drawPixmap(origin.x() + x, origin.y() + y, IconFromResource(icon).pixmap(size, size));
    }
  }

private:
  CQtDialogWindow& m_window;
};

std::unique_ptr<CWnd> ModelFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::edit:
      return std::make_unique<CEdit>();
    case ControlKind::button:
      return std::make_unique<CButton>();
    case ControlKind::progress:
      return std::make_unique<CProgressCtrl>();
    default:
      return std::make_unique<CStatic>();
  }
}

}  // namespace

CQtDialogWindow::CQtDialogWindow(CDialog& dialog, const CDialogTemplate& dialogTemplate,
                                 QWidget* parent)
    : QDialog(parent),
      m_dialog(dialog),
      m_template(dialogTemplate),
      m_units(CDialogUnits::FromFont(DialogFont(dialogTemplate.nPointSize))) {
  const bool appWindow = dialogTemplate.nExStyle & WS_EX_APPWINDOW;
  Qt::WindowFlags flags = (appWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
  if (dialogTemplate.nStyle & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (dialogTemplate.nStyle & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialogTemplate.nStyle & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  setWindowFlags(flags);
  setFont(DialogFont(dialogTemplate.nPointSize));
  setWindowTitle(QString::fromUtf8(dialogTemplate.szCaption));
  setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (dialogTemplate.nMenu != 0)
    if (const CMenuTemplate* menu = FindMenuTemplate(dialogTemplate.nMenu)) BuildMenu(*menu);
  if (m_pMenuBar) layout->setMenuBar(m_pMenuBar);
  m_pClient = new QWidget(this);
  m_pClient->setFixedSize(m_units.X(dialogTemplate.cx), m_units.Y(dialogTemplate.cy));
  layout->addWidget(m_pClient);

  QWidget* previousTabStop = nullptr;
  for (int i = 0; i < dialogTemplate.nItems; ++i) BuildControl(dialogTemplate.pItems[i], previousTabStop);

  m_dialog.SetWindowText(CString::FromUtf8(dialogTemplate.szCaption));
  m_pWindowPeer = std::make_unique<CWindowPeer>(*this);
  m_dialog.SetPeer(m_pWindowPeer.get());

  // The models learn where the keyboard focus is.
  m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    const int id = ControlId(now);
    if (id != 0) m_dialog.SetFocusControl(m_dialog.GetDlgItem(id));
  });
}

CQtDialogWindow::~CQtDialogWindow() {
  // The widgets die after this body, with the peers already gone: nothing they signal while
  // being destroyed may reach this window or a peer.
  disconnect(m_focusConnection);
  for (const auto& [id, widget] : m_controls) widget->disconnect();
  for (QAction* action : m_menuActions) action->disconnect();
  // The models outlive the window: they keep their state and lose their widgets.
  if (m_dialog.GetPeer() == m_pWindowPeer.get()) m_dialog.SetPeer(nullptr);
  for (const auto& [id, control] : m_dialog.Controls())
    for (const auto& peer : m_peers)
      if (control->GetPeer() == peer.get()) control->SetPeer(nullptr);
}

void CQtDialogWindow::BuildMenu(const CMenuTemplate& menu) {
  m_pMenuBar = new QMenuBar(this);
  m_pMenuBar->setNativeMenuBar(false);
  for (int p = 0; p < menu.nPopups; ++p) {
    const CMenuPopupTemplate& popup = menu.pPopups[p];
    QMenu* qmenu = m_pMenuBar->addMenu(QString::fromUtf8(popup.szText));
    for (int i = 0; i < popup.nItems; ++i) {
      const CMenuItemTemplate& item = popup.pItems[i];
      if (!item.szText) {
        qmenu->addSeparator();
        continue;
      }
      QAction* action = qmenu->addAction(QString::fromUtf8(item.szText));
      const UINT id = item.nId;
      connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
      m_actions[id] = action;
      m_menuActions.push_back(action);
    }
  }
}

void CQtDialogWindow::BuildControl(const CDialogItemTemplate& item, QWidget*& previousTabStop) {
  const QRect geometry = m_units.Rect(item.x, item.y, item.cx, item.cy);
  const UINT style = item.nStyle;
  const QString text = QString::fromUtf8(item.szText ? item.szText : "");
  CWnd* model = nullptr;
  if (item.nId != IDC_STATIC) {
    model = m_dialog.AddDlgItem(item.nId, ModelFor(item.nKind));
    if (model->GetWindowText().IsEmpty() && !text.isEmpty()) model->SetWindowText(FromQString(text));
  }
  QWidget* widget = nullptr;
  std::unique_ptr<CControlPeer> peer;

  switch (item.nKind) {
    case ControlKind::edit: {
      if (style & ES_MULTILINE) {
        auto* edit = new CMultiLineEdit(*this, style, m_pClient);
        edit->setTabChangesFocus(true);
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        widget = edit;
        if (model) peer = std::make_unique<CMultiLineEditPeer>(*this, item.nId, edit);
      } else {
        auto* edit = new CSingleLineEdit(*this, m_pClient);
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrame(style & WS_BORDER);
        edit->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter | Qt::AlignVCenter
                           : (style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        // Read-only displays and fields alike hold any length and scroll sideways.
        edit->setMaxLength(32767);
        widget = edit;
        if (model) peer = std::make_unique<CSingleLineEditPeer>(*this, item.nId, edit);
      }
      if (style & ES_READONLY) SetReadOnlyPalette(widget);
      SetSelectionPalette(widget, style & ES_NOHIDESEL);
      break;
    }
    case ControlKind::button: {
      auto* button = new CDialogButton(text, style & BS_FLAT, m_pClient);
      button->setAutoDefault(false);
      if (style & BS_DEFPUSHBUTTON) {
        button->setDefault(true);
        m_nDefaultId = item.nId;
      }
      if (style & BS_FLAT) {
        // A flat button: a thin frame and no bevel.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid palette(shadow); background: palette(button);"
            " padding: 0px; }"
            "QPushButton:pressed { background: palette(mid); }"
            "QPushButton:focus { border: 1px dotted palette(shadow); }"));
      }
      const UINT id = static_cast<UINT>(item.nId);
      connect(button, &QPushButton::clicked, this, [this, id] { Dispatch(id); });
      widget = button;
      if (model) peer = std::make_unique<CButtonPeer>(*this, item.nId, button);
      break;
    }
    case ControlKind::progress: {
      auto* bar = new QProgressBar(m_pClient);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      widget = bar;
      if (model) peer = std::make_unique<CProgressPeer>(*this, item.nId, bar);
      break;
    }
    case ControlKind::groupBox: {
      auto* box = new QGroupBox(text, m_pClient);
      widget = box;
      if (model) peer = std::make_unique<CStaticPeer>(*this, item.nId, box, true);
      break;
    }
    case ControlKind::icon: {
      auto* label = new QLabel(m_pClient);
      const int size = GetSystemMetrics(SM_CXICON);
      label->setPixmap(IconFromResource(item.nResource).pixmap(size, size));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::text: {
      auto* label = new CStaticLabel(*this, item.nId, style & SS_NOTIFY, m_pClient);
      const bool noPrefix = style & SS_NOPREFIX;
      if (style & SS_NOTIFY) {
        // A text that reacts to a click looks like a link: link colour, underline, hand cursor.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        label->setPalette(palette);
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
      }
      label->setText(noPrefix ? text : StripMnemonics(text));
      label->setAlignment(((style & SS_CENTER)  ? Qt::AlignHCenter
                           : (style & SS_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft) |
                          Qt::AlignTop);
      label->setWordWrap(true);
      widget = label;
      if (model) peer = std::make_unique<CStaticPeer>(*this, item.nId, label, noPrefix);
      break;
    }
  }

  widget->setGeometry(geometry);
  if (style & WS_DISABLED) {
    widget->setEnabled(false);
    if (model) model->EnableWindow(FALSE);
  }
  if (style & WS_TABSTOP) {
    widget->setFocusPolicy(Qt::StrongFocus);
    if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
    previousTabStop = widget;
  } else if (item.nKind == ControlKind::button || item.nKind == ControlKind::edit) {
    widget->setFocusPolicy(Qt::ClickFocus);
  } else {
    widget->setFocusPolicy(Qt::NoFocus);
  }
  if (item.nId != IDC_STATIC) {
    m_controls[item.nId] = widget;
    m_ids.insert(widget, item.nId);
  }
  if (peer) {
    model->SetPeer(peer.get());
    if (item.nKind == ControlKind::text || item.nKind == ControlKind::groupBox ||
        item.nKind == ControlKind::button)
      peer->OnModelText();
    m_peers.push_back(std::move(peer));
  }
}

QWidget* CQtDialogWindow::Control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

int CQtDialogWindow::ControlId(const QWidget* widget) const { return m_ids.value(widget, 0); }

QAction* CQtDialogWindow::MenuAction(UINT id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

void CQtDialogWindow::Dispatch(UINT id) {
  if (m_dialog.IsEnded()) return;
  if (QWidget* control = Control(static_cast<int>(id)); control && !control->isEnabled()) return;
  m_dialog.SendMessage(WM_COMMAND, id);
}

void CQtDialogWindow::PressDefault() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != this) focus = focusWidget();
  if (auto* button = dynamic_cast<QPushButton*>(focus); button && ControlId(button) != 0) {
    Dispatch(static_cast<UINT>(ControlId(button)));
    return;
  }
  Dispatch(static_cast<UINT>(m_nDefaultId != 0 ? m_nDefaultId : IDOK));
}

void CQtDialogWindow::FocusFirstTabStop() {
  for (int i = 0; i < m_template.nItems; ++i) {
    const CDialogItemTemplate& item = m_template.pItems[i];
    QWidget* widget = Control(item.nId);
    if (!(item.nStyle & WS_TABSTOP) || !widget || !widget->isEnabled()) continue;
    CWnd* model = m_dialog.GetDlgItem(item.nId);
    model->SetFocus();
    // The dialog's first focus selects an edit box's whole text.
    if (auto* edit = dynamic_cast<CEdit*>(model)) edit->SetSel(0, -1, TRUE);
    return;
  }
}

void CQtDialogWindow::EndModal() {
  if (isVisible()) done(m_dialog.GetResult());
}

void CQtDialogWindow::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(event)) {
    PressDefault();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Dispatch(IDCANCEL);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CQtDialogWindow::closeEvent(QCloseEvent* event) {
  if (!m_dialog.IsEnded()) {
    // The close box: the system command that closes the window.
    m_dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (m_dialog.IsEnded())
    event->accept();
  else
    event->ignore();
}

void CQtDialogWindow::reject() { Dispatch(IDCANCEL); }

void CQtDialogWindow::accept() { Dispatch(IDOK); }

void CQtDialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  m_pPainter = &painter;
  m_dialog.SendMessage(WM_PAINT);
  m_pPainter = nullptr;
}

int CQtModalHost::RunModal(CDialog& dialog) {
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(dialog.GetTemplateId());
  if (!dialogTemplate) {
    // No template: nothing to show; the dialog initialises and ends as cancelled.
    dialog.OnInitDialog();
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
  }
  QWidget* owner = (dialogTemplate->nExStyle & WS_EX_APPWINDOW) ? nullptr : TopWindow();
  CQtDialogWindow window(dialog, *dialogTemplate, owner);
  m_stack.push_back(&window);
  const BOOL defaultFocus = dialog.OnInitDialog();
  if (!dialog.IsEnded()) {
    if (defaultFocus) window.FocusFirstTabStop();
    window.adjustSize();
    const QRect area = owner ? owner->geometry()
                             : (window.screen() ? window.screen()->availableGeometry() : QRect());
    if (area.isValid()) window.move(area.center() - window.rect().center());
    if (m_shownHook) {
      QPointer<CQtDialogWindow> shown(&window);
      QTimer::singleShot(0, &window, [this, shown] {
        if (shown && m_shownHook) m_shownHook(*shown);
      });
    }
    window.exec();
    if (!dialog.IsEnded()) {
      dialog.SetPeer(nullptr);
      dialog.EndDialog(IDCANCEL);
    }
  }
  m_stack.pop_back();
  return dialog.GetResult();
}
