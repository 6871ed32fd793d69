#include "form.h"

#include "accessible.h"
#include "formwindow_p.h"
#include "platform.h"
#include "screen.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
bool keepShapeWithoutPlatform = false;

bool OnX() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}
// Every Wayland compositor blends windows with what lies behind them, and takes an input region.
bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

void TForm::SetKeepShapeWithoutPlatform(bool keep) {
  keepShapeWithoutPlatform = keep;
}

// The form as its widgets see it.
class TFormHost final : public FormWindowHost {
 public:
  explicit TFormHost(TForm* form) : form_(form) {}
  void PaintBorder(QPainter& painter, const QRect& rect) override {
    painter.fillRect(rect, PaintColor(form_->Color()));
  }
  void PaintClient(QPainter& painter, const QRect& rect) override {
    form_->PaintClient(painter, rect);
  }
  void ClientMouseEvent(QEvent::Type type, TMouseButton button, QPoint pos) override {
    form_->ClientMouseEvent(type, button, pos);
  }
  void WindowResized() override { form_->WindowResized(); }
  void WindowConfigured(QSize size) override { form_->WindowConfigured(size); }
  void WindowExposed() override { form_->WindowShownWithFrame(); }
  void WindowClosed() override { form_->WindowClosed(); }
  void KeyEnter() override { form_->KeyEnter(); }
  void FocusChanged() override { form_->FocusChanged(); }
  void Repainted(QWidget* widget, const QRegion& region, bool painted) override {
    form_->NoteRepaint(widget, region, painted);
  }

 private:
  TForm* form_;
};

TForm::TForm(TComponent* AOwner)
    : TComponent(AOwner),
      host_(std::make_unique<TFormHost>(this)),
      window_(std::make_unique<FormWindow>(host_.get())) {
  client_ = new FormClient(host_.get(), window_.get());  // owned by the window
  RegisterAccessibleClient(client_, this);
  RegisterAccessibleWindow(window_.get());
  font_.OnChange = [] {};
}

TForm::~TForm() {
  // The fonts of other windows go back to hard edges and a painted key colour.
  if (path_ == TSeeThroughPath::Alpha) SetSeeThroughLook(false, transparentColorValue_);
  // Controls first: each windowed control owns a widget that lives inside the form's window.
  DestroyComponents();
  // Controls owned elsewhere but placed here stay behind without a parent (their widgets leave
  // the window before it goes).
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    controls_.pop_back();
    DetachControl(c);
  }
}

QWidget* TForm::Window() const {
  return window_.get();
}
QWidget* TForm::ClientWidget() const {
  return client_;
}

void TForm::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  window_->setWindowTitle(caption_);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  window_->update();
  client_->update();
}

void TForm::SetBorderWidth(int width) {
  borderWidth_ = std::max(0, width);
  ApplyGeometry();
}

void TForm::SetConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  minWidth_ = minWidth;
  minHeight_ = minHeight;
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  UpdateMinimumSize();
}

void TForm::SetScrollBarsVisible(bool horizontal, bool vertical) {
  horzScrollBar_ = horizontal;
  vertScrollBar_ = vertical;
}

// ---------------------------------------------------------------------------------------------
// Geometry

int TForm::FrameWidth() const {
  return frameLeft_ + frameRight_;
}
int TForm::FrameHeight() const {
  return frameTop_ + frameBottom_;
}
int TForm::ClientWidth() const {
  return std::max(0, width_ - FrameWidth() - 2 * borderWidth_);
}
int TForm::ClientHeight() const {
  return std::max(0, height_ - FrameHeight() - 2 * borderWidth_);
}

void TForm::CanResize(int& width, int& height) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, width, height, resize);
  if (!resize) {
    width = width_;
    height = height_;
  }
}

void TForm::Constrain(int& width, int& height) const {
  width = std::max(width, minWidth_);
  height = std::max(height, minHeight_);
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  if (maxHeight_ > 0) height = std::min(height, maxHeight_);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (handleAllocated_ && (width != width_ || height != height_)) {
    CanResize(width, height);
    Constrain(width, height);
  }
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyGeometry();
  if (resized && handleAllocated_ && OnResize) OnResize(this);
}

