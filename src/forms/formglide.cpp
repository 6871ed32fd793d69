#include "formglide_p.h"

#include "control.h"
#include "seethroughwindow_p.h"
#include "x11glide_p.h"

#include <QMetaObject>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>

FormGlide::FormGlide(const TControlParent& parent, FormGlideHost& host, QWidget* window,
                     QWidget* client, SeeThroughWindow& seeThrough)
    : parent_(parent), host_(host), window_(window), client_(client), seeThrough_(seeThrough) {}

FormGlide::~FormGlide() = default;

QPoint FormGlide::ClientOrigin() const {
  return client_->pos();
}

QRegion FormGlide::Shown() const {
  return glider_ != nullptr && server_ ? server_->Shown() : QRegion();
}

bool FormGlide::CanGlide(const TControl* control) const {
  if (available_ != 1 || control == nullptr || control->IsWindowed()) return false;
  // The shape path only: on the alpha path the window is drawn whole and blended.
  if (!seeThrough_.Active() || seeThrough_.Path() != TSeeThroughPath::Shape) return false;
  // Nothing is painted beneath it but the form's background, which is all holes: the pixels it
  // leaves need no repaint, only to leave the shape.
  if (!host_.BackgroundIsKey()) return false;
  for (const TControl* c : parent_.Controls()) {
    if (c == control) break;
    if (!c->IsWindowed()) return false;
  }
  QWindow* w = window_->windowHandle();
  return w != nullptr && w->devicePixelRatio() == 1.0;
}

bool FormGlide::Moved(TControl* control, const QRect& oldBounds) {
  if (control == glider_) {
    if (oldBounds.size() != control->BoundsRect().size())
      for (Picture& p : pictures_) p.stale = true;
    // The window as Qt painted it last, before the step's shape is made from it.
    seeThrough_.UpdateNow();
    Step();
    return true;
  }
  if (glider_ != nullptr || !client_->isVisible() ||
      oldBounds.size() != control->BoundsRect().size())
    return false;
  if (available_ < 0) available_ = XGlidingPicture::Available(window_->windowHandle()) ? 1 : 0;
  if (!CanGlide(control)) return false;
  if (!server_) server_ = std::make_unique<XGlidingPicture>();
  server_->SetWindow(window_->windowHandle());
  server_->BaseExposed = [this](const QRegion& area) {
    seeThrough_.ReadPicture([&](const QImage& picture) { server_->PaintBase(picture, area); });
  };
  glider_ = control;
  for (Picture& p : pictures_) p.stale = true;
  // Until Qt has painted the old place again, without the control, Qt's part of the shape
  // holds it there.
  seeThrough_.UpdateNow();
  server_->SetBaseShape(seeThrough_.Shape());
  UpdateArea();
  host_.RepaintClientRect(oldBounds);
  Step();
  return true;
}

bool FormGlide::Changed(TControl* control) {
  if (control != glider_) return false;
  // Made once the change is complete (a label lays its text out after it reports the change).
  for (Picture& p : pictures_) p.stale = true;
  if (queued_) return true;
  queued_ = true;
  QMetaObject::invokeMethod(
      window_,
      [this] {
        queued_ = false;
        seeThrough_.UpdateNow();
        Step();
      },
      Qt::QueuedConnection);
  return true;
}

void FormGlide::Removed(TControl* control) {
  if (control != glider_) return;
  // Called from the control's destructor too: nothing virtual may be asked of it.
  glider_ = nullptr;
  shownState_ = -1;
  if (server_) server_->SetWindow(nullptr);
  seeThrough_.Resend();
}

void FormGlide::Seen() {
  if (glider_ == nullptr) return;
  seeThrough_.UpdateNow();
  Step();
}

void FormGlide::Stop() {
  if (glider_ == nullptr) return;
  const QRect bounds = glider_->BoundsRect();
  glider_ = nullptr;
  shownState_ = -1;
  server_->SetWindow(nullptr);
  seeThrough_.Resend();
  host_.RepaintClientRect(bounds);
}

