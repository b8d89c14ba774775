#include "platform/qt/QtText.h"

#include <algorithm>
#include <string>
#include <string_view>

QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

CString FromQString(const QString& text) { return CString::FromUtf8(text.toStdString()); }

// The conversions below work on whole texts with the library's searches and replacements: an
// input box may hold ten megabytes, and each of them runs for every text shown or taken over.

QString ToWidgetText(const CString& text) {
  QString widget = ToQString(text);
  widget.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  widget.replace(u'\r', u'\n');
  return widget;
}

CString FromWidgetText(const QString& text) {
  QString model = text;
  model.replace(u'\n', QStringLiteral("\r\n"));
  return FromQString(model);
}

namespace {

// The model positions of the "\r" of every "\r\n" before end, one by one.
template <typename Visit>
void ForEachBreakPair(std::string_view s, size_t end, Visit visit) {
  for (size_t at = s.find("\r\n"); at != std::string_view::npos && at < end; at = s.find("\r\n", at + 2))
    if (!visit(at)) return;
}

}  // namespace

int ModelToWidgetPos(const CString& text, int modelPos) {
  const std::string_view s = text.Str();
  const size_t end = std::min(static_cast<size_t>(modelPos < 0 ? 0 : modelPos), s.size());
  // "\r\n" is one character of the widget; a position between the two shows after it.
  int pairs = 0;
  ForEachBreakPair(s, end, [&](size_t at) {
    if (at + 1 < end) ++pairs;
    return true;
  });
  return static_cast<int>(end) - pairs;
}

int WidgetToModelPos(const CString& text, int widgetPos) {
  const std::string_view s = text.Str();
  if (widgetPos <= 0) return 0;
  const size_t wanted = static_cast<size_t>(widgetPos);
  // The k-th pair (from 0) starts at widget position at - k; each one before the wanted
  // position adds its second character.
  size_t pairs = 0;
  ForEachBreakPair(s, s.size(), [&](size_t at) {
    if (at - pairs >= wanted) return false;
    ++pairs;
    return true;
  });
  return static_cast<int>(std::min(wanted + pairs, s.size()));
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
