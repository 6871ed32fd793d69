#include "form.h"

#include "accessible.h"
#include "formgeometry_p.h"
#include "formglide_p.h"
#include "formwindow_p.h"
#include "screen.h"
#include "seethroughwindow_p.h"
#include "x11properties_p.h"
#include "x11visibility_p.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

void TForm::SetKeepShapeWithoutPlatform(bool keep) {
  SeeThroughWindow::SetKeepWithoutPlatform(keep);
}

TForm::TForm(TComponent* AOwner)
    : TComponent(AOwner),
      window_(std::make_unique<FormWindow>(static_cast<FormWindowHost*>(this))) {
  client_ = new FormClient(this, window_.get());  // owned by the window
  geometry_ =
      std::make_unique<FormGeometry>(window_.get(), client_, static_cast<FormGeometryHost&>(*this));
  RegisterAccessibleClient(client_, this);
  RegisterAccessibleWindow(window_.get());
  font_.OnChange = [] {};
}

TForm::~TForm() {
  // The fonts of other windows go back to hard edges and a painted key colour.
  glide_.reset();
  seeThrough_.reset();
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
  if (handleAllocated_) SetXWindowName(window_->windowHandle(), caption_);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  window_->update();
  client_->update();
}

void TForm::SetBorderWidth(int width) {
  geometry_->SetBorderWidth(width);
}
int TForm::BorderWidth() const {
  return geometry_->BorderWidth();
}

void TForm::SetTransparentColorValue(TColor color) {
  transparentColorValue_ = color;
  if (seeThrough_) seeThrough_->SetKey(color);
}

void TForm::SetConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  geometry_->SetConstraints(minWidth, minHeight, maxWidth, maxHeight);
}
int TForm::MinWidth() const {
  return geometry_->MinWidth();
}
int TForm::MinHeight() const {
  return geometry_->MinHeight();
}

void TForm::SetScrollBarsVisible(bool horizontal, bool vertical) {
  horzScrollBar_ = horizontal;
  vertScrollBar_ = vertical;
}

// ---------------------------------------------------------------------------------------------
// Geometry: the form's rule here, its upkeep in FormGeometry

int TForm::Left() const {
  return geometry_->Left();
}
int TForm::Top() const {
  return geometry_->Top();
}
int TForm::Width() const {
  return geometry_->Width();
}
int TForm::Height() const {
  return geometry_->Height();
}
int TForm::ClientWidth() const {
  return geometry_->ClientWidth();
}
int TForm::ClientHeight() const {
  return geometry_->ClientHeight();
}

void TForm::SetBounds(int left, int top, int width, int height) {
  geometry_->SetBounds(left, top, width, height);
}

void TForm::CanResize(int& width, int& height) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, width, height, resize);
  if (!resize) {
    width = Width();
    height = Height();
  }
}

void TForm::GeometryResized() {
  if (OnResize) OnResize(this);
}

void TForm::WindowResized() {
  geometry_->WindowResized();
}
void TForm::WindowConfigured(QSize size) {
  geometry_->WindowConfigured(size);
}

// A frame fitted anew changes the whole window's picture, and so its see-through shape.
void TForm::WindowExposed() {
  // On Wayland the expose comes before Qt's first picture: a size asked for now would be
  // committed without a buffer, which mutter calls an invalid window geometry. The frame is
  // fitted once the first picture is out.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
          if (geometry_->WindowExposed() && seeThrough_) seeThrough_->InvalidateAll();
        },
        Qt::QueuedConnection);
    return;
  }
  if (geometry_->WindowExposed() && seeThrough_) seeThrough_->InvalidateAll();
}
void TForm::FrameChanged() {
  if (geometry_->FrameChanged() && seeThrough_) seeThrough_->InvalidateAll();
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
  geometry_->Apply();
  // Made before the native window, which it may ask for an alpha channel.
  if (transparentColor_) {
    seeThrough_ = std::make_unique<SeeThroughWindow>(window_.get(), transparentColorValue_,
                                                     static_cast<SeeThroughWindowHost&>(*this));
  }
  window_->winId();
  handleAllocated_ = true;
  QWindow* w = window_->windowHandle();
  if (w != nullptr) w->installEventFilter(window_.get());
  SetXWindowName(w, caption_);
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    WatchXWindowSeen(w, window_.get(), [this](bool seen) { SeenChanged(seen); });
  if (seeThrough_) {
    seeThrough_->Start();
    if (seeThrough_->Active() && QGuiApplication::platformName() == QLatin1String("xcb")) {
      glide_ = std::make_unique<FormGlide>(*this, static_cast<FormGlideHost&>(*this), window_.get(),
                                           client_, *seeThrough_);
    }
  }
  geometry_->NativeWindowCreated();
}