void FormGlide::UpdateArea() {
  // Where the gliding picture may show: the client area but for the windowed controls, which lie
  // above every graphic control.
  const QPoint origin = ClientOrigin();
  QRegion area(QRect(origin, host_.ClientSize()));
  for (const TControl* c : parent_.Controls())
    if (c->IsWindowed() && c->Showing()) area -= c->BoundsRect().translated(origin);
  server_->SetTextArea(area);
}

bool FormGlide::ShapeStep(const SeeThroughStep& step) {
  if (glider_ == nullptr) return false;
  if (!CanGlide(glider_)) {
    Stop();
    return false;
  }
  // The shape of what Qt painted (the window without the gliding text); the picture joins it.
  server_->SetBaseShape(step.after);
  UpdateArea();
  Step();
  // Qt sends its new picture, which lacks the text, the moment after it painted. Painted into
  // that picture, the text shows at once. Read outside a paint, Qt paints there later (or the
  // picture could not take it): the text's pixels are copied again once Qt has sent it.
  if (step.showing != nullptr) {
    PaintInto(step);
  } else if (!recopyQueued_ && step.dirty.intersects(server_->ShownBox())) {
    recopyQueued_ = true;
    QMetaObject::invokeMethod(
        window_,
        [this] {
          recopyQueued_ = false;
          if (glider_ != nullptr && server_) server_->Repaint();
        },
        Qt::QueuedConnection);
  }
  return true;
}

void FormGlide::PaintInto(const SeeThroughStep& step) {
  if (shownState_ < 0 || step.overpainted == nullptr) return;
  // Where Qt paints now and the text shows, but for what Qt paints over it (its shape).
  const QRegion into = step.painting.intersected(server_->Shown()).subtracted(step.after);
  if (into.isEmpty()) return;
  const QImage& image = pictures_[shownState_].image;
  QImage& picture = *step.showing;
  const QRect inImage = image.rect().translated(shownAt_);
  for (const QRect& rect : into) {
    const QRect r = rect.intersected(inImage).intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y - shownAt_.y())) +
                         (r.left() - shownAt_.x());
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y)) + r.left();
      // The text's pixels are opaque where it paints: as the server shows them from its pixmap.
      for (int x = 0; x < r.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
    *step.overpainted += r;
  }
}

void FormGlide::Step() {
  // A hidden window, or one nobody sees, moves nothing: Seen shows the text where it is then.
  if (glider_ == nullptr || !client_->isVisible() || !host_.WindowSeen()) return;
  if (!CanGlide(glider_)) {
    Stop();
    return;
  }
  const QRect b = glider_->BoundsRect();
  const int state = glider_->Enabled() ? 0 : 1;
  // The part of the control inside the client area.
  const QSize client = host_.ClientSize();
  const int cw = client.width();
  const int vx0 = std::max(0, -b.left());
  const int vx1 = std::min(b.width(), cw - b.left());
  if (vx1 <= vx0 || b.top() >= client.height() || b.bottom() < 0 || b.height() <= 0) {
    server_->Hide();
    shownState_ = -1;
    return;
  }
  Picture& p = pictures_[state];
  if (p.stale || vx0 < p.x0 || vx1 > p.x1 || !server_->HasPicture(state)) {
    // The picture covers the whole control, or for a long one the client area's width on each
    // side of what shows: made again after that many pixels of glide.
    int x0 = 0, x1 = b.width();
    if (b.width() > 3 * cw) {
      x0 = std::max(0, vx0 - cw);
      x1 = std::min(b.width(), vx1 + cw);
    }
    QImage image(x1 - x0, b.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.translate(-x0, 0);
      painter.setClipRect(QRect(x0, 0, x1 - x0, b.height()));
      static_cast<TGraphicControl*>(glider_)->Paint(painter);
    }
    // A blink back to a state already on the server sends nothing again.
    if (x0 != p.x0 || x1 != p.x1 || image != p.image || !server_->HasPicture(state)) {
      const QRgb key = ColorToQColor(host_.KeyColor()).rgb();
      server_->SetPicture(state, image, PaintedRegion(image, key));
      p.image = image;
      p.x0 = x0;
      p.x1 = x1;
    }
    p.stale = false;
  }
  shownAt_ = ClientOrigin() + QPoint(b.left() + p.x0, b.top());
  server_->Show(state, shownAt_);
  shownState_ = server_->HasPicture(state) ? state : -1;
}
