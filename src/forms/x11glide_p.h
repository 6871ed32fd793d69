#pragma once
// The X room's gliding picture: the picture of a graphic control (the ticker's text) kept in a
// server pixmap and its painted pixels in a server region, both made once per look. A step
// translates the region, sets the window's bounding shape to the rest of the window united with
// it in one request, and copies the picture's pixels where it now shows, in the same batch: Qt
// paints, reads back and reshapes nothing for it. Pixels the picture leaves are not cleared, they
// leave the shape; pixels it comes to are painted as they join. For a window without an alpha
// channel on the shape path; the window keeps no background, so the server paints nothing of it
// by itself.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QWindow;

class XGlidingPicture {
 public:
  // Two looks can be held at once (a label's normal and greyed look, between which it blinks).
  static constexpr int kLooks = 2;

  XGlidingPicture();
  ~XGlidingPicture();
  XGlidingPicture(const XGlidingPicture&) = delete;
  XGlidingPicture& operator=(const XGlidingPicture&) = delete;

  // Whether the X server of a native window can do it (SHAPE, XFixes 2, a window without an
  // alpha channel); false off X.
  static bool Available(QWindow* window);
  // Follows this native window; nullptr follows none. The server's objects go with the window,
  // and its Expose events are Qt's again.
  void SetWindow(QWindow* window);
  bool Attached() const { return window_ != 0; }

  // A look's picture (device pixels) and its painted pixels, in the picture's own coordinates.
  void SetPicture(int look, const QImage& picture, const QRegion& painted);
  bool HasPicture(int look) const { return looks_[look].pixmap != 0; }
  // The window's shape without the picture (what Qt painted), and the area where the picture can
  // show (not under windowed controls, inside the client area), in window device pixels.
  void SetRest(const QRegion& rest);
  void SetShowArea(const QRegion& area);
  // The window was exposed (the shape grew there, the window manager's frame took a new shape, a
  // window above went): the picture is copied there again, and this is told the part of the rest
  // to paint again (rest pixels, window device pixels).
  std::function<void(const QRegion& rest)> RestExposed;
  // Paints part of the rest from Qt's picture of the window (device pixels).
  void PaintRest(const QImage& picture, const QRegion& area);

  // Shows a look with its top-left corner at `at` (window device pixels). The same place and look
  // again paints its pixels again (after Qt painted over them).
  void Show(int look, QPoint at);
  // Only the rest of the shape.
  void Hide();
  // Copies the look shown into the window again where it shows (Qt painted over it).
  void Repaint();
  // The picture's pixels in the window's shape now (window device pixels; worked out when asked),
  // and its box.
  QRegion Shown() const;
  QRect ShownBox() const { return boxes_[0]; }

 private:
  struct Look {
    uint32_t pixmap = 0;
    uint32_t region = 0;  // the painted pixels, at `at`
    QRegion painted;      // the same, in the picture's own coordinates
    QPoint at;
    int width = 0, height = 0;
  };
  class ExposeFilter;
  class QtExposeWatch;
  void Free();
  void Exposed(const QRect& rect);
  // Copies the look shown into the window, within its visible part and the box `within`.
  void Copy(const QRect& within);
  void SetRegion(uint32_t region, const QRegion& r);
  void PutImage(uint32_t drawable, uint32_t gc, const QImage& image, QRect from, QPoint to);

  uint32_t window_ = 0;
  QPointer<QWindow> qwindow_;
  int depth_ = 0;
  uint32_t gc_ = 0, plainGc_ = 0;
  uint32_t rest_ = 0, area_ = 0, visible_ = 0, copy_ = 0, shape_ = 0;
  QRegion restSent_, areaSent_;
  bool restKnown_ = false, areaKnown_ = false;
  Look looks_[kLooks];
  // Where the picture was shown last and the time before, and what of it shows.
  QRect boxes_[2];
  int shown_ = -1;  // the look shown, -1 for none
  std::unique_ptr<ExposeFilter> filter_;
  // Deletes itself: it may be the one calling when the picture stops.
  QtExposeWatch* qtExposeWatch_ = nullptr;
};
