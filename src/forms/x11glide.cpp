#include "x11glide_p.h"

#include "x11compositor_p.h"
#include "x11connection_p.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <vector>

bool XGlidingPicture::Available(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  // Regions, and window shapes set from them, came with XFixes 2.
  return XHasShape(c) && XFixesVersion(c) >= 2 && !XWindowHasAlpha(window);
}

// While the picture is shown the window's Expose events are answered here: Qt's answer (its own
// picture of the window, which lacks the gliding picture) would wipe the text out. Most come a
// moment after a step, when the window manager takes the step's new shape onto its frame: the
// pixels that joined the window's shape were not yet in the frame's and could not be painted then.
// Others reach over the settings (the server sends a region of many pieces as the one box round
// them) or over the whole window (a compositing manager that starts). The answer is what Qt's
// would have been but for the text: what Qt painted, from Qt's own picture, and the gliding
// picture over it. Qt must not see any of them: on one it takes every Expose of the window still
// queued, those over the text too, and answers them all itself. Until Qt has the window exposed
// (a map after a minimise, say), they are Qt's: it paints then.
class XGlidingPicture::ExposeFilter : public QAbstractNativeEventFilter {
 public:
  explicit ExposeFilter(XGlidingPicture* owner) : owner_(owner) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_EXPOSE) return false;
    const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
    if (x->window != owner_->window_ || owner_->qwindow_ == nullptr) return false;
    if (!owner_->qwindow_->isExposed()) return false;
    owner_->Exposed(QRect(x->x, x->y, x->width, x->height));
    return true;
  }

 private:
  XGlidingPicture* owner_;
};

// An Expose that Qt answers (the window shown again after it was hidden, or framed by a new
// window manager) is answered from Qt's own picture, which lacks the text: the event is handed
// to Qt here, and the text copied again the moment Qt has sent its picture.
class XGlidingPicture::QtExposeWatch : public QObject {
 public:
  explicit QtExposeWatch(XGlidingPicture* owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || owner_ == nullptr || owner_->shown_ < 0 || inside_)
      return false;
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    // Qt's answer may have stopped the glide: the picture then no longer follows the window.
    if (owner_ == nullptr)
      delete this;
    else
      owner_->Repaint();
    return true;
  }
  // The picture no longer follows the window: gone now, or once the event under way is done.
  void Detach() {
    owner_ = nullptr;
    if (!inside_) delete this;
  }

 private:
  XGlidingPicture* owner_;
  bool inside_ = false;
};

XGlidingPicture::XGlidingPicture() = default;

XGlidingPicture::~XGlidingPicture() {
  Free();
}

void XGlidingPicture::Free() {
  xcb_connection_t* c = XConnection();
  if (c != nullptr && window_ != 0) {
    for (State& l : states_) {
      if (l.pixmap != 0) xcb_free_pixmap(c, l.pixmap);
      if (l.region != 0) xcb_xfixes_destroy_region(c, l.region);
    }
    for (uint32_t r : {base_, textArea_, visible_, copy_, shape_})
      if (r != 0) xcb_xfixes_destroy_region(c, r);
    if (gc_ != 0) xcb_free_gc(c, gc_);
    if (plainGc_ != 0) xcb_free_gc(c, plainGc_);
    xcb_flush(c);
  }
  for (State& l : states_) l = State();
  if (filter_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
  filter_.reset();
  if (qtExposeWatch_) {
    if (qwindow_ != nullptr) qwindow_->removeEventFilter(qtExposeWatch_);
    qtExposeWatch_->Detach();
    qtExposeWatch_ = nullptr;
  }
  boxes_[0] = boxes_[1] = QRect();
  shown_ = -1;
  window_ = 0;
  qwindow_ = nullptr;
  gc_ = plainGc_ = base_ = textArea_ = visible_ = copy_ = shape_ = 0;
  baseKnown_ = textAreaKnown_ = false;
  baseSent_ = textAreaSent_ = QRegion();
}

void XGlidingPicture::SetWindow(QWindow* window) {
  Free();
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return;
  window_ = static_cast<uint32_t>(window->winId());
  qwindow_ = window;
  const auto g = XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
  depth_ = g ? g->depth : 24;
  const uint32_t noExposures = 0;
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  plainGc_ = xcb_generate_id(c);
  xcb_create_gc(c, plainGc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  for (uint32_t* r : {&base_, &textArea_, &visible_, &copy_, &shape_}) {
    *r = xcb_generate_id(c);
    xcb_xfixes_create_region(c, *r, 0, nullptr);
  }
  filter_ = std::make_unique<ExposeFilter>(this);
  qtExposeWatch_ = new QtExposeWatch(this);
  window->installEventFilter(qtExposeWatch_);
  QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

void XGlidingPicture::SetRegion(uint32_t region, const QRegion& r) {
  XSetRegion(XConnection(), region, r);
}

void XGlidingPicture::PutImage(uint32_t drawable, uint32_t gc, const QImage& image, QRect from,
                               QPoint to) {
  // In as few requests as the server takes, each a band of whole rows.
  xcb_connection_t* c = XConnection();
  from = from.intersected(image.rect());
  if (from.isEmpty()) return;
  const int bytesPerRow = from.width() * 4;
  const int maxBytes = static_cast<int>(
      std::min<uint64_t>(uint64_t(xcb_get_maximum_request_length(c)) * 4 - 64, 1u << 22));
  const int rows = std::max(1, maxBytes / bytesPerRow);
  std::vector<uint8_t> band;
  for (int y = from.top(); y <= from.bottom(); y += rows) {
    const int h = std::min(rows, from.bottom() + 1 - y);
    const uint8_t* data;
    if (from.left() == 0 && from.width() == image.width() && image.bytesPerLine() == bytesPerRow) {
      data = image.constScanLine(y);
    } else {
      band.resize(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(h));
      for (int row = 0; row < h; ++row)
        std::copy_n(image.constScanLine(y + row) + from.left() * 4, bytesPerRow,
                    band.data() + static_cast<std::size_t>(row) * bytesPerRow);
      data = band.data();
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(from.width()),
                  static_cast<uint16_t>(h), static_cast<int16_t>(to.x()),
                  static_cast<int16_t>(to.y() + y - from.top()), 0, static_cast<uint8_t>(depth_),
                  static_cast<uint32_t>(bytesPerRow * h), data);
  }
}

void XGlidingPicture::SetPicture(int state, const QImage& picture, const QRegion& painted) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window_ == 0 || state < 0 || state >= kStates) return;
  State& l = states_[state];
  const QImage image = picture.format() == QImage::Format_RGB32 ||
                               picture.format() == QImage::Format_ARGB32_Premultiplied
                           ? picture
                           : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (l.pixmap != 0 && (l.width != image.width() || l.height != image.height())) {
    xcb_free_pixmap(c, l.pixmap);
    l.pixmap = 0;
  }
  l.width = image.width();
  l.height = image.height();
  if (l.width <= 0 || l.height <= 0) return;
  if (l.pixmap == 0) {
    l.pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, static_cast<uint8_t>(depth_), l.pixmap, window_,
                      static_cast<uint16_t>(l.width), static_cast<uint16_t>(l.height));
  }
  PutImage(l.pixmap, plainGc_, image, image.rect(), QPoint());
  if (l.region == 0) {
    l.region = xcb_generate_id(c);
    xcb_xfixes_create_region(c, l.region, 0, nullptr);
  }
  SetRegion(l.region, painted);
  l.painted = painted;
  l.at = QPoint();
}

