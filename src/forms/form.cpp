#include "form.h"

#include "accessible.h"
#include "application.h"
#include "buttons.h"
#include "formwidgets.h"
#include "label.h"
#include "screen.h"
#include "spinedit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

// Rows with the same runs as the row above extend its band, so large solid areas stay a handful of
// rectangles.
QRegion NonKeyRegion(const QImage& image, QRgb key) {
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> runs, previous;
  std::size_t previousStart = 0;
  key &= 0xFFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    runs.clear();
    int x = 0;
    const int w = image.width();
    while (x < w) {
      while (x < w && (line[x] & 0xFFFFFFu) == key) ++x;
      if (x >= w) break;
      const int start = x;
      while (x < w && (line[x] & 0xFFFFFFu) != key) ++x;
      runs.emplace_back(start, x - start);
    }
    if (!runs.empty() && runs == previous && y > 0) {
      for (std::size_t i = previousStart; i < rects.size(); ++i) rects[i].setHeight(rects[i].height() + 1);
      continue;
    }
    previousStart = rects.size();
    for (const auto& r : runs) rects.emplace_back(r.first, y, r.second, 1);
    previous = runs;
  }
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

namespace {

bool IsXcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Widgets

FormWindow::FormWindow(TForm* form) : form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_QuitOnClose, false);
}

void FormWindow::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) Watch(w);
  }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      if (auto* w = qobject_cast<QWidget*>(watched))
        form_->NoteRepaint(w, static_cast<QPaintEvent*>(event)->region());
      break;
    case QEvent::ChildAdded: {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow()) Watch(w);
      break;
    }
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w != this && !w->isWindow())
        form_->NoteRepaint(w->parentWidget(), QRegion(w->geometry()));
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // The button Enter would click follows the focus, and wears the frame.
      form_->FocusChanged();
      break;
    case QEvent::Expose:
      if (watched == windowHandle()) form_->WindowShownWithFrame();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == 0) {
        bool handled = false;
        form_->KeyEnter(watched, handled);
        if (handled) return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

bool FormWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
    form_->FocusChanged();
  return QWidget::event(event);
}

void FormWindow::paintEvent(QPaintEvent* event) {
  // The inner border, in the form's colour; the client area paints itself.
  QPainter p(this);
  p.fillRect(event->rect(), ColorToQColor(form_->Color()));
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  form_->WindowResized();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (Application != nullptr && Application->MainForm() == form_) Application->Terminate();
}

FormClient::FormClient(TForm* form, QWidget* parent) : QWidget(parent), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FormClient::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  form_->PaintClient(p, event->rect());
}

namespace {
TMouseButton ToButton(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}
}  // namespace

void FormClient::mousePressEvent(QMouseEvent* e) {
  form_->ClientMouseEvent(QEvent::MouseButtonPress, ToButton(e->button()), e->position().toPoint());
}
void FormClient::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click is a second press: a toggle flips twice and clicks twice.
  form_->ClientMouseEvent(QEvent::MouseButtonPress, ToButton(e->button()), e->position().toPoint());
}
void FormClient::mouseMoveEvent(QMouseEvent* e) {
  form_->ClientMouseEvent(QEvent::MouseMove, TMouseButton::mbLeft, e->position().toPoint());
}
void FormClient::mouseReleaseEvent(QMouseEvent* e) {
  form_->ClientMouseEvent(QEvent::MouseButtonRelease, ToButton(e->button()), e->position().toPoint());
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner)
    : TComponent(AOwner), window_(std::make_unique<FormWindow>(this)) {
  client_ = new FormClient(this, window_.get());  // owned by the window
  InstallFormAccessibility();
  font_.OnChange = [] {};
}

TForm::~TForm() {
  // Controls first: each windowed control owns a widget that lives inside the form's window.
  DestroyComponents();
  if (Application != nullptr) Application->FormDestroyed(this);
}

QWidget* TForm::Window() const { return window_.get(); }
QWidget* TForm::ClientWidget() const { return client_; }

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

int TForm::FrameWidth() const { return frameLeft_ + frameRight_; }
int TForm::FrameHeight() const { return frameTop_ + frameBottom_; }
int TForm::ClientWidth() const { return std::max(0, width_ - FrameWidth() - 2 * borderWidth_); }
int TForm::ClientHeight() const { return std::max(0, height_ - FrameHeight() - 2 * borderWidth_); }

