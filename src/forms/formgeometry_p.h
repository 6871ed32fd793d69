#pragma once
// A form's outer size and place, its frame and its client area, and the negotiation with the
// window manager that keeps them: on X the window manager resizes the window by itself and tells
// the program afterwards, so the form's rules are applied after the fact and the corrected size
// asked for; the frame's extents arrive once the window is mapped (or later), and the outer size
// and place then hold with the frame around the window.

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <Qt>

#include <memory>

class FormGeometryHost;
class QTimer;
class QWidget;

class FormGeometry {
 public:
  // `window` is the form's top-level widget, `client` the client area inside its inner border;
  // `host` is the form, which outlives this.
  FormGeometry(QWidget* window, QWidget* client, FormGeometryHost& host);
  ~FormGeometry();

  // The outer geometry, the window manager's frame included.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ClientWidth() const;
  int ClientHeight() const;
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  // Minimum and maximum outer size; 0 means no limit.
  void SetConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight);
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }

  // A new outer geometry. Once the native window exists a new size passes the can-resize rule
  // and the constraints first, and the form is told (FormGeometryHost).
  void SetBounds(int left, int top, int width, int height);
  // A new place, taken by the next Apply (the form is centred so before it is first shown).
  void SetPlace(QPoint corner) {
    left_ = corner.x();
    top_ = corner.y();
  }
  // Gives the widgets the geometry as it stands.
  void Apply();
  // The native window exists: from now on the window manager has a say, and reads the minimum
  // size from the window's hints.
  void NativeWindowCreated();

  // What the widgets report: Qt resized the window; the X server or the window manager told the
  // native window its size (a ConfigureNotify).
  void WindowResized();
  void WindowConfigured(QSize size);
  // The window manager announced new extents for the window's frame, or (WindowExposed) framed
  // and mapped it. True when the form asked for its outer size and place again to fit the new
  // frame: the window's whole picture changes.
  bool FrameChanged();
  bool WindowExposed();

 private:
  int FrameWidth() const;
  int FrameHeight() const;
  // The size constraints, applied after the can-resize rule.
  void Constrain(int& width, int& height) const;
  void PlaceClient();
  // Takes the window manager's frame extents as they stand; true when they changed.
  bool ReadFrame();
  // The window manager holds the window maximized or full-screen.
  bool ManagerSized() const;
  void UpdateMinimumSize();
  // Asks the window system for the size the rules gave, when they changed the window manager's,
  // and checks shortly after that it came.
  void RequestSize();
  // Asks for a size of the native window and leaves its place alone (Qt's own resize sends a
  // place too, worked out from frame extents that may be stale); `which` names the sides.
  void RequestClientSize(QSize size, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);
  // Asks for the frame's corner and the native window's size in one request. Qt's own move or
  // resize sends the other half from its idea of the window, which lags behind while the window
  // manager is still framing it: that stale half undid the fit to the frame.
  void RequestFrameGeometry(QPoint corner, QSize size);

  QWidget* window_;
  QWidget* client_;
  FormGeometryHost& host_;
  int left_ = 0, top_ = 0, width_ = 320, height_ = 240;
  int frameLeft_ = 0, frameTop_ = 0, frameRight_ = 0, frameBottom_ = 0;
  int borderWidth_ = 0;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  bool nativeWindow_ = false;
  bool applying_ = false;
  // The sides the rules changed, which RequestSize asks for; the others stay the window
  // manager's (it may be changing them still, as fluxbox does when it restores the height of a
  // maximized window first and its width a moment later).
  Qt::Orientations requestSides_;
  std::unique_ptr<QTimer> sizeCheck_;
  bool wmResized_ = false;  // the window manager has sized the window by itself
  int sizeRequests_ = 0;
  static constexpr int kSizeRequests = 8;
  // The native window's size the form asked for to fit a new frame, until the window system
  // reports it (empty: none outstanding); how often it was asked for again since.
  QSize fitSize_;
  int fitRequests_ = 0;
  static constexpr int kFitRequests = 8;
};