void TForm::ApplyGeometry() {
  applyingGeometry_ = true;
  const int w = std::max(1, width_ - FrameWidth());
  const int h = std::max(1, height_ - FrameHeight());
  if (window_->size() != QSize(w, h)) window_->resize(w, h);
  if (window_->pos() != QPoint(left_, top_)) window_->move(left_, top_);
  client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
  applyingGeometry_ = false;
  UpdateMinimumSize();
}

void TForm::WindowResized() {
  client_->setGeometry(borderWidth_, borderWidth_, std::max(0, window_->width() - 2 * borderWidth_),
                       std::max(0, window_->height() - 2 * borderWidth_));
  if (applyingGeometry_) return;
  // While the fit to a new frame is outstanding, a size from the window manager is not the
  // user's (WindowConfigured asks for the fit again).
  if (!fitSize_.isEmpty() && window_->size() != fitSize_ && !ManagerSized()) return;
  const QSize proposed(window_->width() + FrameWidth(), window_->height() + FrameHeight());
  if (proposed == QSize(width_, height_)) {
    sizeRequests_ = 0;
    client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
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
  SafeCall([&] { CanResize(width, height); });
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
  client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
  UpdateMinimumSize();
  SafeCall([&] {
    if (OnResize) OnResize(this);
  });
}

bool TForm::ManagerSized() const {
  QWindow* w = window_->windowHandle();
  return w != nullptr && (w->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TForm::WindowConfigured(QSize size) {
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
  window_->RequestClientSize(fitSize_);
}

void TForm::RequestSize() {
  // Only the size is asked for: the place stays the window manager's.
  window_->RequestClientSize(
      QSize(std::max(1, width_ - FrameWidth()), std::max(1, height_ - FrameHeight())),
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
      client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
    });
  }
  sizeCheck_->start(150);
}

void TForm::UpdateMinimumSize() {
  if (!handleAllocated_) return;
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
    applyingGeometry_ = true;
    window_->setMinimumSize(hint);
    applyingGeometry_ = false;
  }
}

bool TForm::ReadFrame() {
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

void TForm::WindowShownWithFrame() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr || !w->isExposed()) return;
  FrameChanged();
}

void TForm::FrameChanged() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr || !handleAllocated_ || !ReadFrame()) return;
  if (wmResized_ || (w->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    // Once the window manager has sized the window itself (a drag, maximize, restore), its size
    // and place are the window manager's, frame and all.
    width_ = window_->width() + FrameWidth();
    height_ = window_->height() + FrameHeight();
    const QPoint corner = w->framePosition();
    left_ = corner.x();
    top_ = corner.y();
    client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
    UpdateMinimumSize();
    return;
  }
  // Now that the frame is known, the outer size and the place hold for the frame too. The window
  // manager placed the window before its frame was known, and Qt's idea of where the window
  // stands and of its size can lag behind: both are asked for together, and the size is watched
  // until the window system reports it.
  fitSize_ = QSize(std::max(1, width_ - FrameWidth()), std::max(1, height_ - FrameHeight()));
  fitRequests_ = 0;
  client_->setGeometry(borderWidth_, borderWidth_, ClientWidth(), ClientHeight());
  window_->RequestFrameGeometry(QPoint(left_, top_), fitSize_,
                                QMargins(frameLeft_, frameTop_, frameRight_, frameBottom_));
  UpdateMinimumSize();
  if (shapeActive_) {
    shape_.Invalidate(ToDevicePixels(QRegion(window_->rect()), w->devicePixelRatio()));
    ScheduleShapeUpdate();
  }
}

// ---------------------------------------------------------------------------------------------
// Loading, showing, closing

