/*
 * Turns a font's measurements into the base units that scale dialog coordinates to pixels.
 */
#include "platform/qt/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long divisor = c < 0 ? -static_cast<long long>(c) : c;
  // Rounding works on the magnitude: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -42 / 4 gives -11.
  const long long magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  const bool negative = (product < 0) != (c < 0);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

CDialogUnits CDialogUnits::FromFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A width of 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8 for an average of 7.5.
  return CDialogUnits((width / 26 + 1) / 2, metrics.height());
}

QFont DialogFont(int pointSize) {
  QFont font(QStringLiteral("Sans Serif"), pointSize > 0 ? pointSize : 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}
