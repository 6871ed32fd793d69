#include "seethroughwindow_p.h"

#include "x11compositor_p.h"
#include "x11connection_p.h"
#include "x11redirected_p.h"
#include "x11shape_p.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {
bool keepWithoutPlatform = false;

bool OnX() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}
// Every Wayland compositor blends windows with what lies behind them, and takes an input region.
bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The window's last child, over the whole of it and above every other: whatever a repaint
// touches, Qt paints this last, into the same picture, and only then sends the picture to the
// screen. The shape is read from the picture here, so that on X the new shape reaches the server
// before the new pixels do: pixels leave the shape before they are cleared, and join it just
// before they are painted.
class PaintTail : public QWidget {
 public:
  PaintTail(QWidget* window, std::function<void(QImage&)> painted)
      : QWidget(window), painted_(std::move(painted)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    show();
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Qt is painting the window's picture now: the store's device is that picture.
    QBackingStore* store = window()->backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device != nullptr && device->devType() == QInternal::Image)
      painted_(*static_cast<QImage*>(device));
  }

 private:
  std::function<void(QImage&)> painted_;
};
}  // namespace

void SeeThroughWindow::SetKeepWithoutPlatform(bool keep) {
  keepWithoutPlatform = keep;
}

SeeThroughWindow::SeeThroughWindow(QWidget* window, TColor key, SeeThroughWindowHost& host)
    : window_(window),
      host_(host),
      key_(key),
      platformShapes_((OnX() && XShapesAvailable()) || OnWayland()) {
  // The alpha path needs a window with an alpha channel, which is asked for before the native
  // window is made; the shape path is cheaper and cleaner without one.
  if (platformShapes_ && (OnWayland() || XCompositorRunning()))
    window_->setAttribute(Qt::WA_TranslucentBackground);
  if (platformShapes_) MarkSeeThroughWindow(window_);
}

SeeThroughWindow::~SeeThroughWindow() {
  if (path_ == TSeeThroughPath::Alpha) SetSeeThroughLook(false, key_);
}

void SeeThroughWindow::Start() {
  if (active_ || !(platformShapes_ || keepWithoutPlatform)) return;
  QWindow* w = window_->windowHandle();
  active_ = true;
  offer_.shapes = true;
  if (OnWayland()) {
    offer_.alphaWindow = true;
    offer_.compositor = true;
  } else if (OnX()) {
    offer_.alphaWindow = XWindowHasAlpha(w);
    offer_.compositor =
        WatchXCompositor(w, this, [this](bool running) { CompositorChanged(running); });
  }
  if (OnX()) tail_ = new PaintTail(window_, [this](QImage& picture) { Painted(picture); });
  Watch(window_);
  SetPath(ChooseSeeThroughPath(offer_));
}

void SeeThroughWindow::InvalidateAll() {
  if (!active_) return;
  QWindow* w = window_->windowHandle();
  if (w == nullptr) return;
  shape_.Invalidate(ToDevicePixels(QRegion(window_->rect()), w->devicePixelRatio()));
  ScheduleUpdate();
}

// ---------------------------------------------------------------------------------------------
// What changes the window's picture

void SeeThroughWindow::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) Watch(w);
  }
}

bool SeeThroughWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr) return false;
  switch (event->type()) {
    case QEvent::Paint:
      NoteRepaint(w, static_cast<QPaintEvent*>(event)->region(), true);
      break;
    case QEvent::ChildAdded: {
      auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
      if (child != nullptr && !child->isWindow()) Watch(child);
      if (w == window_ && tail_ != nullptr && child != tail_) tail_->raise();
      break;
    }
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      if (!w->isWindow()) NoteRepaint(w->parentWidget(), QRegion(w->geometry()), false);
      if (w == window_ && tail_ != nullptr) tail_->setGeometry(window_->rect());
      break;
    default:
      break;
  }
  return false;
}

void SeeThroughWindow::NoteRepaint(QWidget* widget, const QRegion& region, bool painted) {
  if (!active_ || widget == nullptr) return;
  QWindow* w = window_->windowHandle();
  if (w == nullptr) return;
  paintedOnce_ = paintedOnce_ || painted;
  const QPoint offset = widget == window_ ? QPoint() : widget->mapTo(window_, QPoint());
  const QRegion device = ToDevicePixels(region.translated(offset), w->devicePixelRatio());
  shape_.Invalidate(device);
  if (painted && tail_ != nullptr && path_ == TSeeThroughPath::Shape) {
    // Qt paints these pixels now, whatever was painted into them for a step before (only the
    // shape path's gliding text paints into Qt's picture).
    painting_ += device;
    if (!overpainted_.isEmpty()) overpainted_ -= device;
  }
  ScheduleUpdate();
}

// ---------------------------------------------------------------------------------------------
// The path

