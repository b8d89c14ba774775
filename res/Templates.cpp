/*
 * Holds the dialogs, control anchors, tooltips and menus as constant tables and finds their rows
 * by id. A dialog or pop-up row points at an item array and stores its length, so the array has to
 * be defined above the row. Dialogs are tied to their menu and to their controls' anchors by id
 * alone, so a mismatch there shows up only at lookup, not at compile time. The lookups scan in
 * table order, so the first match wins, and fall back to nullptr or to the top-left anchors.
 */
#include "res/Templates.h"

#include <iterator>

#include "res/Strings.h"
#include "res/resource.h"

namespace {

constexpr UINT kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// WS_THICKFRAME takes the place of DS_MODALFRAME here. A dialog given this style also needs rows
// in kAnchors, or its controls stay at the top left while the frame grows.
constexpr UINT kResizableStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
// Each dialog adds BS_DEFPUSHBUTTON to exactly one of its buttons, so the default button is never
// ambiguous.
constexpr UINT kPushButton = WS_TABSTOP;
constexpr UINT kFlatButton = WS_TABSTOP | BS_FLAT;
// Read-only, yet still a tab stop, so the keyboard can reach a result. Each use adds its own
// alignment, ES_CENTER or ES_RIGHT.
constexpr UINT kDisplay = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Main window, template 102.
constexpr CDialogItemTemplate kMainItems[] = {
    {ControlKind::edit, IDC_INPUT, "", 7, 6, 357, 121,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {ControlKind::button, IDC_CALCULATE, "=", 275, 161, 48, 14, kPushButton | BS_DEFPUSHBUTTON, 0},
    {ControlKind::edit, IDC_INT_DIGITS, "", 152, 143, 32, 14, kDisplay | ES_CENTER, 0},
    {ControlKind::edit, IDC_FRAC_DIGITS, "", 191, 143, 32, 14, kDisplay | ES_CENTER, 0},
    {ControlKind::button, IDC_RESET, "Сброс", 332, 161, 32, 14, kFlatButton, 0},
    {ControlKind::button, IDC_EXIT, "В&ыход", 7, 161, 32, 14, kFlatButton, 0},
    {ControlKind::button, IDC_HISTORY, "&История", 46, 161, 32, 14, kFlatButton, 0},
    {ControlKind::progress, IDC_PROGRESS, "", 7, 132, 357, 7, PBS_SMOOTH | WS_BORDER, 0},
    {ControlKind::edit, IDC_SHORT_RESULT, "", 236, 143, 128, 14, kDisplay | ES_RIGHT, 0},
    {ControlKind::button, IDC_GUIDE, "&?", 85, 161, 18, 14, kFlatButton, 0},
};

// About box, template 100: the icon on the left, the name and version with the place and year
// of publication, then the four texts that open a link, and OK at the bottom right.
constexpr CDialogItemTemplate kAboutItems[] = {
    {ControlKind::icon, IDC_STATIC, "", 10, 10, 21, 20, 0, IDR_MAINFRAME},
    {ControlKind::text, IDC_STATIC, ZIFFRANT_VERSION, 42, 10, 176, 8, SS_NOPREFIX, 0},
    {ControlKind::text, IDC_STATIC, ZIFFRANT_PUBLISHED, 42, 21, 176, 8, SS_NOPREFIX, 0},
    {ControlKind::text, IDC_WEB_LINK, ZIFFRANT_WEB_TEXT, 42, 38, 120, 8, SS_NOTIFY | SS_NOPREFIX, 0},
    {ControlKind::text, IDC_MAIL_LINK, ZIFFRANT_MAIL_TEXT, 42, 49, 120, 8, SS_NOTIFY | SS_NOPREFIX, 0},
    {ControlKind::text, IDC_AUTHOR1_LINK, ZIFFRANT_AUTHOR1_TEXT, 42, 60, 120, 8,
     SS_NOTIFY | SS_NOPREFIX, 0},
    {ControlKind::text, IDC_AUTHOR2_LINK, ZIFFRANT_AUTHOR2_TEXT, 42, 71, 120, 8,
     SS_NOTIFY | SS_NOPREFIX, 0},
    {ControlKind::button, IDOK, "OK", 173, 83, 50, 14, kPushButton | BS_DEFPUSHBUTTON, 0},
};

// History dialog, template 132 (no caption text).
constexpr CDialogItemTemplate kHistoryItems[] = {
    {ControlKind::edit, IDC_HISTORY_TEXT, "", 7, 7, 286, 164,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_KEEPSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {ControlKind::button, IDOK, "OK", 187, 178, 50, 14, kPushButton | BS_DEFPUSHBUTTON, 0},
    {ControlKind::button, IDCANCEL, "Отмена", 243, 178, 50, 14, kPushButton, 0},
    {ControlKind::button, IDC_CLEAR_ALL, "&Очистить всё", 7, 178, 60, 14, kPushButton, 0},
};

// Precision dialog, template 134.
constexpr CDialogItemTemplate kAccuracyItems[] = {
    {ControlKind::groupBox, IDC_STATIC, "Точность ", 7, 7, 172, 58, 0, 0},
    {ControlKind::text, IDC_STATIC, "Количество видимых цифр", 15, 24, 110, 8, 0, 0},
    {ControlKind::edit, IDC_VISIBLE_DIGITS, "", 130, 21, 42, 14,
     ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {ControlKind::text, IDC_STATIC, "Округление дробной части", 15, 45, 110, 8, 0, 0},
    {ControlKind::edit, IDC_ROUNDING, "", 130, 42, 42, 14,
     ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {ControlKind::button, IDOK, "OK", 73, 73, 50, 14, kPushButton | BS_DEFPUSHBUTTON, 0},
    {ControlKind::button, IDCANCEL, "Отмена", 129, 73, 50, 14, kPushButton, 0},
};

// Capacity dialog: the digits each part of a value holds.
constexpr CDialogItemTemplate kCapacityItems[] = {
    {ControlKind::groupBox, IDC_STATIC, "Разрядность ", 7, 7, 200, 58, 0, 0},
    {ControlKind::text, IDC_STATIC, "Цифр в целой и в дробной части", 15, 24, 125, 8, 0, 0},
    {ControlKind::edit, IDC_CAPACITY, "", 145, 21, 54, 14,
     ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0},
    {ControlKind::text, IDC_STATIC, "от 10000 до 1000000, операнд на 100 цифр меньше", 15, 45, 185, 8, 0, 0},
    {ControlKind::button, IDOK, "OK", 101, 73, 50, 14, kPushButton | BS_DEFPUSHBUTTON, 0},
    {ControlKind::button, IDCANCEL, "Отмена", 157, 73, 50, 14, kPushButton, 0},
};

// The client sizes follow from the item rectangles plus a margin of 7 units at the right and
// bottom. In the main window the input box ends at 7 + 357 = 364, giving width 371, and the button
// row ends at 161 + 14 = 175, giving height 182. Moving or enlarging an outer control means
// changing the size here too. The item count comes from std::size because the pointer in the row
// no longer knows the array's length.
constexpr CDialogTemplate kDialogs[] = {
    {IDD_ZIFFRANT_DIALOG, "Ziffrant", IDR_MENU, "MS Sans Serif", 8, 371, 182,
     kResizableStyle | WS_MINIMIZEBOX, WS_EX_APPWINDOW, kMainItems,
     static_cast<int>(std::size(kMainItems))},
    {IDD_ABOUTBOX, "О программе Ziffrant", 0, "MS Sans Serif", 8, 230, 104, kDialogStyle, 0,
     kAboutItems, static_cast<int>(std::size(kAboutItems))},
    {IDD_HISTORY, "", 0, "MS Sans Serif", 8, 300, 199, kResizableStyle, 0, kHistoryItems,
     static_cast<int>(std::size(kHistoryItems))},
    {IDD_ACCURACY, "Точность расчетов", 0, "MS Sans Serif", 8, 186, 94, kDialogStyle, 0,
     kAccuracyItems, static_cast<int>(std::size(kAccuracyItems))},
    {IDD_CAPACITY, "Разрядность чисел", 0, "MS Sans Serif", 8, 214, 94, kDialogStyle, 0,
     kCapacityItems, static_cast<int>(std::size(kCapacityItems))},
};

// The resizable dialogs: the text box takes the extra room, the controls below it keep their
// places at the bottom, on the side of the dialog where they stand.
struct CAnchorEntry {
  // Together with nId the key of a row: IDOK stands in several dialogs, so a control id alone
  // would not tell them apart.
  UINT nDialog;
  int nId;
  UINT nAnchor;
};
// Without ANCHOR_TOP the height stays fixed and the control moves down with the bottom edge.
constexpr UINT kBottomLeft = ANCHOR_LEFT | ANCHOR_BOTTOM;
constexpr UINT kBottomRight = ANCHOR_RIGHT | ANCHOR_BOTTOM;
// If the main window grows by 100 units in width and 50 in height, the input box goes from 357 x
// 121 to 457 x 171. The progress bar widens to 457 and moves from y 132 to 182, keeping its height
// of 7, and the "=" button moves from (275, 161) to (375, 211). The controls therefore keep their
// gaps to each other.
constexpr CAnchorEntry kAnchors[] = {
    {IDD_ZIFFRANT_DIALOG, IDC_INPUT, ANCHOR_ALL},
    {IDD_ZIFFRANT_DIALOG, IDC_PROGRESS, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {IDD_ZIFFRANT_DIALOG, IDC_INT_DIGITS, kBottomRight},
    {IDD_ZIFFRANT_DIALOG, IDC_FRAC_DIGITS, kBottomRight},
    {IDD_ZIFFRANT_DIALOG, IDC_SHORT_RESULT, kBottomRight},
    {IDD_ZIFFRANT_DIALOG, IDC_CALCULATE, kBottomRight},
    {IDD_ZIFFRANT_DIALOG, IDC_RESET, kBottomRight},
    {IDD_ZIFFRANT_DIALOG, IDC_EXIT, kBottomLeft},
    {IDD_ZIFFRANT_DIALOG, IDC_HISTORY, kBottomLeft},
    {IDD_ZIFFRANT_DIALOG, IDC_GUIDE, kBottomLeft},
    {IDD_HISTORY, IDC_HISTORY_TEXT, ANCHOR_ALL},
    {IDD_HISTORY, IDOK, kBottomRight},
    {IDD_HISTORY, IDCANCEL, kBottomRight},
    {IDD_HISTORY, IDC_CLEAR_ALL, kBottomLeft},
};

// Tooltips: the three displays of the main window and the buffer commands.
struct CTooltipEntry {
  // Control and command ids share this one column, so the two kinds must not use the same number.
  int nId;
  const char* szText;
};
constexpr CTooltipEntry kTooltips[] = {
    {IDC_INT_DIGITS, "Количество цифр целой части результата"},
    {IDC_FRAC_DIGITS, "Количество цифр дробной части результата"},
    {IDC_SHORT_RESULT, "Краткая форма результата: первые 13 знаков (цифры, минус и запятая), отброшенные цифры записаны степенью десяти (e+N, e-N)"},
    {ID_WRITE_BUFFER1, "Записать весь текст поля ввода в 1-й буфер"},
    {ID_WRITE_BUFFER2, "Записать весь текст поля ввода во 2-й буфер"},
    {ID_WRITE_BUFFER3, "Записать весь текст поля ввода в 3-й буфер"},
    {ID_READ_BUFFER1, "Добавить текст 1-го буфера в конец поля ввода"},
    {ID_READ_BUFFER2, "Добавить текст 2-го буфера в конец поля ввода"},
    {ID_READ_BUFFER3, "Добавить текст 3-го буфера в конец поля ввода"},
};

// Menu 129.
constexpr CMenuItemTemplate kFileItems[] = {
    {"&Открыть историю", ID_OPEN_HISTORY},
    {"&Сохранить историю", ID_SAVE_HISTORY},
    {nullptr, 0},
    {"В&ыход", ID_MENU_EXIT},
};
constexpr CMenuItemTemplate kEditItems[] = {{"&Отмена", ID_EDIT_UNDO}};
constexpr CMenuItemTemplate kViewItems[] = {{"&История", ID_VIEW_HISTORY}};
// The labels are the same as in kReadItems; only the pop-up's title and the ids tell writing from
// reading. Keep label n on the id of buffer n, since the number is taken from the id and not from
// the text.
constexpr CMenuItemTemplate kWriteItems[] = {
    {"&1-й буфер", ID_WRITE_BUFFER1},
    {"&2-й буфер", ID_WRITE_BUFFER2},
    {"&3-й буфер", ID_WRITE_BUFFER3},
};
constexpr CMenuItemTemplate kReadItems[] = {
    {"&1-й буфер", ID_READ_BUFFER1},
    {"&2-й буфер", ID_READ_BUFFER2},
    {"&3-й буфер", ID_READ_BUFFER3},
};
constexpr CMenuItemTemplate kSettingsItems[] = {{"&Точность", ID_PRECISION}, {"&Разрядность", ID_CAPACITY}};
constexpr CMenuItemTemplate kHelpItems[] = {
    {"&Руководство", ID_GUIDE}, {nullptr, 0}, {"WWW", ID_WWW}, {nullptr, 0}, {"О пр&ограмме", ID_ABOUT},
};

// Taking the array by reference lets the compiler deduce N, so the count follows the list when
// items are added; a plain pointer would not compile. Separators count as items: kFileItems gives
// 4 for three commands and one separator. Only the pointer is kept, so the array must outlive the
// result.
template <size_t N>
constexpr CMenuPopupTemplate Popup(const char* text, const CMenuItemTemplate (&items)[N]) {
  return {text, items, static_cast<int>(N)};
}

constexpr CMenuPopupTemplate kMainMenu[] = {
    Popup("&Файл", kFileItems),          Popup("&Правка", kEditItems),
    Popup("&Вид", kViewItems),           Popup("&Запись в", kWriteItems),
    Popup("&Чтение из", kReadItems),     Popup("&Установки", kSettingsItems),
    Popup("&Помощь", kHelpItems),
};

// The id has to equal the nMenu of the dialog that shows the menu, as IDR_MENU does for the main
// window.
constexpr CMenuTemplate kMenus[] = {
    {IDR_MENU, kMainMenu, static_cast<int>(std::size(kMainMenu))},
};

}  // namespace

// The result points into the constant table: it stays valid for the whole run and must not be
// freed.
const CDialogTemplate* FindDialogTemplate(UINT id) {
  // The loop variable has to stay a reference; with a copy, &dialog would point at a local that is
  // gone after the return.
  for (const CDialogTemplate& dialog : kDialogs)
    if (dialog.nId == id) return &dialog;
  return nullptr;
}

// A dialog without a menu carries id 0, which matches no row and so yields nullptr.
const CMenuTemplate* FindMenuTemplate(UINT id) {
  for (const CMenuTemplate& menu : kMenus)
    if (menu.nId == id) return &menu;
  return nullptr;
}

// Both ids must match. IDC_AUTHOR2_LINK and IDC_ROUNDING are both 1033, so control ids are unique
// only within their dialog.
UINT FindControlAnchor(UINT dialogId, int controlId) {
  for (const CAnchorEntry& entry : kAnchors)
    if (entry.nDialog == dialogId && entry.nId == controlId) return entry.nAnchor;
  // Covers the dialogs of fixed size, which have no rows: IDOK of IDD_ACCURACY ends up here
  // although IDOK of IDD_HISTORY is listed. Left and top keep a control at its template position
  // and size.
  return ANCHOR_LEFT | ANCHOR_TOP;
}

// No dialog id is asked for, so a row applies to every control or command with that number. A
// tooltip for 1033, for example, would serve both the about box and the precision dialog.
const char* FindTooltip(int id) {
  for (const CTooltipEntry& entry : kTooltips)
    if (entry.nId == id) return entry.szText;
  return nullptr;
}
