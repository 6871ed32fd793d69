#include "seethroughpixels.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether a pixel of a 32-bit picture shows: some alpha and not the key colour (given opaque).
inline bool Painted(QRgb p, QRgb opaqueKey) {
  return qAlpha(p) != 0 && p != opaqueKey;
}

#if defined(__SSE2__)
// Four pixels at once: a bit for each that does not show.
inline int UnpaintedMask(const QRgb* p, __m128i key, __m128i alpha, __m128i zero) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i none =
      _mm_or_si128(_mm_cmpeq_epi32(v, key), _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero));
  return _mm_movemask_ps(_mm_castsi128_ps(none));
}
#endif

// The first x from x on, below end, whose pixel shows (wanted true) or does not (wanted false);
// end when there is none. Most of a window is one or the other over long stretches, which are
// passed four pixels at a time.
inline int Next(const QRgb* line, int x, int end, QRgb opaqueKey, bool wanted) {
#if defined(__SSE2__)
  const __m128i key = _mm_set1_epi32(static_cast<int>(opaqueKey));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const int skip = wanted ? 0xF : 0x0;  // four pixels none of which is wanted
  while (x + 4 <= end) {
    const int mask = UnpaintedMask(line + x, key, alpha, zero);
    if (mask != skip) {
      // The first wanted pixel of the four.
      const int hits = wanted ? (~mask & 0xF) : mask;
      return x + __builtin_ctz(static_cast<unsigned>(hits));
    }
    x += 4;
  }
#endif
  while (x < end && Painted(line[x], opaqueKey) != wanted) ++x;
  return x;
}

// The painted pixels of the given spans of one row, as runs (start, length) left to right.
// `spans` are disjoint, left to right, and never touch, so neither do runs of different spans.
void RowRuns(const QRgb* line, const std::vector<std::pair<int, int>>& spans, QRgb opaqueKey,
             std::vector<std::pair<int, int>>& runs) {
  runs.clear();
  for (const auto& [x0, x1] : spans) {
    int x = x0;
    while (x < x1) {
      x = Next(line, x, x1, opaqueKey, true);
      if (x >= x1) break;
      const int start = x;
      x = Next(line, x, x1, opaqueKey, false);
      runs.emplace_back(start, x - start);
    }
  }
}

// The painted pixels of a region of a 32-bit picture (inside it), as one region built in one go:
// row by row over each band of the region, rows with the same runs as the row above extending its
// rectangles, so large solid areas stay a handful of rectangles.
QRegion PaintedRuns(const QImage& image, const QRegion& area, QRgb opaqueKey) {
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> spans, runs, previous;
  std::size_t previousStart = 0;
  int previousY = INT_MIN;
  const QRect* it = area.begin();
  const QRect* const end = area.end();
  while (it != end) {
    // One band: rectangles of the same rows, left to right.
    const int top = it->top(), bottom = it->bottom();
    spans.clear();
    for (; it != end && it->top() == top; ++it) spans.emplace_back(it->left(), it->right() + 1);
    for (int y = top; y <= bottom; ++y) {
      RowRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), spans, opaqueKey, runs);
      if (!runs.empty() && runs == previous && y == previousY + 1) {
        for (std::size_t i = previousStart; i < rects.size(); ++i)
          rects[i].setHeight(rects[i].height() + 1);
        previousY = y;
        continue;
      }
      previousStart = rects.size();
      for (const auto& r : runs) rects.emplace_back(r.first, y, r.second, 1);
      previous.swap(runs);
      previousY = y;
    }
  }
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

}  // namespace

QRegion PaintedRegion(const QImage& image, const QRegion& area, QRgb key) {
  const QRegion r = area.intersected(image.rect());
  if (r.isEmpty()) return QRegion();
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return PaintedRuns(image, r, 0xFF000000u | key);
    default: {
      // Another depth (a 16-bit screen, say): the area and the key colour as that depth shows
      // them, in 32 bits.
      const QRect bounds = r.boundingRect();
      const QImage part = image.copy(bounds).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QImage keyPixel(1, 1, image.format());
      keyPixel.fill(QColor::fromRgb(key));
      const QRgb shownKey =
          keyPixel.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
      return PaintedRuns(part, r.translated(-bounds.topLeft()), 0xFF000000u | shownKey)
          .translated(bounds.topLeft());
    }
  }
}

QRegion PaintedRegion(const QImage& image, const QRect& area, QRgb key) {
  return PaintedRegion(image, QRegion(area), key);
}

QRegion PaintedRegion(const QImage& image, QRgb key) {
  return PaintedRegion(image, image.rect(), key);
}

void HardenEdges(QImage& image) {
  const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
  if (!premultiplied && image.format() != QImage::Format_ARGB32) return;
  auto harden = [premultiplied](QRgb& p) {
    const int a = qAlpha(p);
    if (a == 255) return;
    if (a < 128)
      p = 0;
    else
      p = (premultiplied ? qUnpremultiply(p) : p) | 0xFF000000u;
  };
  const int width = image.width(), height = image.height();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    int x = 0;
#if defined(__SSE2__)
    // A control's picture is mostly untouched or opaque: four such pixels at a time are left as
    // they are (an untouched pixel is all zero, premultiplied or not).
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= width; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
      const __m128i settled =
          _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha), _mm_cmpeq_epi32(v, zero));
      if (_mm_movemask_epi8(settled) == 0xFFFF) continue;
      for (int i = 0; i < 4; ++i) harden(line[x + i]);
    }
#endif
    for (; x < width; ++x) harden(line[x]);
  }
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
