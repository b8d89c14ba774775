/*
 * Builds an icon from the PNG images held for a resource, or paints a white letter on a blue
 * rounded square when none of them decodes.
 */
#include "platform/qt/QtIcon.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include "res/Icon.h"

namespace {

QPixmap DrawnIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x2a, 0x5d, 0xa8));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  QFont font(QStringLiteral("Sans Serif"));
  font.setBold(true);
  // In whole pixels: size 16 gives 12, size 48 gives 36.
  font.setPixelSize(size * 3 / 4);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("Z"));
  return pixmap;
}

}  // namespace

QIcon IconFromResource(HICON icon) {
  QIcon result;
  int count = 0;
  const CIconImage* images = GetIconImages(icon, &count);
  for (int i = 0; i < count; ++i) {
    QPixmap pixmap;
    if (pixmap.loadFromData(images[i].pData, images[i].nBytes, "PNG")) result.addPixmap(pixmap);
  }
  // A zero handle with no images stays a null icon; only a nonzero one gets the drawn sizes.
  if (result.isNull() && icon != 0)
    for (int size : {16, 32, 48}) result.addPixmap(DrawnIcon(size));
  return result;
}
