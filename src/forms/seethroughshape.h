#pragma once
// The shape of a see-through window's painted pixels, kept up to date piece by piece in device
// pixels, with what it keeps to recognise an area painted again as before.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <utility>
#include <vector>

// The shape of one window, in its device pixels, kept incrementally: areas are marked dirty as they
// are repainted, and an update reads only those again from the window's picture. An update works
// on the rows the dirty areas cross, not on the whole shape, and an area painted again as it
// was painted once before (a blink) is recognised by its pixels without being read again.
class TSeeThroughShape {
 public:
  void Invalidate(const QRegion& devicePixels) { dirty_ += devicePixels; }
  bool Dirty() const { return !dirty_.isEmpty(); }
  // The areas marked dirty since the last update.
  const QRegion& DirtyRegion() const { return dirty_; }
  // Reads the dirty areas of the window's picture (device pixels, at its present size) again;
  // true when the shape changed.
  bool Update(const QImage& picture, QRgb key);
  const QRegion& Region() const;
  void Clear();

 private:
  struct CachedArea;
  // The painted pixels of a dirty area into `painted`: read from the picture, or known from an
  // earlier cached copy of the same pixels there. The area's cache entry, if any.
  CachedArea* Read(const QImage& picture, const QRegion& area, QRgb key, QRegion& painted);
  // Puts `painted` in place of what the shape had in `area`; true when that changed it.
  bool Replace(const QRegion& area, const QRegion& painted, CachedArea* cached);
  // Keeps a shape made, to be taken again when the same comes back.
  void Remember(const QRegion& shape) const;

  // The shape's rectangles in the order a QRegion keeps them: bands of equal rows from the top,
  // each band's rectangles from the left, a band never touching one above it with the same
  // rectangles across. The region itself is made from them when asked for.
  std::vector<QRect> rects_;
  mutable QRegion region_;
  mutable bool regionMade_ = true;
  QRegion dirty_;
  QSize size_;          // the picture's size at the last update
  bool known_ = false;  // the shape has been worked out at least once
  // Pixels of areas as they were once read, with the painted pixels found there and what they
  // last made of the bands round them; the most recently used first.
  struct CachedArea {
    QRegion area;
    QRgb key;
    QImage::Format format;
    QImage pixels;  // the area's bounding rectangle
    QRegion painted;
    bool used;    // seen again since it was kept
    bool placed;  // before and after are known
    // The bands round the area before and after it last took these pixels.
    std::vector<QRect> before, after;
    // Where the area holds most of the shape: the whole shape before and after, the last two.
    std::vector<std::pair<QRegion, QRegion>> wholes;
  };
  std::vector<CachedArea> cache_;
  std::vector<QRegion> areas_;           // the areas last read, the most recent first
  mutable std::vector<QRegion> shapes_;  // the shapes last made, the most recent first
  std::vector<QRect> middle_;            // the bands an update works on, made anew
};
