#pragma once
// Dialog and menu templates, as a resource file holds them: every control with its id, text,
// position and size in dialog units, style and (by its place in the list) tab order.
// Texts are UTF-8; the widget layer converts them where it shows them.

#include "platform/core/Types.h"

enum class ControlKind { edit, button, text, groupBox, progress, icon };

// Window styles.
enum : UINT {
  WS_TABSTOP = 0x00000001u,
  WS_BORDER = 0x00000002u,
  WS_VSCROLL = 0x00000004u,
  WS_HSCROLL = 0x00000008u,
  WS_DISABLED = 0x00000010u,
  WS_POPUP = 0x00000020u,
  WS_CAPTION = 0x00000040u,
  WS_SYSMENU = 0x00000080u,
  WS_MINIMIZEBOX = 0x00000100u,
  DS_MODALFRAME = 0x00000200u,  // fixed frame, not resizable
  WS_THICKFRAME = 0x10000000u,  // a frame the user drags to resize; never smaller than the template
  WS_MAXIMIZEBOX = 0x20000000u,
  // Edit styles.
  ES_MULTILINE = 0x00001000u,
  ES_AUTOVSCROLL = 0x00002000u,
  ES_AUTOHSCROLL = 0x00004000u,  // scrolls horizontally; without it a multi-line edit wraps
  ES_READONLY = 0x00008000u,
  ES_CENTER = 0x00010000u,
  ES_RIGHT = 0x00020000u,
  ES_NOHIDESEL = 0x00040000u,    // the selection stays visible without the focus
  ES_WANTRETURN = 0x00080000u,   // Enter breaks the line instead of pressing the default button
  ES_KEEPSEL = 0x08000000u,      // the keyboard focus keeps the caret, never selects the whole text
  // Button styles.
  BS_DEFPUSHBUTTON = 0x00100000u,
  BS_FLAT = 0x00200000u,
  // Static styles.
  SS_NOTIFY = 0x00400000u,       // a click arrives as a command
  SS_CENTER = 0x00800000u,
  SS_RIGHT = 0x01000000u,
  SS_NOPREFIX = 0x02000000u,     // '&' is shown as it is
  // Progress bar styles.
  PBS_SMOOTH = 0x04000000u,
};
// Extended window styles.
enum : UINT {
  WS_EX_APPWINDOW = 0x00000001u,  // its own taskbar button
};

// The id of a control that no code addresses.
constexpr int IDC_STATIC = -1;

struct CDialogItemTemplate {
  ControlKind nKind;
  int nId;
  const char* szText;  // UTF-8; for an icon control unused
  int x, y, cx, cy;    // dialog units
  UINT nStyle;
  UINT nResource;      // icon control: the icon's id
};

struct CDialogTemplate {
  UINT nId;
  const char* szCaption;  // UTF-8
  UINT nMenu;             // 0: none
  const char* szFontFace;
  int nPointSize;
  int cx, cy;  // client area, dialog units
  UINT nStyle;
  UINT nExStyle;
  const CDialogItemTemplate* pItems;
  int nItems;
};

// nullptr for an unknown id.
const CDialogTemplate* FindDialogTemplate(UINT id);

// How a control follows its resized dialog: each anchored edge keeps its distance from the
// same edge of the dialog. A control anchored left and right (top and bottom) takes the extra
// width (height); one anchored right (bottom) only moves with that edge.
enum : UINT {
  ANCHOR_LEFT = 0x1u,
  ANCHOR_TOP = 0x2u,
  ANCHOR_RIGHT = 0x4u,
  ANCHOR_BOTTOM = 0x8u,
  ANCHOR_ALL = ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM,
};
// The anchors of a control of a dialog; left and top for a control the dialog's anchor table
// does not list.
UINT FindControlAnchor(UINT dialogId, int controlId);

// Tooltip texts (UTF-8) of controls and menu commands by id; nullptr for one without.
const char* FindTooltip(int id);

// A menu: its pop-ups in order, each with its items; an item without text is a separator.
struct CMenuItemTemplate {
  const char* szText;  // UTF-8 with '&' mnemonics; nullptr: separator
  UINT nId;
};
struct CMenuPopupTemplate {
  const char* szText;
  const CMenuItemTemplate* pItems;
  int nItems;
};
struct CMenuTemplate {
  UINT nId;
  const CMenuPopupTemplate* pPopups;
  int nPopups;
};

const CMenuTemplate* FindMenuTemplate(UINT id);
