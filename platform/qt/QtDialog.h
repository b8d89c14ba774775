#pragma once
// The dialogs of platform/core shown as Qt widgets. CQtModalHost builds a window from the
// dialog's template (every control with its id, text, style, tab order, position and size;
// the menu), attaches a peer to each control model, runs OnInitDialog and then the window's
// modal loop until the dialog ends. The widgets deliver commands to the dialog's command table;
// the models stay current with what the user typed and selected.

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Dialog.h"
#include "platform/qt/DialogUnits.h"
#include "res/Templates.h"

class QAction;
class QMenuBar;
class QPainter;

class CQtDialogWindow : public QDialog {
public:
  CQtDialogWindow(CDialog& dialog, const CDialogTemplate& dialogTemplate, QWidget* parent);
  ~CQtDialogWindow() override;

  CDialog& Dialog() const { return m_dialog; }
  const CDialogTemplate& Template() const { return m_template; }
  const CDialogUnits& Units() const { return m_units; }
  // The widget of a control (nullptr for an id the template does not hold).
  QWidget* Control(int id) const;
  // The id of a control's widget; 0 for another widget.
  int ControlId(const QWidget* widget) const;
  // The control area below the menu bar: the template's client area.
  QWidget* Client() const { return m_pClient; }
  QMenuBar* MenuBar() const { return m_pMenuBar; }
  // The menu item with this command number (nullptr if the menu has none).
  QAction* MenuAction(UINT id) const;
  // Every menu item in menu order.
  const std::vector<QAction*>& MenuActions() const { return m_menuActions; }

  // Sends a command to the dialog, as a click or a menu choice does.
  void Dispatch(UINT id);
  // Enter: the focused push button, else the default button, else OK.
  void PressDefault();
  // The initial focus after OnInitDialog returned TRUE: the first control with a tab stop.
  void FocusFirstTabStop();

  // The default push button (set by the button builder).
  void SetDefaultId(int id) { m_nDefaultId = id; }

  // For the window peer.
  void EndModal();
  QPainter* Painter() const { return m_pPainter; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void accept() override;
  void paintEvent(QPaintEvent* event) override;

private:
  // A control that follows the edges of a resized window: its template place and anchors.
  struct CAnchored {
    QWidget* pWidget;
    QRect rect;
    UINT nAnchor;
  };
  void ApplyAnchors();
  void BuildMenu(const CMenuTemplate& menu);
  void BuildControl(const CDialogItemTemplate& item, QWidget*& previousTabStop);
  static void SetFocusPolicy(const CDialogItemTemplate& item, QWidget* widget, QWidget*& previousTabStop);

  CDialog& m_dialog;
  const CDialogTemplate& m_template;
  CDialogUnits m_units;
  QWidget* m_pClient = nullptr;
  QSize m_clientBase;
  std::vector<CAnchored> m_anchored;
  QMenuBar* m_pMenuBar = nullptr;
  std::map<int, QWidget*> m_controls;
  QHash<const QWidget*, int> m_ids;
  std::map<UINT, QAction*> m_actions;
  std::vector<QAction*> m_menuActions;
  std::vector<std::unique_ptr<CControlPeer>> m_peers;
  std::unique_ptr<CControlPeer> m_pWindowPeer;
  int m_nDefaultId = 0;
  QPainter* m_pPainter = nullptr;
  QMetaObject::Connection m_focusConnection;
};

class CQtModalHost : public CModalHost {
public:
  int RunModal(CDialog& dialog) override;

  // Called once the window of each modal run is shown and its loop runs (tests script the
  // dialog from here; the real program installs none).
  using ShownHook = std::function<void(CQtDialogWindow& window)>;
  void SetShownHook(ShownHook hook) { m_shownHook = std::move(hook); }

  // The innermost running window (the owner of message boxes and file dialogs), or nullptr.
  CQtDialogWindow* TopWindow() const { return m_stack.empty() ? nullptr : m_stack.back(); }

private:
  std::vector<CQtDialogWindow*> m_stack;
  ShownHook m_shownHook;
};
