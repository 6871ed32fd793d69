#pragma once
// The see-through window: which way it shows its key colour as holes, and the shape of the pixels
// it paints, kept up to date piece by piece in device pixels. Pure picture and region arithmetic:
// nothing here talks to a window system.

#include <QImage>
#include <QRect>
#include <QRegion>

#include <utility>
#include <vector>

// The two ways a window shows what is painted in its key colour as holes (both keep the frame):
// - Shape: on an X server without a compositing manager, the window's 1-bit shape is the set of
//   pixels not in the key colour; text has hard edges, since a blended edge pixel would be
//   neither in nor out.
// - Alpha: where a compositing manager runs (and on Wayland), a window with an alpha channel
//   leaves what would be key colour transparent and smooths its text; its shape (on X) or input
//   region (on Wayland) is the set of painted pixels, so the pointer passes through the holes.
// None: the platform offers neither, and the window shows its background colour.
enum class TSeeThroughPath { None, Shape, Alpha };

// What the platform under a window offers.
struct TSeeThroughOffer {
  bool shapes = false;       // the window can be given a shape (or an input region)
  bool alphaWindow = false;  // the window has an alpha channel
  bool compositor = false;   // a compositing manager blends windows with what lies behind
};
TSeeThroughPath ChooseSeeThroughPath(const TSeeThroughOffer& offer);

// The painted pixels of an area of an image: those with some alpha that are not exactly the key
// colour, fully opaque. For an image without alpha that is every pixel not in the key colour.
// The region is in the image's pixels, clipped to the image.
QRegion PaintedRegion(const QImage& image, const QRect& area, QRgb key);
QRegion PaintedRegion(const QImage& image, const QRegion& area, QRgb key);
// The same for the whole image.
QRegion PaintedRegion(const QImage& image, QRgb key);

// Makes every pixel of a picture (ARGB32, premultiplied or not) fully opaque or fully
// transparent: a pixel covered half or more keeps the colour drawn there, opaque; the rest is
// cleared. Drawn over the key colour of a 1-bit shape, such a picture blends with nothing, so no
// smoothed edge shows as a pixel near the key colour. Other formats are left as they are.
void HardenEdges(QImage& image);

// The device pixels a region of logical pixels covers at a device pixel ratio (rounded outwards,
// as painting at that ratio touches them), and the logical pixels that cover a region of device
// pixels.
QRegion ToDevicePixels(const QRegion& logical, qreal ratio);
QRegion ToLogicalPixels(const QRegion& device, qreal ratio);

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
  struct Look;
  // The painted pixels of a dirty area into `painted`: read from the picture, or known from an
  // earlier look of the same pixels there. The look kept of the area, if any.
  Look* Read(const QImage& picture, const QRegion& area, QRgb key, QRegion& painted);
  // Puts `painted` in place of what the shape had in `area`; true when that changed it.
  bool Replace(const QRegion& area, const QRegion& painted, Look* look);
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
  struct Look {
    QRegion area;
    QRgb key;
    QImage::Format format;
    QImage pixels;  // the area's bounding rectangle
    QRegion painted;
    bool used;    // seen again since it was kept
    bool placed;  // before and after are known
    // The bands round the area before and after it last took this look.
    std::vector<QRect> before, after;
    // Where the area holds most of the shape: the whole shape before and after, the last two.
    std::vector<std::pair<QRegion, QRegion>> wholes;
  };
  std::vector<Look> looks_;
  std::vector<QRegion> areas_;           // the areas last read, the most recent first
  mutable std::vector<QRegion> shapes_;  // the shapes last made, the most recent first
  std::vector<QRect> middle_;            // the bands an update works on, made anew
};