void TForm::EndLoading() {
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
  TComponent::Loaded();
  // Tab order: the controls that are tab stops, by their position in it.
  std::vector<TControl*> tabbed;
  for (TControl* c : controls_)
    if (c->IsTabStop() && c->FocusWidget() != nullptr) tabbed.push_back(c);
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](TControl* a, TControl* b) { return a->TabPosition() < b->TabPosition(); });
  for (std::size_t i = 1; i < tabbed.size(); ++i)
    QWidget::setTabOrder(tabbed[i - 1]->FocusWidget(), tabbed[i]->FocusWidget());
  if (OnCreate) OnCreate(this);
  CreateHandle();
}

void TForm::CreateHandle() {
  if (handleAllocated_) return;
  window_->setWindowTitle(caption_);
  ApplyGeometry();
  // The alpha path needs a window with an alpha channel, which is asked for before the native
  // window is made. On X the window gets one whenever the server can shape it, compositing
  // manager or not: one that starts later then finds the window ready, and the path changes
  // without the window being made again (which would lose its place among the others, its focus
  // and whatever the window manager keeps about it).
  const bool platformShapes = transparentColor_ && ((OnX() && XShapesAvailable()) || OnWayland());
  if (platformShapes) window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->winId();
  handleAllocated_ = true;
  QWindow* w = window_->windowHandle();
  if (w != nullptr) w->installEventFilter(window_.get());
  if (platformShapes || (transparentColor_ && keepShapeWithoutPlatform)) {
    shapeActive_ = true;
    shapeApplied_ = platformShapes;
    offer_.shapes = true;
    if (OnWayland()) {
      offer_.alphaWindow = true;
      offer_.compositor = true;
    } else if (OnX()) {
      offer_.alphaWindow = XWindowHasAlpha(w);
      offer_.compositor =
          WatchXCompositor(w, window_.get(), [this](bool running) { CompositorChanged(running); });
    }
    new RepaintWatch(host_.get(), window_.get());  // owned by the window
    SetSeeThroughPath(ChooseSeeThroughPath(offer_));
  }
  UpdateMinimumSize();
}

void TForm::Show() {
  CreateHandle();
  if (!shownOnce_ && position_ == TPosition::poScreenCenter) {
    left_ = std::max(0, (Screen->Width() - width_) / 2);
    top_ = std::max(0, (Screen->Height() - height_) / 2);
  }
  ApplyGeometry();
  window_->show();
  if (!shownOnce_) {
    // The first tab stop gets the focus, as a dialog's first field does.
    TControl* first = nullptr;
    for (TControl* c : controls_) {
      if (c->IsTabStop() && c->Enabled() && c->FocusWidget() != nullptr &&
          (first == nullptr || c->TabPosition() < first->TabPosition()))
        first = c;
    }
    if (first != nullptr) first->FocusWidget()->setFocus(Qt::OtherFocusReason);
  }
  shownOnce_ = true;
}

void TForm::Close() {
  window_->close();
}
bool TForm::Visible() const {
  return window_->isVisible();
}

void TForm::WindowClosed() {
  if (ClosedHook) ClosedHook();
}

// ---------------------------------------------------------------------------------------------
// Controls, focus and the keyboard

void TForm::InsertControl(TControl* control) {
  controls_.push_back(control);
}

void TForm::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (mouseCapture_ == control) mouseCapture_ = nullptr;
  if (defaultControl_ == control) defaultControl_ = nullptr;
  // Called from the control's destructor too: nothing virtual may be asked of it here.
  InvalidateClientRect(control->BoundsRect());
}

void TForm::SetDefaultControl(TControl* control, bool isDefault) {
  if (isDefault) {
    defaultControl_ = control;
  } else if (defaultControl_ == control) {
    defaultControl_ = nullptr;
  }
  FocusChanged();
}

bool TForm::IsActiveWindow() const {
  return window_->isActiveWindow();
}

TControl* TForm::EnterTarget() const {
  for (TControl* c : controls_) {
    QWidget* w = c->FocusWidget();
    if (w == nullptr || !c->TakesEnter()) continue;
    const QWidget* f = window_->focusWidget();
    if (f != nullptr && (f == w || w->isAncestorOf(f))) return c;
  }
  return defaultControl_;
}