bool TForm::ShapeStep(const SeeThroughStep& step) {
  return glide_ && glide_->ShapeStep(step);
}

void TForm::Show() {
  CreateHandle();
  if (!shownOnce_ && position_ == TPosition::poScreenCenter) {
    geometry_->SetPlace(QPoint(std::max(0, (Screen->Width() - Width()) / 2),
                               std::max(0, (Screen->Height() - Height()) / 2)));
  }
  geometry_->Apply();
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
  if (glide_) glide_->Removed(control);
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
  // Nor one nobody sees (minimised, or covered by other windows): a text gliding there would be
  // painted, read back and shaped on every tick for nobody.
  if (!seen_) {
    repaintHeld_ = true;
    return;
  }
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

void TForm::SeenChanged(bool seen) {
  if (seen == seen_) return;
  seen_ = seen;
  if (!seen) return;
  // Every control where it is now, whatever moved or changed meanwhile.
  if (std::exchange(repaintHeld_, false)) client_->update();
  if (glide_) glide_->Seen();
}

void TForm::ControlBoundsChanged(TControl*, const QRect&) {
  if (ControlsMovedHook) ControlsMovedHook();
}

void TForm::GraphicControlMoved(TControl* control, const QRect& oldBounds) {
  if (glide_ && glide_->Moved(control, oldBounds)) return;
  TControlParent::GraphicControlMoved(control, oldBounds);
}

void TForm::GraphicControlChanged(TControl* control) {
  if (glide_ && glide_->Changed(control)) return;
  TControlParent::GraphicControlChanged(control);
}

// ---------------------------------------------------------------------------------------------
// Painting and the mouse

void TForm::PaintBorder(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, PaintColor(color_));
}

void TForm::PaintClient(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, PaintColor(color_));
  // Beneath a windowed control only the form's colour: whatever a windowed control leaves
  // unpainted (a rounded corner) shows the same wherever the graphic controls are.
  const QRegion visible = QRegion(rect).subtracted(UnderWindowedControls(rect));
  for (TControl* c : controls_) {
    if (c->IsWindowed() || (glide_ && glide_->Glides(c))) continue;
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

void TForm::ClientMouseEvent(QEvent::Type type, TMouseButton button, QPoint pos) {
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
// The see-through colour key, kept by SeeThroughWindow

QRegion TForm::PointerAreas() const {
  // Each control says where it takes the pointer; what lies outside the client area is clipped.
  QRegion areas;
  for (TControl* c : controls_) {
    const QRect area = c->PointerArea();
    if (!area.isEmpty()) areas += area.translated(c->BoundsRect().topLeft());
  }
  return areas.intersected(QRect(0, 0, ClientWidth(), ClientHeight())).translated(client_->pos());
}

QRegion TForm::ColorKeyMask() const {
  if (!seeThrough_) return QRegion();
  return glide_ ? seeThrough_->Shape().united(glide_->Shown()) : seeThrough_->Shape();
}
bool TForm::ColorKeyActive() const {
  return seeThrough_ && seeThrough_->Active();
}
TSeeThroughPath TForm::SeeThroughPath() const {
  return seeThrough_ ? seeThrough_->Path() : TSeeThroughPath::None;
}
