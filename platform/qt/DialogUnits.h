#pragma once
// Dialog units to pixels, computed from the dialog font: the
// horizontal base unit is the average width of the 52 Latin letters, rounded, the vertical one
// the font's height; x pixels = x units * base / 4 and y pixels = y units * base / 8, each
// rounded half away from zero.

#include <QFont>
#include <QRect>

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

class CDialogUnits {
public:
  CDialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}
  static CDialogUnits FromFont(const QFont& font);

  int BaseX() const { return m_nBaseX; }
  int BaseY() const { return m_nBaseY; }
  int X(int units) const { return MulDiv(units, m_nBaseX, 4); }
  int Y(int units) const { return MulDiv(units, m_nBaseY, 8); }
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

private:
  int m_nBaseX;
  int m_nBaseY;
};

// The font that stands in for a dialog template's font: the desktop's sans-serif at the
// template's point size (the template's own face does not exist on Linux).
QFont DialogFont(int pointSize);
