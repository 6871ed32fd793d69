#include "hardedgedstyle_p.h"

#include "graphics.h"
#include "seethroughpixels.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <QTransform>
#include <QWidget>

#include <cmath>

bool HardEdgedStyle::HardEdges(const QWidget* widget, const QPainter* painter) {
  if (SmoothText()) return false;
  if (widget == nullptr && painter->device()->devType() == QInternal::Widget)
    widget = static_cast<const QWidget*>(painter->device());
  return widget != nullptr && IsSeeThroughWindow(widget->window());
}

template <class Paint>
void HardEdgedStyle::Draw(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                          const Paint& paint) const {
  // What the style draws of a control inside its own drawing (a button's panel, its arrow) is
  // already in the control's picture.
  if (drawing_ || option == nullptr || !HardEdges(widget, painter)) {
    paint(painter);
    return;
  }
  // The control's rectangle and a margin of two pixels round it, in the device's pixels. A device
  // transformation that rotates or shears is left to the style as it is.
  const QTransform toDevice = painter->deviceTransform();
  if (toDevice.type() > QTransform::TxScale) {
    paint(painter);
    return;
  }
  const QRectF area = toDevice.mapRect(QRectF(option->rect.adjusted(-2, -2, 2, 2)));
  QRect pixels(
      QPoint(static_cast<int>(std::floor(area.left())), static_cast<int>(std::floor(area.top()))),
      QPoint(static_cast<int>(std::ceil(area.right())) - 1,
             static_cast<int>(std::ceil(area.bottom())) - 1));
  // Only what this paint can change: a text cursor's blink repaints a strip of a field, not
  // its whole panel. (The system clip is in the device's pixels.)
  if (const QPaintEngine* engine = painter->paintEngine(); engine != nullptr) {
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) pixels = pixels.intersected(system.boundingRect());
  }
  if (pixels.isEmpty()) return;
  const qreal ratio = painter->device()->devicePixelRatioF();
  QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  picture.setDevicePixelRatio(ratio);
  // Fonts in points measure as on the device.
  const QPaintDevice* device = painter->device();
  picture.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
  picture.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
  {
    // The control lands on the picture's pixels as it would on the device's: what the painter
    // maps to a device pixel maps to the same pixel of the picture, moved to its corner.
    QPainter p(&picture);
    p.setRenderHints(painter->renderHints());
    p.setFont(painter->font());
    p.setPen(painter->pen());
    p.setBrush(painter->brush());
    p.setBrushOrigin(painter->brushOrigin());
    p.setBackground(painter->background());
    p.setBackgroundMode(painter->backgroundMode());
    p.setLayoutDirection(painter->layoutDirection());
    p.setWorldTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()) *
                        QTransform::fromScale(1 / ratio, 1 / ratio));
    drawing_ = true;
    paint(&p);
    drawing_ = false;
  }
  HardenEdges(picture);
  picture.setDevicePixelRatio(1);
  painter->save();
  painter->resetTransform();
  // Pixel for pixel onto the device: no smoothing, nothing but the control's own pixels.
  painter->setWorldTransform(QTransform::fromTranslate(pixels.left(), pixels.top()) *
                             painter->deviceTransform().inverted());
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter->drawImage(QPointF(0, 0), picture);
  painter->restore();
}

void HardEdgedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  Draw(option, painter, widget,
       [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); });
}

void HardEdgedStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  Draw(option, painter, widget,
       [&](QPainter* p) { QProxyStyle::drawControl(element, option, p, widget); });
}

void HardEdgedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  Draw(option, painter, widget,
       [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
}
