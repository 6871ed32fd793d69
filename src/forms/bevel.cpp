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
  const int w = Width(), h = Height();
  if (shape_ == TBevelShape::bsFrame) {
    // Etched: one frame in the second colour a pixel down and right, one in the first over it.
    const QColor shadow = ColorToQColor(clBtnShadow), highlight = ColorToQColor(clBtnHighlight);
    const QColor first = style_ == TBevelStyle::bsLowered ? shadow : highlight;
    const QColor second = style_ == TBevelStyle::bsLowered ? highlight : shadow;
    DrawEdge(p, QRect(QPoint(1, 1), QPoint(w - 1, h - 1)), second, second);
    DrawEdge(p, QRect(QPoint(0, 0), QPoint(w - 2, h - 2)), first, first);
  } else {
    DrawEdge(p, QRect(0, 0, w, h),
             style_ == TBevelStyle::bsLowered ? TEdgeCut::Lowered : TEdgeCut::Raised);
  }
}