void TForm::FocusChanged() {
  for (TControl* c : controls_) c->WindowFocusChanged();
}

void TForm::KeyEnter() {
  // Enter that no focused control took: the default button clicks.
  TControl* button = defaultControl_;
  if (button != nullptr && button->Enabled()) SafeCall([button] { button->Click(); });
}

TControl* TForm::ControlAtPos(QPoint p) const {
  if (!QRect(0, 0, ClientWidth(), ClientHeight()).contains(p)) return nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->IsWindowed() && (*it)->Showing() && (*it)->BoundsRect().contains(p)) return *it;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (!(*it)->IsWindowed() && (*it)->BoundsRect().contains(p)) return *it;
  }
  return nullptr;
}

QRegion TForm::UnderWindowedControls(const QRect& rect) const {
  QRegion covered;
  for (TControl* c : controls_) {
    if (!c->IsWindowed()) continue;
    const QRect bounds = c->BoundsRect();
    if (bounds.intersects(rect) && c->Showing()) covered += bounds;
  }
  return covered;
}

void TForm::InvalidateClientRect(const QRect& rect) {
  // A hidden window repaints nothing (and a gliding text's steps cost no allocation there).
  if (rect.isEmpty() || !client_->isVisible()) return;
  // Windowed controls lie above every graphic control and hide what is beneath them: a change
  // there does not show, and repainting it would repaint the windowed controls too (a text
  // gliding beneath the settings would repaint its fields on every step).
  const QRegion covered = UnderWindowedControls(rect);
  if (covered.isEmpty()) {
    client_->update(rect);
    return;
  }
  const QRegion area = QRegion(rect).subtracted(covered);
  if (!area.isEmpty()) client_->update(area);
}

void TForm::ControlBoundsChanged(TControl*, const QRect&) {
  if (ControlsMovedHook) ControlsMovedHook();
}

// ---------------------------------------------------------------------------------------------
// Painting and the mouse

void TForm::PaintClient(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, PaintColor(color_));
  // Beneath a windowed control only the form's colour: whatever a windowed control leaves
  // unpainted (a rounded corner) shows the same wherever the graphic controls are.
  const QRegion visible = QRegion(rect).subtracted(UnderWindowedControls(rect));
  for (TControl* c : controls_) {
    if (c->IsWindowed()) continue;
    const QRect bounds = c->BoundsRect();
    const QRegion area = visible.intersected(bounds);
    if (area.isEmpty()) continue;
    painter.save();
    painter.translate(bounds.topLeft());
    painter.setClipRegion(area.translated(-bounds.topLeft()));
    static_cast<TGraphicControl*>(c)->Paint(painter);
    painter.restore();
  }
}

void TForm::ClientMouseEvent(int type, TMouseButton button, QPoint pos) {
  SafeCall([&] {
    if (type == QEvent::MouseButtonPress) {
      TControl* c = ControlAtPos(pos);
      mouseCapture_ = c != nullptr && !c->IsWindowed() ? c : nullptr;
      if (mouseCapture_ != nullptr && mouseCapture_->Enabled())
        mouseCapture_->MouseDown(button, pos - mouseCapture_->BoundsRect().topLeft());
    } else if (type == QEvent::MouseMove) {
      if (mouseCapture_ != nullptr)
        mouseCapture_->MouseMove(pos - mouseCapture_->BoundsRect().topLeft());
    } else if (type == QEvent::MouseButtonRelease) {
      TControl* g = mouseCapture_;
      mouseCapture_ = nullptr;
      if (g != nullptr && g->Enabled()) g->MouseUp(button, pos - g->BoundsRect().topLeft());
    }
  });
}

// ---------------------------------------------------------------------------------------------
// The see-through colour key

void TForm::SetSeeThroughPath(TSeeThroughPath path) {
  path_ = path;
  // The alpha path may have left the window system a shape with a last step's pixels in it.
  sentShape_ = QRegion();
  if (shapeSettle_ != nullptr) shapeSettle_->stop();
  shapeResend_ = true;
  // The fonts and colours of the path's look: the controls draw again, and the whole window's
  // shape is read again once they have.
  SetSeeThroughLook(path == TSeeThroughPath::Alpha, transparentColorValue_);
  window_->update();
  if (QWindow* w = window_->windowHandle())
    shape_.Invalidate(ToDevicePixels(QRegion(window_->rect()), w->devicePixelRatio()));
  ScheduleShapeUpdate();
}

