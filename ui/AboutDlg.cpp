#include "ui/AboutDlg.h"

#include "res/resource.h"
#include "ui/OpenTargets.h"
#include "ui/UiTexts.h"

using namespace UiTexts;

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CString CAboutDlg::WebText() { return CString::FromUtf8(ZIFFRANT_WEB_TEXT); }
CString CAboutDlg::MailText() { return CString::FromUtf8(ZIFFRANT_MAIL_TEXT); }
CString CAboutDlg::Author1Text() { return CString::FromUtf8(ZIFFRANT_AUTHOR1_TEXT); }
CString CAboutDlg::Author2Text() { return CString::FromUtf8(ZIFFRANT_AUTHOR2_TEXT); }

CString CAboutDlg::MailTarget(const char* address) {
  return CString::FromUtf8(kMailScheme) + CString::FromUtf8(address) + CString::FromUtf8(kMailSubject);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_WEB_LINK, WebText());
  SetDlgItemText(IDC_MAIL_LINK, MailText());
  SetDlgItemText(IDC_AUTHOR1_LINK, Author1Text());
  SetDlgItemText(IDC_AUTHOR2_LINK, Author2Text());
  return TRUE;
}

// Each link opens one fixed target; nothing the user typed ever reaches the shell. A link the
// desktop cannot open is named in a message, and the box stays open.
void CAboutDlg::OnWebLink() { OpenUrlOrSay(CString::FromUtf8(kWebAddress)); }
void CAboutDlg::OnMailLink() { OpenUrlOrSay(MailTarget(kProductMail)); }
void CAboutDlg::OnAuthor1Link() { OpenUrlOrSay(MailTarget(kAuthor1Mail)); }
void CAboutDlg::OnAuthor2Link() { OpenUrlOrSay(MailTarget(kAuthor2Mail)); }

BEGIN_COMMAND_TABLE(CAboutDlg)
  ON_COMMAND(IDC_WEB_LINK, &CAboutDlg::OnWebLink)
  ON_COMMAND(IDC_MAIL_LINK, &CAboutDlg::OnMailLink)
  ON_COMMAND(IDC_AUTHOR1_LINK, &CAboutDlg::OnAuthor1Link)
  ON_COMMAND(IDC_AUTHOR2_LINK, &CAboutDlg::OnAuthor2Link)
END_COMMAND_TABLE()