void TForm::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  if (handleAllocated_ && (width != width_ || height != height_)) {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, width, height, resize);
    if (!resize) {
      width = width_;
      height = height_;
    }
    width = std::max(width, minWidth_);
    height = std::max(height, minHeight_);
    if (maxWidth_ > 0) width = std::min(width, maxWidth_);
    if (maxHeight_ > 0) height = std::min(height, maxHeight_);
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
  int width = window_->width() + FrameWidth();
  int height = window_->height() + FrameHeight();
  if (width == width_ && height == height_) return;
  // The window manager resized the window by itself: the same rules apply after the fact, with
  // Height and ClientHeight still giving the old size while the handler runs.
  Application->SafeCall([&] {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, width, height, resize);
    if (!resize) {
      width = width_;
      height = height_;
    }
  });
  width = std::max(width, minWidth_);
  height = std::max(height, minHeight_);
  if (maxWidth_ > 0) width = std::min(width, maxWidth_);
  if (maxHeight_ > 0) height = std::min(height, maxHeight_);
  width_ = width;
  height_ = height;
  const QPoint framePos = window_->pos();
  left_ = framePos.x();
  top_ = framePos.y();
  ApplyGeometry();
  Application->SafeCall([&] {
    if (OnResize) OnResize(this);
  });
}

void TForm::UpdateMinimumSize() {
  if (!handleAllocated_) return;
  // The window manager resizes the window by itself, so the can-resize rule is turned into the
  // window's minimum-size hint: the smallest size the rule and the constraints leave standing.
  int minW = 0, minH = 0;
  bool resize = true;
  if (OnCanResize) Application->SafeCall([&] { OnCanResize(this, minW, minH, resize); });
  minW = std::max(minW, minWidth_);
  minH = std::max(minH, minHeight_);
  // Never above the present size: the hint must not grow the window on its own.
  minW = std::min(minW, width_);
  minH = std::min(minH, height_);
  const QSize hint(std::max(1, minW - FrameWidth()), std::max(1, minH - FrameHeight()));
  // Only a window manager reads the hint; the offscreen platform has none to pass it to.
  if (window_->minimumSize() != hint && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    applyingGeometry_ = true;
    window_->setMinimumSize(hint);
    applyingGeometry_ = false;
  }
}

void TForm::EndLoading() {
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
  TComponent::Loaded();
  // Tab order: the windowed controls that are tab stops, by their TabOrder.
  std::vector<TWinControl*> tabbed;
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->TabStop()) tabbed.push_back(w);
  }
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (std::size_t i = 1; i < tabbed.size(); ++i)
    QWidget::setTabOrder(tabbed[i - 1]->Widget(), tabbed[i]->Widget());
  if (OnCreate) OnCreate(this);
  CreateHandle();
}

void TForm::CreateHandle() {
  if (handleAllocated_) return;
  window_->setWindowTitle(caption_);
  ApplyGeometry();
  window_->winId();
  handleAllocated_ = true;
  if (QWindow* w = window_->windowHandle()) w->installEventFilter(window_.get());
  if (transparentColor_ && IsXcb()) {
    maskActive_ = true;
    window_->Watch(window_.get());
    maskDirty_ = QRegion(window_->rect());
    ScheduleMaskUpdate();
  } else {
    window_->Watch(window_.get());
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
    TWinControl* first = nullptr;
    for (TControl* c : controls_) {
      auto* w = dynamic_cast<TWinControl*>(c);
      if (w != nullptr && w->TabStop() && w->Enabled() &&
          (first == nullptr || w->TabOrder() < first->TabOrder()))
        first = w;
    }
    if (first != nullptr) first->SetFocus();
  }
  shownOnce_ = true;
}

void TForm::WindowShownWithFrame() {
  QWindow* w = window_->windowHandle();
  if (w == nullptr || !w->isExposed()) return;
  const QMargins m = w->frameMargins();
  if (m.left() == frameLeft_ && m.top() == frameTop_ && m.right() == frameRight_ &&
      m.bottom() == frameBottom_)
    return;
  // Now that the frame is known, the outer size and the centred place hold for the frame too.
  frameLeft_ = m.left();
  frameTop_ = m.top();
  frameRight_ = m.right();
  frameBottom_ = m.bottom();
  ApplyGeometry();
  // The window manager placed the window before its frame was known, and Qt's idea of where the
  // window stands can lag behind that placement: put the frame's corner where it belongs.
  w->setFramePosition(QPoint(left_, top_));
  if (maskActive_) {
    maskDirty_ = QRegion(window_->rect());
    ScheduleMaskUpdate();
  }
}

