#include "seethrough.h"

#include <cmath>
#include <utility>
#include <vector>

TSeeThroughPath ChooseSeeThroughPath(const TSeeThroughOffer& offer) {
  if (!offer.shapes) return TSeeThroughPath::None;
  if (offer.compositor && offer.alphaWindow) return TSeeThroughPath::Alpha;
  return TSeeThroughPath::Shape;
}

namespace {

// Rows with the same runs as the row above extend its band, so large solid areas stay a handful of
// rectangles. `image` holds 32-bit pixels; `area` lies inside it.
QRegion PaintedRuns(const QImage& image, const QRect& area, QRgb opaqueKey) {
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> runs, previous;
  std::size_t previousStart = 0;
  auto painted = [opaqueKey](QRgb p) { return qAlpha(p) != 0 && p != opaqueKey; };
  const int x0 = area.left(), x1 = area.right() + 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    runs.clear();
    int x = x0;
    while (x < x1) {
      while (x < x1 && !painted(line[x])) ++x;
      if (x >= x1) break;
      const int start = x;
      while (x < x1 && painted(line[x])) ++x;
      runs.emplace_back(start, x - start);
    }
    if (!runs.empty() && runs == previous && y > area.top()) {
      for (std::size_t i = previousStart; i < rects.size(); ++i)
        rects[i].setHeight(rects[i].height() + 1);
      continue;
    }
    previousStart = rects.size();
    for (const auto& r : runs) rects.emplace_back(r.first, y, r.second, 1);
    previous = runs;
  }
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace

QRegion PaintedRegion(const QImage& image, const QRect& area, QRgb key) {
  const QRect r = area.intersected(image.rect());
  if (r.isEmpty()) return QRegion();
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return PaintedRuns(image, r, 0xFF000000u | key);
    default: {
      // Another depth (a 16-bit screen, say): the area and the key colour as that depth shows
      // them, in 32 bits.
      const QImage part = image.copy(r).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QImage keyPixel(1, 1, image.format());
      keyPixel.fill(QColor::fromRgb(key));
      const QRgb shownKey =
          keyPixel.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
      return PaintedRuns(part, part.rect(), 0xFF000000u | shownKey).translated(r.topLeft());
    }
  }
}

QRegion PaintedRegion(const QImage& image, QRgb key) {
  return PaintedRegion(image, image.rect(), key);
}

QRegion ToDevicePixels(const QRegion& logical, qreal ratio) {
  if (ratio == 1.0) return logical;
  // Rounded outwards, neighbouring rectangles may overlap: they are united, not just listed.
  QRegion region;
  for (const QRect& r : logical) {
    const int x0 = static_cast<int>(std::floor(r.left() * ratio));
    const int y0 = static_cast<int>(std::floor(r.top() * ratio));
    const int x1 = static_cast<int>(std::ceil((r.right() + 1) * ratio));
    const int y1 = static_cast<int>(std::ceil((r.bottom() + 1) * ratio));
    region += QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  }
  return region;
}

QRegion ToLogicalPixels(const QRegion& device, qreal ratio) {
  if (ratio == 1.0) return device;
  QRegion region;
  for (const QRect& r : device) {
    const int x0 = static_cast<int>(std::floor(r.left() / ratio));
    const int y0 = static_cast<int>(std::floor(r.top() / ratio));
    const int x1 = static_cast<int>(std::ceil((r.right() + 1) / ratio));
    const int y1 = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
    region += QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
  }
  return region;
}

bool TSeeThroughShape::Update(const QImage& picture, QRgb key) {
  const QRegion dirty = dirty_.intersected(picture.rect());
  dirty_ = QRegion();
  if (dirty.isEmpty() && known_) return false;
  // What lies beyond the picture (a window that shrank) is gone; the dirty areas are read anew.
  QRegion shape = region_.intersected(picture.rect()).subtracted(dirty);
  for (const QRect& r : dirty) shape += PaintedRegion(picture, r, key);
  if (known_ && shape == region_) return false;
  known_ = true;
  region_ = std::move(shape);
  return true;
}
