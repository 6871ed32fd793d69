#include "formgeometry_p.h"

#include "events.h"
#include "formgeometryhost.h"
#include "x11properties_p.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

FormGeometry::FormGeometry(QWidget* window, QWidget* client, FormGeometryHost& host)
    : window_(window), client_(client), host_(host) {}

FormGeometry::~FormGeometry() = default;

int FormGeometry::FrameWidth() const {
  return frameLeft_ + frameRight_;
}
int FormGeometry::FrameHeight() const {
  return frameTop_ + frameBottom_;
}
int FormGeometry::ClientWidth() const {
  return std::max(0, width_ - FrameWidth() - 2 * borderWidth_);
}
int FormGeometry::ClientHeight() const {
  return std::max(0, height_ - FrameHeight() - 2 * borderWidth_);
}

void FormGeometry::PlaceClient() {
  client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
}

void FormGeometry::SetBorderWidth(int width) {
  borderWidth_ = std::max(0, width);
  Apply();
}

void FormGeometry::SetConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  minWidth_ = minWidth;
  minHeight_ = minHeight;
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  UpdateMinimumSize();
}

void FormGeometry::Constrain(int& width, int& height) const {
  width = std::max(width, minWidth_);
  height = std::max(height, minHeight_);
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  if (maxHeight_ > 0) height = std::min(height, maxHeight_);
}

void FormGeometry::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (nativeWindow_ && (width != width_ || height != height_)) {
    host_.CanResize(width, height);
    Constrain(width, height);
  }
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Apply();
  if (resized && nativeWindow_) host_.GeometryResized();
}

void FormGeometry::Apply() {
  applying_ = true;
  const int w = std::max(1, width_ - FrameWidth());
  const int h = std::max(1, height_ - FrameHeight());
  if (window_->size() != QSize(w, h)) window_->resize(w, h);
  if (window_->pos() != QPoint(left_, top_)) window_->move(left_, top_);
  PlaceClient();
  applying_ = false;
  UpdateMinimumSize();
}

void FormGeometry::NativeWindowCreated() {
  nativeWindow_ = true;
  UpdateMinimumSize();
}

void FormGeometry::WindowResized() {
  client_->setGeometry(borderWidth_, borderWidth_, std::max(0, window_->width() - 2 * borderWidth_),
                       std::max(0, window_->height() - 2 * borderWidth_));
  if (applying_) return;
  // While the fit to a new frame is outstanding, a size from the window manager is not the
  // user's (WindowConfigured asks for the fit again).
  if (!fitSize_.isEmpty() && window_->size() != fitSize_ && !ManagerSized()) return;
  const QSize proposed(window_->width() + FrameWidth(), window_->height() + FrameHeight());
  if (proposed == QSize(width_, height_)) {
    sizeRequests_ = 0;
    PlaceClient();
    return;
  }
  // Sizes the window manager gives before it has framed the window do not count: the frame then
  // still fits the outer size, and the place is still the form's.
  if (FrameWidth() + FrameHeight() > 0) {
    wmResized_ = true;
    if (QWindow* w = window_->windowHandle()) {
      const QPoint corner = w->framePosition();
      left_ = corner.x();
      top_ = corner.y();
    }
  }
  // The window manager resized the window by itself (a drag of the frame, maximize, restore): the
  // same rules apply after the fact, with Height and ClientHeight still giving the old size while
  // the handler runs.
  int width = proposed.width();
  int height = proposed.height();
  SafeCall([&] { host_.CanResize(width, height); });
  Constrain(width, height);
  width_ = width;
  height_ = height;
  sizeRequests_ = 0;
  if (QSize(width, height) != proposed) {
    requestSides_ = {};
    if (width != proposed.width()) requestSides_ |= Qt::Horizontal;
    if (height != proposed.height()) requestSides_ |= Qt::Vertical;
    RequestSize();
  }
  PlaceClient();
  UpdateMinimumSize();
  SafeCall([&] { host_.GeometryResized(); });
}

