#pragma once
// The chosen style, with hard edges in a see-through window whose picture becomes a 1-bit shape
// (when text is not smoothed). Styles round and smooth the corners of buttons and arrows: over
// the key colour a smoothed edge pixel is a blend of the control and the key, which the shape
// keeps as a pale green speck. There every control the style draws is drawn alone into a picture
// of its own, its edges made hard (HardenEdges), and that picture laid over the window: a pixel
// is then the control's own colour or left as it was.

#include <QProxyStyle>

class HardEdgedStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;

 private:
  static bool HardEdges(const QWidget* widget, const QPainter* painter);
  template <class Paint>
  void Draw(const QStyleOption* option, QPainter* painter, const QWidget* widget,
            const Paint& paint) const;

  mutable bool drawing_ = false;
};
