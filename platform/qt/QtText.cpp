#include "platform/qt/QtText.h"

#include <algorithm>
#include <string>
#include <string_view>

QString ToQString(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

CString FromQString(const QString& text) { return CString::FromUtf8(text.toStdString()); }

// The conversions below work on whole texts with the library's searches and replacements: an
// input box may hold ten megabytes, and each of them runs for every text shown or taken over.

// Both conversions in one pass each: QString's replacements that change the length move the
// rest of the text for every batch of matches, which a text of a million lines makes take
// seconds.
QString ToWidgetText(const CString& text) {
  QString widget = ToQString(text);
  // "\r\n" and a lone "\r" become "\n", in place.
  QChar* data = widget.data();
  const qsizetype size = widget.size();
  qsizetype out = 0;
  for (qsizetype i = 0; i < size; ++i) {
    QChar ch = data[i];
    if (ch == u'\r') {
      if (i + 1 < size && data[i + 1] == u'\n') continue;
      ch = u'\n';
    }
    data[out++] = ch;
  }
  widget.truncate(out);
  return widget;
}

CString FromWidgetText(const QString& text) {
  QString model;
  model.reserve(text.size() + text.count(u'\n'));
  qsizetype start = 0;
  for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', start)) {
    model.append(QStringView(text).mid(start, at - start));
    model.append(u"\r\n");
    start = at + 1;
  }
  model.append(QStringView(text).mid(start));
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