bool FormGeometry::ManagerSized() const {
  QWindow* w = window_->windowHandle();
  return w != nullptr && (w->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void FormGeometry::WindowConfigured(QSize size) {
  if (fitSize_.isEmpty()) return;
  if (size == fitSize_ || ManagerSized()) {
    fitSize_ = QSize();
    return;
  }
  // A size reported while the fit is outstanding answers an earlier request: one from before the
  // frame was known, or the fit to a window manager's first extents (fluxbox announces its
  // extents twice while it frames the window, a pixel apart). The fit is asked for again, a few
  // times at most; a window manager that insists has its way.
  if (fitRequests_ >= kFitRequests) {
    fitSize_ = QSize();
    return;
  }
  ++fitRequests_;
  RequestClientSize(fitSize_);
}

void FormGeometry::RequestSize() {
  // Only the size is asked for: the place stays the window manager's.
  RequestClientSize(QSize(std::max(1, width_ - FrameWidth()), std::max(1, height_ - FrameHeight())),
                    requestSides_);
  // A window manager in the middle of an interactive resize may pass over the request, and the
  // drag's last step may undo it: look again shortly after, a few times at most.
  ++sizeRequests_;
  if (!sizeCheck_) {
    sizeCheck_ = std::make_unique<QTimer>();
    sizeCheck_->setSingleShot(true);
    QObject::connect(sizeCheck_.get(), &QTimer::timeout, [this] {
      const QSize now(window_->width() + FrameWidth(), window_->height() + FrameHeight());
      if (now == QSize(width_, height_)) return;
      if (sizeRequests_ < kSizeRequests) {
        RequestSize();
        return;
      }
      // The window manager insists: its size stands.
      width_ = now.width();
      height_ = now.height();
      PlaceClient();
    });
  }
  sizeCheck_->start(150);
}

void FormGeometry::RequestClientSize(QSize size, Qt::Orientations which) {
  if (XRequestClientSize(window_->windowHandle(), size, which)) return;
  window_->resize(which & Qt::Horizontal ? size.width() : window_->width(),
                  which & Qt::Vertical ? size.height() : window_->height());
}

void FormGeometry::RequestFrameGeometry(QPoint corner, QSize size) {
  const QMargins frame(frameLeft_, frameTop_, frameRight_, frameBottom_);
  if (XRequestFrameGeometry(window_->windowHandle(), corner, size, frame)) return;
  window_->resize(size);
  window_->move(corner);
}

void FormGeometry::UpdateMinimumSize() {
  if (!nativeWindow_) return;
  // The window manager resizes the window by itself and reads from this hint the smallest size
  // it may give. The hint holds the size constraints alone: the can-resize event is raised only
  // for a real proposal (WindowResized applies its rule after the fact), and a hint at what the
  // handler would demand would either refuse drags that the handler would raise (while the
  // demand lies above the present size) or have the window manager grow the window while nobody
  // resizes it.
  const int minW = std::min(minWidth_, width_);
  const int minH = std::min(minHeight_, height_);
  const QSize hint(std::max(1, minW - FrameWidth()), std::max(1, minH - FrameHeight()));
  // Only a window manager reads the hint; the offscreen platform has none to pass it to.
  if (window_->minimumSize() != hint &&
      QGuiApplication::platformName() != QLatin1String("offscreen")) {
    applying_ = true;
    window_->setMinimumSize(hint);
    applying_ = false;
  }
}

bool FormGeometry::ReadFrame() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr) return false;
  const QMargins m = w->frameMargins();
  if (m.left() == frameLeft_ && m.top() == frameTop_ && m.right() == frameRight_ &&
      m.bottom() == frameBottom_)
    return false;
  frameLeft_ = m.left();
  frameTop_ = m.top();
  frameRight_ = m.right();
  frameBottom_ = m.bottom();
  return true;
}

bool FormGeometry::WindowExposed() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr || !w->isExposed()) return false;
  return FrameChanged();
}

bool FormGeometry::FrameChanged() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr || !nativeWindow_ || !ReadFrame()) return false;
  if (wmResized_ || ManagerSized()) {
    // Once the window manager has sized the window itself (a drag, maximize, restore), its size
    // and place are the window manager's, frame and all.
    width_ = window_->width() + FrameWidth();
    height_ = window_->height() + FrameHeight();
    const QPoint corner = w->framePosition();
    left_ = corner.x();
    top_ = corner.y();
    PlaceClient();
    UpdateMinimumSize();
    return false;
  }
  // Now that the frame is known, the outer size and the place hold for the frame too. The window
  // manager placed the window before its frame was known, and Qt's idea of where the window
  // stands and of its size can lag behind: both are asked for together, and the size is watched
  // until the window system reports it.
  fitSize_ = QSize(std::max(1, width_ - FrameWidth()), std::max(1, height_ - FrameHeight()));
  fitRequests_ = 0;
  PlaceClient();
  RequestFrameGeometry(QPoint(left_, top_), fitSize_);
  UpdateMinimumSize();
  return true;
}
