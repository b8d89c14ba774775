#pragma once
// CAboutDlg: the about box (template 100), with four clickable texts: the product's web page,
// its mail address and the two authors' mail addresses.

#include "platform/core/CString.h"
#include "platform/core/Dialog.h"

class CAboutDlg : public CDialog {
public:
  CAboutDlg();

  // Shows the addresses and names in the four clickable texts.
  BOOL OnInitDialog() override;

  void OnWebLink();
  void OnMailLink();
  void OnAuthor1Link();
  void OnAuthor2Link();

  // The texts the four clickable controls show (1026, 1027, 1032, 1033).
  static CString WebText();
  static CString MailText();
  static CString Author1Text();
  static CString Author2Text();
  // A new message to address with the subject "how": "mailto:<address>?subject=how".
  static CString MailTarget(const char* address);

  DECLARE_COMMAND_TABLE()
};
