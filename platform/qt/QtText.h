#pragma once
// Text at the widget edge: code-page text of the models to the widgets' Unicode and back.
// An edit box's line break is "\r\n" in the model and "\n" in a widget.

#include <QString>

#include "platform/core/CString.h"

QString ToQString(const CString& text);
CString FromQString(const QString& text);

// Multi-line edit text: "\r\n" (and a lone "\r" or "\n") becomes "\n"; back, "\n" becomes "\r\n".
QString ToWidgetText(const CString& text);
CString FromWidgetText(const QString& text);
// Positions in a model text and in the widget text made from it by ToWidgetText.
int ModelToWidgetPos(const CString& text, int modelPos);
int WidgetToModelPos(const CString& text, int widgetPos);

// A control's text without its mnemonic markers ("&&" stays as one "&").
QString StripMnemonics(const QString& text);