void TForm::Close() { window_->close(); }
bool TForm::Visible() const { return window_->isVisible(); }

void TForm::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* w = dynamic_cast<TWinControl*>(control); w != nullptr && w->Widget() != nullptr) {
    w->Widget()->setParent(client_);
    w->Widget()->setGeometry(w->BoundsRect());
    w->Widget()->show();
  } else {
    InvalidateClientRect(control->BoundsRect());
  }
}

void TForm::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (mouseCapture_ == control) mouseCapture_ = nullptr;
  if (defaultButton_ == control) defaultButton_ = nullptr;
  // Called from the control's destructor too: nothing virtual may be asked of it here.
  InvalidateClientRect(control->BoundsRect());
}

void TForm::SetDefaultButton(TBitBtn* button, bool isDefault) {
  if (isDefault) {
    defaultButton_ = button;
  } else if (defaultButton_ == button) {
    defaultButton_ = nullptr;
  }
  FocusChanged();
}

TBitBtn* TForm::EnterTarget() const {
  for (TControl* c : controls_) {
    if (auto* b = dynamic_cast<TBitBtn*>(c); b != nullptr && b->Focused()) return b;
  }
  return defaultButton_;
}

void TForm::FocusChanged() {
  for (TControl* c : controls_) {
    if (auto* b = dynamic_cast<TBitBtn*>(c)) b->Widget()->update();
  }
}

void TForm::KeyEnter(QObject* target, bool& handled) {
  // Enter clicks the focused button, else the default button; the spin box only beeps.
  TWinControl* focused = nullptr;
  for (TControl* c : controls_) {
    auto* w = dynamic_cast<TWinControl*>(c);
    auto* tw = qobject_cast<QWidget*>(target);
    if (w != nullptr && tw != nullptr && (w->Widget() == tw || w->Widget()->isAncestorOf(tw))) {
      focused = w;
      break;
    }
  }
  if (dynamic_cast<TSpinEdit*>(focused) != nullptr) {
    QApplication::beep();
    handled = true;
    return;
  }
  TBitBtn* button = dynamic_cast<TBitBtn*>(focused);
  if (button == nullptr) button = defaultButton_;
  if (button == nullptr) return;
  handled = true;
  if (button->Enabled()) Application->SafeCall([button] { button->Click(); });
}

TControl* TForm::ControlAtPos(QPoint p) const {
  if (!QRect(0, 0, ClientWidth(), ClientHeight()).contains(p)) return nullptr;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    auto* w = dynamic_cast<TWinControl*>(*it);
    if (w != nullptr && w->Widget() != nullptr && w->Widget()->isVisible() && w->BoundsRect().contains(p))
      return w;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (!(*it)->IsWindowed() && (*it)->BoundsRect().contains(p)) return *it;
  }
  return nullptr;
}

void TForm::InvalidateClientRect(const QRect& rect) {
  if (!rect.isEmpty()) client_->update(rect);
}

void TForm::ControlBoundsChanged(TControl* control, const QRect& oldBounds) {
  if (Application != nullptr) Application->PointerContextChanged();
  const QRect now = control->BoundsRect();
  if (now.top() != oldBounds.top() || now.height() != oldBounds.height()) UpdateMinimumSize();
}

void TForm::PaintClient(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, ColorToQColor(color_));
  for (TControl* c : controls_) {
    if (c->IsWindowed()) continue;
    const QRect bounds = c->BoundsRect();
    const QRect area = bounds.intersected(rect);
    if (area.isEmpty()) continue;
    painter.save();
    painter.translate(bounds.topLeft());
    painter.setClipRect(area.translated(-bounds.topLeft()));
    static_cast<TGraphicControl*>(c)->Paint(painter);
    painter.restore();
  }
}

