#include "seethroughwindow_p.h"

#include "x11_p.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
bool keepWithoutPlatform = false;

bool OnX() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}
// Every Wayland compositor blends windows with what lies behind them, and takes an input region.
bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

void SeeThroughWindow::SetKeepWithoutPlatform(bool keep) {
  keepWithoutPlatform = keep;
}

SeeThroughWindow::SeeThroughWindow(QWidget* window, TColor key)
    : window_(window), key_(key), platformShapes_((OnX() && XShapesAvailable()) || OnWayland()) {
  // The alpha path needs a window with an alpha channel, which is asked for before the native
  // window is made.
  if (platformShapes_) window_->setAttribute(Qt::WA_TranslucentBackground);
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
      break;
    }
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      if (!w->isWindow()) NoteRepaint(w->parentWidget(), QRegion(w->geometry()), false);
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
  shape_.Invalidate(ToDevicePixels(region.translated(offset), w->devicePixelRatio()));
  ScheduleUpdate();
}

// ---------------------------------------------------------------------------------------------
// The path

void SeeThroughWindow::SetPath(TSeeThroughPath path) {
  path_ = path;
  // The alpha path may have left the window system a shape with a last step's pixels in it.
  sentShape_ = QRegion();
  if (settle_ != nullptr) settle_->stop();
  resend_ = true;
  // The fonts and colours of the path's look: the controls draw again, and the whole window's
  // shape is read again once they have.
  SetSeeThroughLook(path == TSeeThroughPath::Alpha, key_);
  window_->update();
  InvalidateAll();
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
  if (!active_ || !paintedOnce_ || !shape_.Dirty()) return;
  QBackingStore* store = window_->backingStore();
  if (store == nullptr) return;
  const QRgb key = ColorToQColor(key_).rgb();
  // The shape is read from the window's own picture, the pixels Qt painted and sent to the
  // screen, in device pixels: what shows is what is shaped, at every scale factor. Beginning a
  // paint of nothing makes the store's picture current (after a resize, say) and changes no pixel.
  store->beginPaint(QRegion());
  SeeThroughStep step;
  step.before = shape_.Region();
  bool changed = false;
  QPaintDevice* device = store->paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image) {
    const auto& picture = *static_cast<const QImage*>(device);
    step.dirty = shape_.DirtyRegion().intersected(picture.rect());
    changed = shape_.Update(picture, key);
  }
  store->endPaint();
  if (!(changed || resend_) || !platformShapes_) return;
  if (window_->windowHandle() == nullptr) return;
  step.after = shape_.Region();
  step.whole = resend_;
  resend_ = false;
  switch (path_) {
    case TSeeThroughPath::Shape:
      ApplyShapePath(step);
      break;
    case TSeeThroughPath::Alpha:
      ApplyAlphaPath(step);
      break;
    case TSeeThroughPath::None:
      break;
  }
}

void SeeThroughWindow::ApplyShapePath(const SeeThroughStep& step) {
  SetXWindowShape(window_->windowHandle(), step.after);
}

void SeeThroughWindow::ApplyAlphaPath(const SeeThroughStep& step) {
  if (OnX())
    ApplyAlphaShapeOnX(step);
  else
    ApplyInputRegion(step);
}

void SeeThroughWindow::ApplyAlphaShapeOnX(const SeeThroughStep& step) {
  // The bounding shape in the alpha path too: it holds every pixel with some alpha, so the
  // compositing manager blends all of them, the pointer passes through the rest, and a
  // compositing manager that goes leaves no black background behind before the path changes.
  //
  // Pixels that leave the shape are transparent already, and leave the shape a moment later:
  // xcompmgr now and then goes on showing what such a pixel showed before when it is cleared and
  // taken out of the shape at once. A gliding text thus keeps its last step's place in the shape
  // until it rests.
  SetXWindowShape(window_->windowHandle(), step.after.united(sentShape_));
  sentShape_ = step.after;
  if (settle_ == nullptr) {
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    QObject::connect(settle_, &QTimer::timeout, this, [this] {
      QWindow* w = window_->windowHandle();
      if (path_ == TSeeThroughPath::Alpha && w != nullptr) SetXWindowShape(w, sentShape_);
    });
  }
  settle_->start(100);
}

void SeeThroughWindow::ApplyInputRegion(const SeeThroughStep& step) {
  // Wayland: the input region, in logical pixels. An empty region would mean no region at all
  // (input everywhere); one pixel keeps the pointer passing through.
  QWindow* handle = window_->windowHandle();
  const QRegion input = ToLogicalPixels(step.after, handle->devicePixelRatio());
  handle->setMask(input.isEmpty() ? QRegion(0, 0, 1, 1) : input);
}
