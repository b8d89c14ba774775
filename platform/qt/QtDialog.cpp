/*
 * Turns a dialog template into a live Qt window and runs it modally. RunModal constructs the
 * window, which creates models, widgets and peers, then calls OnInitDialog, so that what the
 * dialog sets there already reaches the widgets. Clicks, menu choices and keys go through Dispatch
 * to the dialog as WM_COMMAND. When the dialog ends, its window peer calls EndModal, which leaves
 * the Qt loop. The models outlive the window, so its destructor detaches them before the widgets
 * go.
 */
#include "platform/qt/QtDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtText.h"
#include "res/resource.h"

namespace {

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
  void OnModelCommandEnable(UINT id) override {
    // A command without a menu item is skipped here, since MenuAction returns nullptr for it.
    if (QAction* action = m_window.MenuAction(id)) action->setEnabled(m_window.Dialog().IsCommandEnabled(id));
  }
  // A Linux window has no system menu that a program can extend.
  CMenu* GetSystemMenu() override { return nullptr; }
  bool IsMinimized() const override { return m_window.isMinimized(); }
  // The size leaves out the menu bar, which the layout places above the client widget.
  bool GetClientSize(int& width, int& height) const override {
    width = m_window.Client()->width();
    height = m_window.Client()->height();
    return true;
  }
  // Painter() is set only while paintEvent sends WM_PAINT, so outside that message this and
  // DrawIcon do nothing.
  void EraseIconBackground() override {
    if (QPainter* painter = m_window.Painter())
      painter->fillRect(m_window.Client()->geometry(), m_window.palette().window());
  }
  void DrawIcon(int x, int y, HICON icon) override {
    if (QPainter* painter = m_window.Painter()) {
      const int size = GetSystemMetrics(SM_CXICON);
      // The painter works in window coordinates while x and y count from the client area. With a
      // menu bar 24 pixels high, an icon at (10, 10) is drawn at (10, 34).
      const QPoint origin = m_window.Client()->geometry().topLeft();
      painter->drawPixmap(origin.x() + x, origin.y() + y, IconFromResource(icon).pixmap(size, size));
    }
  }

private:
  CQtDialogWindow& m_window;
};

}  // namespace

