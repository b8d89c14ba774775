#pragma once
// Control, command, dialog, menu, icon and string identifiers.

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_ZIFFRANT_DIALOG 102
#define IDD_HISTORY 132
#define IDD_ACCURACY 134
#define IDD_CAPACITY 136

// Resources
#define IDR_MAINFRAME 128  // the application's icon
#define IDR_MENU 129
#define IDS_ABOUTBOX 101   // "&About Ziffrant..."

// System menu
#define IDM_ABOUTBOX 0x0010

// Main dialog controls
#define IDC_INPUT 1000
#define IDC_CALCULATE 1007
#define IDC_INT_DIGITS 1008
#define IDC_FRAC_DIGITS 1009
#define IDC_RESET 1010
#define IDC_EXIT 1011
#define IDC_HISTORY 1013
#define IDC_PROGRESS 1014
#define IDC_SHORT_RESULT 1017
#define IDC_GUIDE 1031

// History dialog
#define IDC_HISTORY_TEXT 1015
#define IDC_CLEAR_ALL 1019

// Precision dialog
#define IDC_VISIBLE_DIGITS 1022
#define IDC_ROUNDING 1033

// Capacity dialog
#define IDC_CAPACITY 1041

// About box
#define IDC_WEB_LINK 1026
#define IDC_MAIL_LINK 1027
#define IDC_AUTHOR1_LINK 1032
#define IDC_AUTHOR2_LINK 1033

// Menu commands
#define ID_MENU_EXIT 32771
#define ID_PRECISION 32772
#define ID_CAPACITY 32778
#define ID_ABOUT 32773
#define ID_VIEW_HISTORY 32774
#define ID_OPEN_HISTORY 32775
#define ID_SAVE_HISTORY 32777
// The buffer commands of each kind are consecutive, buffer 1 first: one handler per kind serves
// the range and takes the buffer number from the command's distance to the first id.
#define ID_WRITE_BUFFER1 32780
#define ID_WRITE_BUFFER2 32781
#define ID_WRITE_BUFFER3 32782
#define ID_READ_BUFFER1 32783
#define ID_READ_BUFFER2 32784
#define ID_READ_BUFFER3 32785
#define ID_WWW 32790
#define ID_GUIDE 32791
#define ID_EDIT_UNDO 57643
#define ID_HELP 57670
