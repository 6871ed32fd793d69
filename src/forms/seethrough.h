#pragma once
// The see-through shape: the pixels of a window that are not its key colour, as a region, kept up
// to date piece by piece. Pure region arithmetic: nothing here talks to a window system.

#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>
#include <vector>

// The pixels of an image that are not the key colour (alpha ignored), as a region. Rows with the
// same runs as the row above extend its band, so large solid areas stay a handful of rectangles.
QRegion NonKeyRegion(const QImage& image, QRgb key);

// One control's part of the window, for the shape: its rectangle in window coordinates and, when
// the control can tell its own non-key pixels without the window being drawn, a way to ask for the
// columns [x0, x1) of them (in the control's coordinates).
struct TShapePiece {
  QRect bounds;
  std::function<QRegion(int x0, int x1)> opaque;
};

// The whole picture of the window, as far as the shape goes.
struct TShapeScene {
  QRect window;          // the window, in its own coordinates
  QRect client;          // the client area, in window coordinates
  bool backgroundIsKey;  // the border and the bare client area show the key colour
  std::vector<TShapePiece> pieces;
  // Draws a rectangle of the window as it shows and returns its non-key pixels (window
  // coordinates): the last resort for what no piece knows.
  std::function<QRegion(const QRect& rect)> render;
};

// The shape of one window, kept incrementally: areas are marked dirty as they are repainted, and
// an update works out only those again.
class TSeeThroughShape {
 public:
  void Invalidate(const QRegion& region) { dirty_ += region; }
  bool Dirty() const { return !dirty_.isEmpty(); }
  // Works the dirty areas out again; true when the shape changed.
  bool Update(const TShapeScene& scene);
  const QRegion& Region() const { return region_; }
  void Clear() {
    region_ = QRegion();
    dirty_ = QRegion();
  }

 private:
  QRegion region_;
  QRegion dirty_;
};