CQtDialogWindow::CQtDialogWindow(CDialog& dialog, const CDialogTemplate& dialogTemplate,
                                 QWidget* parent)
    : QDialog(parent),
      m_dialog(dialog),
      m_template(dialogTemplate),
      m_units(CDialogUnits::FromFont(DialogFont(dialogTemplate.nPointSize))) {
  const bool appWindow = dialogTemplate.nExStyle & WS_EX_APPWINDOW;
  // A resizable window is a normal one for the window manager, which lets only those be
  // maximised; it still belongs to its owner and stays modal.
  const bool resizable = dialogTemplate.nStyle & WS_THICKFRAME;
  // CustomizeWindowHint switches off Qt's default title bar hints, so the window asks just for the
  // parts its template styles name.
  Qt::WindowFlags flags = (appWindow || resizable ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
  if (dialogTemplate.nStyle & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (dialogTemplate.nStyle & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialogTemplate.nStyle & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (dialogTemplate.nStyle & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setFont(DialogFont(dialogTemplate.nPointSize));
  setWindowTitle(QString::fromUtf8(dialogTemplate.szCaption));
  setSizeGripEnabled(false);

  // A resizable window is never smaller than its template; another one has its size.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // SetFixedSize ties the window to the layout's size hint, so the user cannot resize it;
  // SetMinimumSize leaves it free to grow.
  layout->setSizeConstraint(resizable ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
  if (dialogTemplate.nMenu != 0)
    if (const CMenuTemplate* menu = FindMenuTemplate(dialogTemplate.nMenu)) BuildMenu(*menu);
  if (m_pMenuBar) layout->setMenuBar(m_pMenuBar);
  m_pClient = new QWidget(this);
  // The client size in pixels at template size. ApplyAnchors measures growth against it, so it
  // must not change later.
  m_clientBase = QSize(m_units.X(dialogTemplate.cx), m_units.Y(dialogTemplate.cy));
  if (resizable) {
    m_pClient->setMinimumSize(m_clientBase);
    // The client's resize is watched rather than the window's, because the anchored controls are
    // placed in client coordinates.
    m_pClient->installEventFilter(this);
  } else {
    m_pClient->setFixedSize(m_clientBase);
  }
  layout->addWidget(m_pClient);

  // Carries the last control with a tab stop from one BuildControl call to the next, so the tab
  // order follows the template order.
  QWidget* previousTabStop = nullptr;
  for (int i = 0; i < dialogTemplate.nItems; ++i) BuildControl(dialogTemplate.pItems[i], previousTabStop);

  // The caption goes into the model before the window peer is attached, so it does not come back
  // through OnModelText; the window title is already set above.
  m_dialog.SetWindowText(CString::FromUtf8(dialogTemplate.szCaption));
  m_pWindowPeer = std::make_unique<CWindowPeer>(*this);
  m_dialog.SetPeer(m_pWindowPeer.get());

  // The models learn where the keyboard focus is.
  m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The id is 0 for no widget and for one that is not a control of this window. The model then
    // keeps its last focus control while another window is active.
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
  // The models outlive the window: they keep their state (taken over from the widgets that
  // still hold newer input) and lose their widgets.
  if (m_dialog.GetPeer() == m_pWindowPeer.get()) m_dialog.SetPeer(nullptr);
  for (const auto& [id, control] : m_dialog.Controls())
    for (const auto& peer : m_peers)
      if (control->GetPeer() == peer.get()) {
        (void)control->GetWindowText();
        // This must follow the read above: without its peer the model can no longer fetch what the
        // user typed.
        control->SetPeer(nullptr);
      }
}

void CQtDialogWindow::BuildMenu(const CMenuTemplate& menu) {
  m_pMenuBar = new QMenuBar(this);
  // The bar stays inside the window even on a desktop with a global menu, so the layout can
  // reserve its height.
  m_pMenuBar->setNativeMenuBar(false);
  for (int p = 0; p < menu.nPopups; ++p) {
    const CMenuPopupTemplate& popup = menu.pPopups[p];
    QMenu* qmenu = m_pMenuBar->addMenu(QString::fromUtf8(popup.szText));
    for (int i = 0; i < popup.nItems; ++i) {
      const CMenuItemTemplate& item = popup.pItems[i];
      // An item without text stands for a separator; it gets no entry in m_actions or
      // m_menuActions.
      if (!item.szText) {
        qmenu->addSeparator();
        continue;
      }
      QAction* action = qmenu->addAction(QString::fromUtf8(item.szText));
      const UINT id = item.nId;
      if (const char* tip = FindTooltip(static_cast<int>(id))) {
        action->setToolTip(QString::fromUtf8(tip));
        qmenu->setToolTipsVisible(true);
      }
      // Takes over the state the command has now; later changes arrive through the window peer's
      // OnModelCommandEnable.
      action->setEnabled(m_dialog.IsCommandEnabled(id));
      connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
      m_actions[id] = action;
      m_menuActions.push_back(action);
    }
  }
}

// The order matters: the model must exist and hold its text before the builder runs, because an
// edit peer looks its model up by id and pushes the text into the widget in its constructor.
void CQtDialogWindow::BuildControl(const CDialogItemTemplate& item, QWidget*& previousTabStop) {
  const QString text = QString::fromUtf8(item.szText ? item.szText : "");
  CWnd* model = nullptr;
  if (item.nId != IDC_STATIC) {
    model = m_dialog.AddDlgItem(item.nId, ModelFor(item.nKind));
    // The template text fills an empty model only; text the model already holds wins.
    if (model->GetWindowText().IsEmpty() && !text.isEmpty()) model->SetWindowText(FromQString(text));
  }
  CBuiltControl built = BuildControlWidget({*this, item, text, model != nullptr});
  QWidget* widget = built.pWidget;
  const QRect geometry = m_units.Rect(item.x, item.y, item.cx, item.cy);
  widget->setGeometry(geometry);
  const UINT anchor = FindControlAnchor(m_template.nId, item.nId);
  // The template rectangle is kept beside the widget as the fixed starting point for ApplyAnchors.
  // A control anchored left and top never moves, so it is not stored.
  if (anchor != (ANCHOR_LEFT | ANCHOR_TOP)) m_anchored.push_back({widget, geometry, anchor});
  if (const char* tip = FindTooltip(item.nId); tip && item.nId != IDC_STATIC)
    widget->setToolTip(QString::fromUtf8(tip));
  // The peer is not attached yet, so EnableWindow cannot reach the widget through it, and both
  // sides are set by hand. A model that is already disabled disables its widget in the same way.
  if (item.nStyle & WS_DISABLED) {
    widget->setEnabled(false);
    if (model) model->EnableWindow(FALSE);
  } else if (model && !model->IsWindowEnabled()) {
    widget->setEnabled(false);
  }
  if (auto* edit = dynamic_cast<CEdit*>(model); edit && (item.nStyle & ES_READONLY)) edit->SetReadOnly(TRUE);
  SetFocusPolicy(item, widget, previousTabStop);
  // The two maps are inverses of each other. An IDC_STATIC item is in neither, so it cannot be
  // looked up by id and its widget counts as id 0.
  if (item.nId != IDC_STATIC) {
    m_controls[item.nId] = widget;
    m_ids.insert(widget, item.nId);
  }
  if (built.pPeer) {
    model->SetPeer(built.pPeer.get());
    // These kinds take their caption from the model once here, since it may differ from the
    // template text; the edit peers push theirs when constructed.
    if (item.nKind == ControlKind::text || item.nKind == ControlKind::groupBox ||
        item.nKind == ControlKind::button)
      built.pPeer->OnModelText();
    // Moving the unique_ptr leaves the peer at its address, so the pointer given to the model
    // stays valid.
    m_peers.push_back(std::move(built.pPeer));
  }
}

void CQtDialogWindow::SetFocusPolicy(const CDialogItemTemplate& item, QWidget* widget,
                                     QWidget*& previousTabStop) {
  // Only a control with WS_TABSTOP joins the tab chain. A button or edit box without it can still
  // take the focus by a click, and Tab passes over it.
  if (item.nStyle & WS_TABSTOP) {
    widget->setFocusPolicy(Qt::StrongFocus);
    if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
    previousTabStop = widget;
  } else if (item.nKind == ControlKind::button || item.nKind == ControlKind::edit) {
    widget->setFocusPolicy(Qt::ClickFocus);
  } else {
    widget->setFocusPolicy(Qt::NoFocus);
  }
}

bool CQtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pClient && event->type() == QEvent::Resize) ApplyAnchors();
  // The event is passed on, not consumed, so the client still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

// Each place is computed from the template rectangle, not the current one, so repeated resizing
// adds up no error. If the client grows from 400 to 450 pixels, dx is 50: a control at x 10 and
// 100 wide becomes 150 wide when anchored left and right, but moves to x 60 when anchored right
// only.
void CQtDialogWindow::ApplyAnchors() {
  const int dx = m_pClient->width() - m_clientBase.width();
  const int dy = m_pClient->height() - m_clientBase.height();
  for (const CAnchored& control : m_anchored) {
    QRect rect = control.rect;
    if (control.nAnchor & ANCHOR_RIGHT) {
      if (control.nAnchor & ANCHOR_LEFT)
        rect.setWidth(rect.width() + dx);
      else
        rect.translate(dx, 0);
    }
    if (control.nAnchor & ANCHOR_BOTTOM) {
      if (control.nAnchor & ANCHOR_TOP)
        rect.setHeight(rect.height() + dy);
      else
        rect.translate(0, dy);
    }
    control.pWidget->setGeometry(rect);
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

// The common gate for commands from menus, keys and Qt's accept and reject. Nothing is sent once
// the dialog has ended, nor for a command whose control is disabled: Esc does nothing while the
// IDCANCEL button is greyed. An id without a control, such as a plain menu command, passes.
void CQtDialogWindow::Dispatch(UINT id) {
  if (m_dialog.IsEnded()) return;
  if (QWidget* control = Control(static_cast<int>(id)); control && !control->isEnabled()) return;
  m_dialog.SendMessage(WM_COMMAND, id);
}

void CQtDialogWindow::PressDefault() {
  QWidget* focus = QApplication::focusWidget();
  // While another window is active, the application's focus widget is null or belongs elsewhere;
  // the window's own remembered focus widget is used instead.
  if (!focus || focus->window() != this) focus = focusWidget();
  if (auto* button = dynamic_cast<QPushButton*>(focus); button && ControlId(button) != 0) {
    Dispatch(static_cast<UINT>(ControlId(button)));
    return;
  }
  // An m_nDefaultId of 0 means that no builder has set a default button.
  Dispatch(static_cast<UINT>(m_nDefaultId != 0 ? m_nDefaultId : IDOK));
}

// Runs after OnInitDialog, because a control disabled there must be skipped. If no control
// qualifies, the focus stays as it is.
void CQtDialogWindow::FocusFirstTabStop() {
  for (int i = 0; i < m_template.nItems; ++i) {
    const CDialogItemTemplate& item = m_template.pItems[i];
    QWidget* widget = Control(item.nId);
    if (!(item.nStyle & WS_TABSTOP) || !widget || !widget->isEnabled()) continue;
    CWnd* model = m_dialog.GetDlgItem(item.nId);
    model->SetFocus();
    // The dialog's first focus selects an edit box's whole text, unless its style keeps the
    // caret the dialog placed.
    if (auto* edit = dynamic_cast<CEdit*>(model); edit && !(item.nStyle & ES_KEEPSEL))
      edit->SetSel(0, -1, TRUE);
    return;
  }
}

void CQtDialogWindow::EndModal() {
  // A dialog that ends within OnInitDialog has no visible window yet; RunModal then sees IsEnded
  // and never starts the loop.
  if (isVisible()) done(m_dialog.GetResult());
}

// Enter and Esc are handled before QDialog sees them, so that they become commands of the dialog
// instead of Qt's own default button and reject handling.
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
  // F1 asks the dialog for help: the help command, which the dialogs that offer help handle.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    Dispatch(ID_HELP);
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
  // The state is asked again because the handler of SC_CLOSE may have ended the dialog. If it did
  // not, the close is refused and the window stays open.
  if (m_dialog.IsEnded())
    event->accept();
  else
    event->ignore();
}

// Qt's own ways to finish a dialog become commands here, so the dialog decides whether it ends;
// the window then closes through EndModal.
void CQtDialogWindow::reject() { Dispatch(IDCANCEL); }

void CQtDialogWindow::accept() { Dispatch(IDOK); }

void CQtDialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // Lends the painter to the window peer for the length of WM_PAINT. It is cleared before the
  // local painter is destroyed, so no dangling pointer remains.
  m_pPainter = &painter;
  m_dialog.SendMessage(WM_PAINT);
  m_pPainter = nullptr;
}

int CQtModalHost::RunModal(CDialog& dialog) {
  const CDialogTemplate* dialogTemplate = FindDialogTemplate(dialog.GetTemplateId());
  if (!dialogTemplate) {
    // No template: nothing to show; the dialog initialises and ends as cancelled.
    dialog.OnInitDialog();
    // OnInitDialog may have ended the dialog itself, and that result is kept.
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
  }
  // The owner is the innermost running window, so it must be read before this window is pushed on
  // the stack. The first dialog of a program has none.
  QWidget* owner = (dialogTemplate->nExStyle & WS_EX_APPWINDOW) ? nullptr : TopWindow();
  CQtDialogWindow window(dialog, *dialogTemplate, owner);
  // Pushed before OnInitDialog, so that a message box or dialog opened from there gets this window
  // as its owner.
  m_stack.push_back(&window);
  const BOOL defaultFocus = dialog.OnInitDialog();
  if (!dialog.IsEnded()) {
    // FALSE from OnInitDialog means that the dialog has placed the focus itself.
    if (defaultFocus) window.FocusFirstTabStop();
    // The final size must be known before the window is centred below.
    window.adjustSize();
    const QRect area = owner ? owner->geometry()
                             : (window.screen() ? window.screen()->availableGeometry() : QRect());
    // Centres on the owner or the screen: for an owner of 800 by 600 at (100, 100) and a window of
    // 400 by 300, the centres (499, 399) and (199, 149) give the position (300, 250).
    if (area.isValid()) window.move(area.center() - window.rect().center());
    if (m_shownHook) {
      // The timer fires once exec has started the event loop. The hook is checked again then, as
      // it may have been cleared in between.
      QPointer<CQtDialogWindow> shown(&window);
      QTimer::singleShot(0, &window, [this, shown] {
        if (shown && m_shownHook) m_shownHook(*shown);
      });
    }
    window.exec();
    // The loop can also stop without the dialog having ended, for example when the application
    // quits. The peer is removed first, so that EndDialog does not call back into the window, and
    // the run counts as cancelled.
    if (!dialog.IsEnded()) {
      dialog.SetPeer(nullptr);
      dialog.EndDialog(IDCANCEL);
    }
  }
  // Nested runs have returned by now, so the last entry is this window.
  m_stack.pop_back();
  return dialog.GetResult();
}
