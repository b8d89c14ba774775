#include "platform/qt/QtText.h"

#include <algorithm>
#include <string>

QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

CString FromQString(const QString& text) { return CString::FromUtf8(text.toStdString()); }

QString ToWidgetText(const CString& text) {
  std::string out;
  const std::string& s = text.Str();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += s[i];
    }
  }
  return ToQString(CString(std::move(out)));
}

CString FromWidgetText(const QString& text) {
  CString plain = FromQString(text);
  std::string out;
  out.reserve(static_cast<size_t>(plain.GetLength()) + 16);
  for (char ch : plain.Str()) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return CString(std::move(out));
}

int ModelToWidgetPos(const CString& text, int modelPos) {
  const std::string& s = text.Str();
  const size_t end = std::min(static_cast<size_t>(modelPos < 0 ? 0 : modelPos), s.size());
  int widgetPos = 0;
  for (size_t i = 0; i < end; ++i) {
    // "\r\n" is one character of the widget; a position between the two shows after it.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    ++widgetPos;
  }
  return widgetPos;
}

int WidgetToModelPos(const CString& text, int widgetPos) {
  const std::string& s = text.Str();
  size_t i = 0;
  for (int w = 0; w < widgetPos && i < s.size(); ++w) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
      i += 2;
    else
      ++i;
  }
  return static_cast<int>(i);
}

QString StripMnemonics(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}