void TForm::CompositorChanged(bool running) {
  offer_.compositor = running;
  const TSeeThroughPath path = ChooseSeeThroughPath(offer_);
  if (path != path_) SetSeeThroughPath(path);
}

void TForm::NoteRepaint(QWidget* widget, const QRegion& region, bool painted) {
  if (!shapeActive_ || widget == nullptr) return;
  QWindow* w = window_->windowHandle();
  if (w == nullptr) return;
  paintedOnce_ = paintedOnce_ || painted;
  const QPoint offset = widget == window_.get() ? QPoint() : widget->mapTo(window_.get(), QPoint());
  shape_.Invalidate(ToDevicePixels(region.translated(offset), w->devicePixelRatio()));
  ScheduleShapeUpdate();
}

void TForm::ScheduleShapeUpdate() {
  if (shapeScheduled_) return;
  shapeScheduled_ = true;
  QMetaObject::invokeMethod(
      window_.get(), [this] { UpdateShape(); }, Qt::QueuedConnection);
}

void TForm::UpdateShape() {
  shapeScheduled_ = false;
  // Until Qt has painted the window once there is no picture to read.
  if (!shapeActive_ || !paintedOnce_ || !shape_.Dirty()) return;
  QBackingStore* store = window_->backingStore();
  if (store == nullptr) return;
  const QRgb key = ColorToQColor(transparentColorValue_).rgb();
  // The shape is read from the window's own picture, the pixels Qt painted and sent to the
  // screen, in device pixels: what shows is what is shaped, at every scale factor. Beginning a
  // paint of nothing makes the store's picture current (after a resize, say) and changes no pixel.
  store->beginPaint(QRegion());
  bool changed = false;
  QPaintDevice* device = store->paintDevice();
  if (device != nullptr && device->devType() == QInternal::Image)
    changed = shape_.Update(*static_cast<const QImage*>(device), key);
  store->endPaint();
  if ((changed || shapeResend_) && shapeApplied_) ApplyShape();
}

void TForm::ApplyShape() {
  QWindow* handle = window_->windowHandle();
  if (handle == nullptr) return;
  shapeResend_ = false;
  const QRegion& region = shape_.Region();
  if (OnX()) {
    // The bounding shape in both paths: in the alpha path it holds every pixel with some alpha,
    // so the compositing manager blends all of them, the pointer passes through the rest, and a
    // compositing manager that goes leaves no black background behind before the path changes.
    if (path_ != TSeeThroughPath::Alpha) {
      SetXWindowShape(handle, region);
      return;
    }
    // Pixels that leave the alpha path's shape are transparent already, and leave the shape a
    // moment later: xcompmgr now and then goes on showing what such a pixel showed before when
    // it is cleared and taken out of the shape at once. A gliding text thus keeps its last
    // step's place in the shape until it rests.
    SetXWindowShape(handle, region.united(sentShape_));
    sentShape_ = region;
    if (shapeSettle_ == nullptr) {
      shapeSettle_ = new QTimer(window_.get());
      shapeSettle_->setSingleShot(true);
      QObject::connect(shapeSettle_, &QTimer::timeout, window_.get(), [this] {
        QWindow* w = window_->windowHandle();
        if (path_ == TSeeThroughPath::Alpha && w != nullptr) SetXWindowShape(w, sentShape_);
      });
    }
    shapeSettle_->start(100);
    return;
  }
  // Wayland: the input region, in logical pixels. An empty region would mean no region at all
  // (input everywhere); one pixel keeps the pointer passing through.
  const QRegion input = ToLogicalPixels(region, handle->devicePixelRatio());
  handle->setMask(input.isEmpty() ? QRegion(0, 0, 1, 1) : input);
}