void SeeThroughWindow::SetPath(TSeeThroughPath path) {
  const bool leavesAlpha = path_ == TSeeThroughPath::Alpha && path != TSeeThroughPath::Alpha;
  if (leavesAlpha) LeaveAlphaPath();
  path_ = path;
  resend_ = true;
  // The compositing manager went: the window is drawn as it is, its holes black. The shape of
  // the picture as it stands is cut at once, that of the path's painting once it is drawn.
  if (leavesAlpha && path == TSeeThroughPath::Shape) {
    InvalidateAll();
    Update();
    resend_ = true;
  }
  // The fonts and colours of the path's painting: the controls draw again, and the whole window's
  // shape is read again once they have.
  SetSeeThroughLook(path == TSeeThroughPath::Alpha, key_);
  // Qt paints every pixel again in the new path's look, those painted into its picture for a step
  // of the old one too: they are no longer to be taken out (in the key colour, which the alpha
  // path does not paint).
  overpainted_ = QRegion();
  painting_ = QRegion();
  RepaintAll();
  InvalidateAll();
}

void SeeThroughWindow::RepaintAll() {
  // Every widget of the window, not the window alone: Qt repaints a widget that paints all its
  // pixels itself (the client area) only where that widget was marked, and the path's
  // background (opaque key colour, or transparent) must reach every pixel of the picture.
  window_->update();
  for (QWidget* w : window_->findChildren<QWidget*>())
    if (!w->isWindow()) w->update();
}

void SeeThroughWindow::CompositorChanged(bool running) {
  offer_.compositor = running;
  const TSeeThroughPath path = ChooseSeeThroughPath(offer_);
  if (path != path_) SetPath(path);
}

// ---------------------------------------------------------------------------------------------
// A step

void SeeThroughWindow::ScheduleUpdate() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Update(); }, Qt::QueuedConnection);
}

void SeeThroughWindow::Update() {
  scheduled_ = false;
  // Until Qt has painted the window once there is no picture to read.
  if (!active_ || !paintedOnce_ || !(shape_.Dirty() || resend_)) return;
  QBackingStore* store = window_->backingStore();
  if (store == nullptr) return;
  // The shape is read from the window's own picture, the pixels Qt painted and sent to the
  // screen, in device pixels: what shows is what is shaped, at every scale factor. Beginning a
  // paint makes the store's picture current (after a resize, say). It is a paint of the pixels
  // painted into the picture for a step, if any: Qt first waits, where it must, until the X
  // server has read them for the paint that showed them, and here they get Qt's own pixels back.
  store->beginPaint(ToLogicalPixels(overpainted_, window_->windowHandle()->devicePixelRatio()));
  QPaintDevice* device = store->paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* picture = static_cast<QImage*>(device);
    TakeOutOverpainted(*picture);
    Step(*picture);
  }
  store->endPaint();
}

void SeeThroughWindow::Painted(QImage& picture) {
  const QRegion painting = std::exchange(painting_, QRegion());
  if (!active_ || !paintedOnce_ || !(shape_.Dirty() || resend_)) return;
  // Pixels painted into the picture for an earlier step that Qt does not paint now: the server
  // may not yet have read them for the paint that showed them.
  if (!overpainted_.isEmpty()) {
    XWaitForServer(XConnection());
    TakeOutOverpainted(picture);
  }
  Step(picture, &picture, painting);
}

void SeeThroughWindow::TakeOutOverpainted(QImage& picture) {
  if (overpainted_.isEmpty() || picture.depth() != 32) {
    overpainted_ = QRegion();
    return;
  }
  const QRgb key = ColorToQColor(key_).rgb();
  for (const QRect& r : overpainted_.intersected(picture.rect()))
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + r.left(), r.width(), key);
  overpainted_ = QRegion();
}

void SeeThroughWindow::TakeOutOverpaintedLater() {
  // Soon after Qt showed the picture, so that it is its own again for whatever reads it next.
  if (takeOutQueued_ || overpainted_.isEmpty()) return;
  takeOutQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        takeOutQueued_ = false;
        if (overpainted_.isEmpty() || window_->windowHandle() == nullptr) return;
        QBackingStore* store = window_->backingStore();
        if (store == nullptr) return;
        store->beginPaint(
            ToLogicalPixels(overpainted_, window_->windowHandle()->devicePixelRatio()));
        QPaintDevice* device = store->paintDevice();
        if (device != nullptr && device->devType() == QInternal::Image)
          TakeOutOverpainted(*static_cast<QImage*>(device));
        store->endPaint();
      },
      Qt::QueuedConnection);
}