void TForm::ClientMouseEvent(int type, TMouseButton button, QPoint pos) {
  Application->SafeCall([&] {
    if (type == QEvent::MouseButtonPress) {
      TControl* c = ControlAtPos(pos);
      auto* g = dynamic_cast<TGraphicControl*>(c);
      mouseCapture_ = g;
      if (g != nullptr && g->Enabled()) g->MouseDown(button, pos - g->BoundsRect().topLeft());
    } else if (type == QEvent::MouseMove) {
      if (auto* g = dynamic_cast<TGraphicControl*>(mouseCapture_))
        g->MouseMove(pos - g->BoundsRect().topLeft());
    } else if (type == QEvent::MouseButtonRelease) {
      auto* g = dynamic_cast<TGraphicControl*>(mouseCapture_);
      mouseCapture_ = nullptr;
      if (g != nullptr && g->Enabled()) g->MouseUp(button, pos - g->BoundsRect().topLeft());
    }
  });
}

// ---------------------------------------------------------------------------------------------
// The see-through colour key

void TForm::NoteRepaint(QWidget* widget, const QRegion& region) {
  if (!maskActive_ || renderingMask_ || widget == nullptr) return;
  const QPoint offset = widget == window_.get() ? QPoint() : widget->mapTo(window_.get(), QPoint());
  maskDirty_ += region.translated(offset);
  ScheduleMaskUpdate();
}

void TForm::ScheduleMaskUpdate() {
  if (maskScheduled_) return;
  maskScheduled_ = true;
  QMetaObject::invokeMethod(window_.get(), [this] { UpdateMask(); }, Qt::QueuedConnection);
}

void TForm::UpdateMask() {
  maskScheduled_ = false;
  QWindow* handle = window_->windowHandle();
  if (!maskActive_ || handle == nullptr) return;
  QRegion dirty = maskDirty_.intersected(window_->rect());
  maskDirty_ = QRegion();
  if (dirty.isEmpty()) return;
  const QRgb key = ColorToQColor(transparentColorValue_).rgb();
  const bool backgroundIsKey = (ColorToQColor(color_).rgb() & 0xFFFFFFu) == (key & 0xFFFFFFu);
  const QPoint origin = client_->pos();
  const QRect client(origin, QSize(ClientWidth(), ClientHeight()));

  // What is known without drawing: the inner border and the bare client area show the form's
  // colour, and where a label lies over nothing else its pixels are its own cached mask, moved.
  QRegion known = QRegion(window_->rect()).subtracted(QRegion(client));
  QRegion bare(client);
  for (TControl* c : controls_) bare -= QRegion(c->BoundsRect().translated(origin));
  known += bare;
  QRegion knownMask = backgroundIsKey ? QRegion() : known.intersected(dirty);
  for (TControl* c : controls_) {
    auto* label = dynamic_cast<TLabel*>(c);
    if (label == nullptr) continue;
    const QRect bounds = label->BoundsRect().translated(origin);
    QRegion alone = QRegion(bounds.intersected(client)).intersected(dirty);
    if (alone.isEmpty()) continue;
    for (TControl* other : controls_)
      if (other != label) alone -= QRegion(other->BoundsRect().translated(origin));
    if (alone.isEmpty()) continue;
    const QRect span = alone.boundingRect().translated(-bounds.topLeft());
    QRegion opaque = label->OpaqueRegion(span.left(), span.right() + 1, key);
    opaque.translate(bounds.topLeft());
    knownMask += opaque.intersected(alone);
    if (!backgroundIsKey) knownMask += alone;
    known += alone;
  }

  // The rest is drawn again: the window's own picture of those rectangles, with the children drawn
  // over the client area, tells which pixels are not the key colour.
  QRegion mask = mask_.subtracted(dirty).united(knownMask);
  for (const QRect& r : dirty.subtracted(known)) {
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(key);
    renderingMask_ = true;
    window_->render(&image, QPoint(), QRegion(r),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    renderingMask_ = false;
    mask += NonKeyRegion(image, key).translated(r.topLeft());
  }
  if (mask == mask_ && !mask_.isEmpty()) return;
  mask_ = mask;
  // The whole shape in one request: the X server works out again what the window covers for every
  // shape request, so a removal and an addition sent apart cost it more (measured). An empty shape
  // would mean "no shape" to the window system; one pixel keeps the window see-through.
  handle->setMask(mask_.isEmpty() ? QRegion(0, 0, 1, 1) : mask_);
}