void XGlidingPicture::SetBaseShape(const QRegion& base) {
  if (window_ == 0 || (baseKnown_ && base == baseSent_)) return;
  SetRegion(base_, base);
  baseSent_ = base;
  baseKnown_ = true;
}

void XGlidingPicture::PaintBase(const QImage& picture, const QRegion& area) {
  if (XConnection() == nullptr || window_ == 0) return;
  for (const QRect& r : area) PutImage(window_, plainGc_, picture, r, r.topLeft());
  xcb_flush(XConnection());
}

void XGlidingPicture::Exposed(const QRect& rect) {
  // What Qt painted there first, the picture over it.
  if (BaseExposed) {
    const QRegion base = baseSent_.intersected(rect);
    if (!base.isEmpty()) BaseExposed(base);
  }
  Copy(rect);
  xcb_flush(XConnection());
}

void XGlidingPicture::SetTextArea(const QRegion& area) {
  if (window_ == 0 || (textAreaKnown_ && area == textAreaSent_)) return;
  SetRegion(textArea_, area);
  textAreaSent_ = area;
  textAreaKnown_ = true;
}

void XGlidingPicture::Show(int state, QPoint at) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window_ == 0 || state < 0 || state >= kStates) return;
  State& l = states_[state];
  if (l.pixmap == 0) return;
  if (at != l.at) {
    xcb_xfixes_translate_region(c, l.region, static_cast<int16_t>(at.x() - l.at.x()),
                                static_cast<int16_t>(at.y() - l.at.y()));
    l.at = at;
  }
  // Where the picture shows, and of that what nothing Qt paints lies over.
  xcb_xfixes_intersect_region(c, l.region, textArea_, visible_);
  xcb_xfixes_subtract_region(c, visible_, base_, copy_);
  // One shape request: a removal and an addition sent apart cost the server (and a window
  // manager copying the shape onto its frame) twice. The pixels that leave the shape are not
  // cleared: they leave it and show what lies behind. Drawing outside a window's shape is lost,
  // so the pixels are copied right after, in the same batch of requests, which the server takes
  // before it shows the window to anyone again: the pixels that join are painted as they join.
  xcb_xfixes_union_region(c, base_, visible_, shape_);
  xcb_xfixes_set_window_shape_region(c, window_, XCB_SHAPE_SK_BOUNDING, 0, 0, shape_);
  shown_ = state;
  boxes_[1] = boxes_[0];
  boxes_[0] = QRect(at, QSize(l.width, l.height));
  Copy(boxes_[0]);
  xcb_flush(c);
}

void XGlidingPicture::Repaint() {
  if (XConnection() == nullptr || window_ == 0) return;
  Copy(boxes_[0]);
  xcb_flush(XConnection());
}

void XGlidingPicture::Copy(const QRect& within) {
  if (shown_ < 0) return;
  const State& l = states_[shown_];
  const QRect r = within.intersected(QRect(l.at, QSize(l.width, l.height)));
  if (r.isEmpty()) return;
  xcb_connection_t* c = XConnection();
  xcb_xfixes_set_gc_clip_region(c, gc_, copy_, 0, 0);
  xcb_copy_area(c, l.pixmap, window_, gc_, static_cast<int16_t>(r.x() - l.at.x()),
                static_cast<int16_t>(r.y() - l.at.y()), static_cast<int16_t>(r.x()),
                static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                static_cast<uint16_t>(r.height()));
}

QRegion XGlidingPicture::Shown() const {
  if (shown_ < 0) return QRegion();
  const State& l = states_[shown_];
  return l.painted.translated(l.at).intersected(textAreaSent_);
}

void XGlidingPicture::Hide() {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window_ == 0) return;
  xcb_xfixes_set_window_shape_region(c, window_, XCB_SHAPE_SK_BOUNDING, 0, 0, base_);
  xcb_flush(c);
  boxes_[1] = boxes_[0] = QRect();
  shown_ = -1;
}
