#pragma once
// Basic types and constants shared by the whole system, named as the dialog-class model names them.

typedef int BOOL;
typedef unsigned int UINT;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Dialog results and message-box buttons and icons.
enum : int {
  IDOK = 1,
  IDCANCEL = 2,
};
enum : UINT {
  MB_OK = 0x00000000u,
  MB_ICONSTOP = 0x00000010u,       // the stop icon (file and archive errors)
  MB_ICONEXCLAMATION = 0x00000030u, // the warning icon (the default for AfxMessageBox)
  MB_ICONMASK = 0x000000F0u,
};

// An icon handle: the icon's resource id (0 = none); the widget layer draws the icon it names.
typedef UINT HICON;
// Cursor handle as returned while a minimised window is dragged.
typedef UINT HCURSOR;