void SeeThroughWindow::Step(const QImage& picture, QImage* showing, const QRegion& painting) {
  SeeThroughStep step;
  step.before = shape_.Region();
  step.dirty = shape_.DirtyRegion().intersected(picture.rect());
  const bool changed = shape_.Update(picture, ColorToQColor(key_).rgb());
  if (!platformShapes_ || window_->windowHandle() == nullptr) return;
  step.after = shape_.Region();
  step.whole = resend_;
  if (showing != nullptr && showing->depth() == 32) {
    step.showing = showing;
    step.painting = painting.intersected(picture.rect());
    step.overpainted = &overpainted_;
  }
  // The gliding text sends the shape itself while it glides, after every repaint: Qt may
  // have painted over the text.
  if (path_ == TSeeThroughPath::Shape && host_.ShapeStep(step)) {
    resend_ = false;
    TakeOutOverpaintedLater();
    return;
  }
  if (!(changed || resend_)) return;
  resend_ = false;
  switch (path_) {
    case TSeeThroughPath::Shape:
      ApplyShapePath(step, picture);
      break;
    case TSeeThroughPath::Alpha:
      ApplyAlphaPath(step);
      break;
    case TSeeThroughPath::None:
      break;
  }
}

void SeeThroughWindow::UpdateNow() {
  if (scheduled_) Update();
}

void SeeThroughWindow::ReadPicture(const std::function<void(const QImage&)>& use) {
  QBackingStore* store = window_->backingStore();
  if (store == nullptr || !paintedOnce_ || window_->windowHandle() == nullptr) return;
  store->beginPaint(ToLogicalPixels(overpainted_, window_->windowHandle()->devicePixelRatio()));
  QPaintDevice* device = store->paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* picture = static_cast<QImage*>(device);
    TakeOutOverpainted(*picture);
    use(*picture);
  }
  store->endPaint();
}

void SeeThroughWindow::Resend() {
  resend_ = true;
  ScheduleUpdate();
}

void SeeThroughWindow::ApplyShapePath(const SeeThroughStep& step, const QImage& picture) {
  // A window with an alpha channel (made under a compositing manager that has since gone) is
  // copied onto the screen by the X server from a pixmap that drawing reaches only within the
  // window's shape: the pixels about to join the shape get their new picture there first.
  if (offer_.alphaWindow) {
    const QRegion joining = step.whole ? step.after : step.after.subtracted(step.before);
    WriteIntoXWindowPixmap(window_->windowHandle(), picture, joining);
  }
  SetXWindowShape(window_->windowHandle(), step.after);
}

void SeeThroughWindow::ApplyAlphaPath(const SeeThroughStep& step) {
  if (OnX())
    ApplyInputShapeOnX(step);
  else
    ApplyInputRegion(step);
}

QRegion SeeThroughWindow::InputRegion(const SeeThroughStep& step) const {
  QRegion input = step.after;
  const qreal ratio = window_->windowHandle()->devicePixelRatio();
  input += ToDevicePixels(host_.PointerAreas(), ratio)
               .intersected(ToDevicePixels(QRegion(window_->rect()), ratio));
  return input;
}

void SeeThroughWindow::ApplyInputShapeOnX(const SeeThroughStep& step) {
  // The window is drawn whole, its transparent pixels are the holes, and the input shape lets
  // the pointer through them. No bounding shape: KWin takes the frame away from a window that
  // has one, openbox copies it onto its frame on every step, and a pixel taken out of it at once
  // was seen to keep its old picture under xcompmgr. (When the compositing manager goes, the
  // holes show black until the shape path has cut them, a moment later.)
  QWindow* handle = window_->windowHandle();
  if (step.whole) {
    ResetXWindowShape(handle);
    sentInput_ = QRegion();
  }
  const QRegion input = InputRegion(step);
  if (!step.whole && input == sentInput_) return;
  sentInput_ = input;
  SetXWindowInputShape(handle, input);
}

void SeeThroughWindow::ApplyInputRegion(const SeeThroughStep& step) {
  // Wayland: the input region, in logical pixels. An empty region would mean no region at all
  // (input everywhere); one pixel keeps the pointer passing through.
  QWindow* handle = window_->windowHandle();
  QRegion input = ToLogicalPixels(InputRegion(step), handle->devicePixelRatio());
  // Where the compositor draws no title bar (GNOME), Qt draws its own round the window in the
  // same surface and hands the region on as it is, in the surface's coordinates: the region is
  // moved past Qt's frame, which takes the pointer as a whole.
  const QMargins frame = handle->frameMargins();
  if (!frame.isNull()) {
    const QRect inside(QPoint(frame.left(), frame.top()), window_->size());
    input = input.translated(inside.topLeft()) +
            QRegion(inside.marginsAdded(frame)).subtracted(QRegion(inside));
  }
  handle->setMask(input.isEmpty() ? QRegion(0, 0, 1, 1) : input);
}

void SeeThroughWindow::LeaveAlphaPath() {
  sentInput_ = QRegion();
  if (QWindow* handle = window_->windowHandle(); handle != nullptr && OnX())
    ResetXWindowInputShape(handle);
}
