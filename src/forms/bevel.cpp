#include "bevel.h"

#include <QPainter>

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  Invalidate();
}

void TBevel::Paint(QPainter& p) {
  const QColor shadow = ColorToQColor(clBtnShadow), highlight = ColorToQColor(clBtnHighlight);
  const QColor first = style_ == TBevelStyle::bsLowered ? shadow : highlight;
  const QColor second = style_ == TBevelStyle::bsLowered ? highlight : shadow;
  const int w = Width(), h = Height();
  // A rectangle's outline, top and left edges in one colour, bottom and right in another.
  auto outline = [&](int x0, int y0, int x1, int y1, const QColor& tl, const QColor& br) {
    p.setPen(tl);
    p.drawLine(x0, y0, x1, y0);
    p.drawLine(x0, y0, x0, y1);
    p.setPen(br);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y0, x1, y1);
  };
  if (shape_ == TBevelShape::bsFrame) {
    // Etched: one frame in the second colour a pixel down and right, one in the first over it.
    outline(1, 1, w - 1, h - 1, second, second);
    outline(0, 0, w - 2, h - 2, first, first);
  } else {
    outline(0, 0, w - 1, h - 1, first, second);
  }
}
