// The builders of the controls other than edit boxes (push buttons, the progress bar, static
// texts, group boxes, icons), the table from a control's kind to its builder, and what every
// control's widget shares.
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtIcon.h"
#include "platform/qt/QtText.h"

bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// TRUE tells the caller that the key is dealt with and its own handling must be skipped. Enter is
// accepted and ends here, while Escape is ignored on purpose, so that Qt passes the event on to
// the parent widget.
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

// The peer keeps a reference to the window and a plain pointer to the widget and owns neither, so
// it must not be used once either is gone.
CPeerBase::CPeerBase(CQtDialogWindow& window, int id, QWidget* widget)
    : m_window(window), m_nId(id), m_pWidget(widget) {}

// The model is looked up by its id at each call and no pointer to it is kept.
CWnd* CPeerBase::Model() const { return m_window.Dialog().GetDlgItem(m_nId); }

void CPeerBase::OnModelFocus() { m_pWidget->setFocus(Qt::OtherFocusReason); }

void CPeerBase::OnModelEnable() { m_pWidget->setEnabled(Model()->IsWindowEnabled() != FALSE); }

namespace {

// The progress bar is set while a command runs on this thread, so it paints at once.
class CProgressPeer : public CPeerBase {
public:
  CProgressPeer(CQtDialogWindow& window, int id, QProgressBar* bar)
      : CPeerBase(window, id, bar), m_pBar(bar) {
    // Takes over the model's range and position at once. Within the constructor the call reaches
    // this class's own version, and m_pBar is already set by then.
    OnModelRange();
  }
  void OnModelRange() override {
    if (auto* progress = dynamic_cast<CProgressCtrl*>(Model())) {
      int lower = 0;
      int upper = 0;
      progress->GetRange(lower, upper);
      // A range given backwards, such as 100 to 0, is put in order for Qt. The range must be set
      // before the value, because QProgressBar ignores a value outside its current range: 300
      // would be lost while the bar still ran from 0 to 100.
      m_pBar->setRange(std::min(lower, upper), std::max(lower, upper));
      m_pBar->setValue(progress->GetPos());
    }
  }
  void OnModelPosition() override {
    auto* progress = dynamic_cast<CProgressCtrl*>(Model());
    // An unchanged position costs no repaint, which matters when a command reports its progress
    // very often.
    if (!progress || m_pBar->value() == progress->GetPos()) return;
    m_pBar->setValue(progress->GetPos());
    // repaint draws before it returns, whereas an update would wait for the event loop that the
    // running command holds up.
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
    // The button is painted first, so that the focus rectangle lies on top of it.
    QPushButton::paintEvent(event);
    if (m_bFlat || !hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // drawRect with a one-pixel pen reaches one pixel further right and down than the rectangle's
    // size, hence 4 against 3. On a button 75 wide the line covers columns 3 to 71, which leaves
    // three pixels free on either side.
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
    // A click counts only if the left button is released over the label, so dragging off it
    // cancels the click. Dispatch comes last, so nothing of the label is touched after the command
    // has run.
    if (m_bNotify && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      m_window.Dispatch(static_cast<UINT>(m_nId));
  }

private:
  CQtDialogWindow& m_window;
  int m_nId;
  bool m_bNotify;
};

// Serves both labels and group boxes; OnModelText finds out by cast which of the two the widget
// is.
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

// A flat button: a thin frame and no bevel.
constexpr const char* kFlatButtonStyle =
    "QPushButton { border: 1px solid palette(shadow); background: palette(button); padding: 0px; }"
    "QPushButton:pressed { background: palette(mid); }"
    "QPushButton:focus { border: 1px dotted palette(shadow); }";

CBuiltControl BuildButton(const CControlSite& site) {
  const UINT style = site.item.nStyle;
  CQtDialogWindow& window = site.window;
  auto* button = new CDialogButton(site.strText, style & BS_FLAT, window.Client());
  // In a QDialog an auto-default button becomes the default one when it gets the focus. With that
  // switched off, the role stays with the BS_DEFPUSHBUTTON button.
  button->setAutoDefault(false);
  if (style & BS_DEFPUSHBUTTON) {
    button->setDefault(true);
    window.SetDefaultId(site.item.nId);
  }
  if (style & BS_FLAT) button->setStyleSheet(QString::fromLatin1(kFlatButtonStyle));
  const UINT id = static_cast<UINT>(site.item.nId);
  // The window is the context object, so Qt drops the connection when the window is destroyed. The
  // id is captured by value, because site need not outlive this call.
  QObject::connect(button, &QPushButton::clicked, &window, [&window, id] { window.Dispatch(id); });
  CBuiltControl built{button, nullptr};
  // Without a model there is nothing to follow, and the peer stays null. The widget itself belongs
  // to its Qt parent, the window's client area.
  if (site.bModel) built.pPeer = std::make_unique<CButtonPeer>(window, site.item.nId, button);
  return built;
}

CBuiltControl BuildProgress(const CControlSite& site) {
  auto* bar = new QProgressBar(site.window.Client());
  bar->setTextVisible(false);
  // These values hold for a bar without a model; the peer's constructor replaces them with the
  // model's.
  bar->setRange(0, 100);
  bar->setValue(0);
  CBuiltControl built{bar, nullptr};
  if (site.bModel) built.pPeer = std::make_unique<CProgressPeer>(site.window, site.item.nId, bar);
  return built;
}

CBuiltControl BuildGroupBox(const CControlSite& site) {
  auto* box = new QGroupBox(site.strText, site.window.Client());
  CBuiltControl built{box, nullptr};
  // The title is passed on unstripped, here and on later changes, because QGroupBox itself reads
  // '&' as a shortcut mark.
  if (site.bModel) built.pPeer = std::make_unique<CStaticPeer>(site.window, site.item.nId, box, true);
  return built;
}

CBuiltControl BuildIcon(const CControlSite& site) {
  auto* label = new QLabel(site.window.Client());
  const int size = GetSystemMetrics(SM_CXICON);
  label->setPixmap(IconFromResource(site.item.nResource).pixmap(size, size));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // An icon gets no peer even if it has a model, so later changes of the model do not reach it.
  return {label, nullptr};
}

// A text that reacts to a click looks like a link: link colour, underline, hand cursor.
void ShowAsLink(QLabel* label) {
  QPalette palette = label->palette();
  // setColor without a colour group sets active, inactive and disabled alike, so the text keeps
  // the link colour in each state.
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  label->setPalette(palette);
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
}

CBuiltControl BuildText(const CControlSite& site) {
  const UINT style = site.item.nStyle;
  auto* label = new CStaticLabel(site.window, site.item.nId, style & SS_NOTIFY, site.window.Client());
  const bool noPrefix = style & SS_NOPREFIX;
  if (style & SS_NOTIFY) ShowAsLink(label);
  // The peer gets the same noPrefix below, so a text set later is treated like this first one.
  label->setText(noPrefix ? site.strText : StripMnemonics(site.strText));
  // Centring wins if both alignment bits are set, and left is the fallback.
  label->setAlignment(((style & SS_CENTER)  ? Qt::AlignHCenter
                       : (style & SS_RIGHT) ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                      Qt::AlignTop);
  label->setWordWrap(true);
  CBuiltControl built{label, nullptr};
  if (site.bModel) built.pPeer = std::make_unique<CStaticPeer>(site.window, site.item.nId, label, noPrefix);
  return built;
}

CBuiltControl BuildEdit(const CControlSite& site) {
  return (site.item.nStyle & ES_MULTILINE) ? BuildMultiLineEdit(site) : BuildSingleLineEdit(site);
}

using ControlBuilder = CBuiltControl (*)(const CControlSite&);

struct CBuilderEntry {
  ControlKind nKind;
  ControlBuilder pBuild;
};

// Each builder must create the widget that suits the model ModelFor makes for the same kind, so a
// new kind usually needs a change in both places.
constexpr CBuilderEntry kBuilders[] = {
    {ControlKind::edit, BuildEdit},         {ControlKind::button, BuildButton},
    {ControlKind::text, BuildText},         {ControlKind::groupBox, BuildGroupBox},
    {ControlKind::progress, BuildProgress}, {ControlKind::icon, BuildIcon},
};

}  // namespace

CBuiltControl BuildControlWidget(const CControlSite& site) {
  for (const CBuilderEntry& entry : kBuilders)
    if (entry.nKind == site.item.nKind) return entry.pBuild(site);
  // A kind without a table entry is shown as a static text, which matches the CStatic that
  // ModelFor gives it.
  return BuildText(site);
}

// The caller owns the model. CProgressPeer casts its model to CProgressCtrl and does nothing if
// the cast fails, so that pairing must be kept. Texts, group boxes and icons share CStatic.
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
