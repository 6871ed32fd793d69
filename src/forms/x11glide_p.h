#pragma once
// The gliding picture on the X server: the picture of a graphic control (the ticker's text) kept
// in a server pixmap and its painted pixels in a server region, both made once per state. A step
// translates the region, sets the window's bounding shape to the base shape (the window's own
// painted pixels, the gliding picture left out) united with it in one request, and copies the
// picture's pixels where it now shows, in the same batch: Qt paints, reads back and reshapes
// nothing for it. Pixels the picture leaves are not cleared, they leave the shape; pixels it comes
// to are painted as they join. For a window without an alpha channel on the shape path; the
// window keeps no background, so the server paints nothing of it by itself.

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
  // Two states can be held at once (a label's normal and greyed state, between which it blinks).
  static constexpr int kStates = 2;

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

  // A state's picture (device pixels) and its painted pixels, in the picture's own coordinates.
  void SetPicture(int state, const QImage& picture, const QRegion& painted);
  bool HasPicture(int state) const { return states_[state].pixmap != 0; }
  // The window's shape without the picture (what Qt painted), and the area where the picture can
  // show (not under windowed controls, inside the client area), in window device pixels.
  void SetBaseShape(const QRegion& base);
  void SetTextArea(const QRegion& area);
  // The window was exposed (the shape grew there, the window manager's frame took a new shape, a
  // window above went): the picture is copied there again, and this is told the part of the base
  // shape to paint again (window device pixels).
  std::function<void(const QRegion& base)> BaseExposed;
  // Paints part of the base shape from Qt's picture of the window (device pixels).
  void PaintBase(const QImage& picture, const QRegion& area);

  // Shows a state with its top-left corner at `at` (window device pixels). The same place and state
  // again paints its pixels again (after Qt painted over them).
  void Show(int state, QPoint at);
  // Only the base shape.
  void Hide();
  // Copies the state shown into the window again where it shows (Qt painted over it).
  void Repaint();
  // The picture's pixels in the window's shape now (window device pixels; worked out when asked),
  // and its box.
  QRegion Shown() const;
  QRect ShownBox() const { return boxes_[0]; }

 private:
  struct State {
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
  // Copies the state shown into the window, within its visible part and the box `within`.
  void Copy(const QRect& within);
  void SetRegion(uint32_t region, const QRegion& r);
  void PutImage(uint32_t drawable, uint32_t gc, const QImage& image, QRect from, QPoint to);

  uint32_t window_ = 0;
  QPointer<QWindow> qwindow_;
  int depth_ = 0;
  uint32_t gc_ = 0, plainGc_ = 0;
  uint32_t base_ = 0, textArea_ = 0, visible_ = 0, copy_ = 0, shape_ = 0;
  QRegion baseSent_, textAreaSent_;
  bool baseKnown_ = false, textAreaKnown_ = false;
  State states_[kStates];
  // Where the picture was shown last and the time before, and what of it shows.
  QRect boxes_[2];
  int shown_ = -1;  // the state shown, -1 for none
  std::unique_ptr<ExposeFilter> filter_;
  // Deletes itself: it may be the one calling when the picture stops.
  QtExposeWatch* qtExposeWatch_ = nullptr;
};
