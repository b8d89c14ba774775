#pragma once
// The widgets of a dialog's controls and their peers, one builder per kind of control. A
// builder makes the widget of one template item, sets what its styles ask for and, when the
// control has a model, the peer that keeps widget and model in step.

#include <QString>
#include <memory>

#include "platform/core/Controls.h"
#include "res/Templates.h"

class CQtDialogWindow;
class QWidget;

// A peer resolves its model by id on each use: data exchange may replace the dialog's model of
// a control by a member control, which takes the peer over.
class CPeerBase : public CControlPeer {
public:
  CPeerBase(CQtDialogWindow& window, int id, QWidget* widget);
  CWnd* Model() const;
  void OnModelFocus() override;
  void OnModelEnable() override;

protected:
  CQtDialogWindow& m_window;
  int m_nId;
  QWidget* m_pWidget;
};

struct CBuiltControl {
  QWidget* pWidget = nullptr;
  std::unique_ptr<CControlPeer> pPeer;  // none for a control without a model
};

// What a builder gets: the window, the template item, its text (UTF-8 decoded) and whether the
// control has a model (every control with an id other than IDC_STATIC has one).
struct CControlSite {
  CQtDialogWindow& window;
  const CDialogItemTemplate& item;
  QString strText;
  bool bModel;
};

// The widget (and peer) of one template item, by the builder of its kind.
CBuiltControl BuildControlWidget(const CControlSite& site);
// The model of a control of this kind.
std::unique_ptr<CWnd> ModelFor(ControlKind kind);

// The builders of the edit boxes (QtEdits.cpp).
CBuiltControl BuildMultiLineEdit(const CControlSite& site);
CBuiltControl BuildSingleLineEdit(const CControlSite& site);

// The keys an edit box leaves to its dialog: Enter presses the default button, Esc goes on to
// the dialog (which ends it). Returns true if the key was one of them.
class QKeyEvent;
bool IsEnter(const QKeyEvent* event);
bool PassDialogKey(CQtDialogWindow& window, QKeyEvent* event);
