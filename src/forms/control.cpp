#include "control.h"

#include "accessible.h"
#include "application.h"
#include "form.h"

#include <QWidget>

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (Application != nullptr) Application->ControlDestroyed(this);
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TForm* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const QRect old = BoundsRect();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged(old);
}

void TControl::BoundsChanged(const QRect& oldBounds) {
  if (parent_ != nullptr) parent_->ControlBoundsChanged(this, oldBounds);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void TControl::SetHint(const QString& hint) {
  hint_ = hint;
  HintChanged();
}

void TControl::MouseEnter() {
  mouseInControl_ = true;
  Raise(OnMouseEnter);
}

void TControl::MouseLeave() {
  mouseInControl_ = false;
  Raise(OnMouseLeave);
}

TGraphicControl::~TGraphicControl() { GraphicControlDestroyed(this); }

void TGraphicControl::Invalidate() {
  if (Parent() != nullptr) Parent()->InvalidateClientRect(BoundsRect());
}

void TGraphicControl::BoundsChanged(const QRect& oldBounds) {
  if (Parent() != nullptr) {
    // The old and the new place are repainted with what lies there now.
    Parent()->InvalidateClientRect(oldBounds);
    Parent()->InvalidateClientRect(BoundsRect());
  }
  TControl::BoundsChanged(oldBounds);
}

TWinControl::~TWinControl() {
  // The control owns its widget; the form destroys its controls before its own widgets.
  std::unique_ptr<QWidget> owned(widget_);
  widget_ = nullptr;
}

void TWinControl::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget_->setGeometry(BoundsRect());
  widget_->setEnabled(Enabled());
  HintChanged();
}

void TWinControl::BoundsChanged(const QRect& oldBounds) {
  if (widget_ != nullptr) widget_->setGeometry(BoundsRect());
  TControl::BoundsChanged(oldBounds);
}

void TWinControl::EnabledChanged() {
  if (widget_ != nullptr) widget_->setEnabled(Enabled());
}

void TWinControl::HintChanged() {
  if (widget_ == nullptr) return;
  widget_->setAccessibleName(Hint());
  // A compound control gets the focus through its inner field, which a screen reader announces.
  if (QWidget* proxy = widget_->focusProxy()) proxy->setAccessibleName(Hint());
}

void TWinControl::SetTabOrder(int order) { tabOrder_ = order; }

void TWinControl::SetTabStop(bool stop) {
  tabStop_ = stop;
  if (widget_ != nullptr) widget_->setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
}

void TWinControl::SetFocus() {
  if (widget_ != nullptr) widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  if (widget_ == nullptr) return false;
  const QWidget* f = widget_->window()->focusWidget();
  return f != nullptr && (f == widget_ || widget_->isAncestorOf(f));
}
