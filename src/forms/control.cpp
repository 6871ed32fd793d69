#include "control.h"

#include <QWidget>

#include <memory>

void TControlParent::DetachControl(TControl* control) {
  control->parent_ = nullptr;
  control->ParentChanged();
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  // Called before the derived parts are gone from the parent's view: the parent must not ask
  // anything virtual of the control from here on.
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TControlParent* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->InsertControl(this);
  ParentChanged();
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

QRect TControl::PointerArea() const {
  return Hint().isEmpty() || !Showing() ? QRect() : QRect(0, 0, width_, height_);
}

void TControl::SetParentDefault(bool isDefault) {
  if (parent_ != nullptr) parent_->SetDefaultControl(this, isDefault);
}

void TControl::MouseEnter() {
  mouseInControl_ = true;
  Raise(OnMouseEnter);
}

void TControl::MouseLeave() {
  mouseInControl_ = false;
  Raise(OnMouseLeave);
}

void TControlParent::GraphicControlMoved(TControl* control, const QRect& oldBounds) {
  // The old and the new place are repainted with what lies there now.
  InvalidateClientRect(oldBounds);
  InvalidateClientRect(control->BoundsRect());
}

void TControlParent::GraphicControlChanged(TControl* control) {
  InvalidateClientRect(control->BoundsRect());
}

void TGraphicControl::Invalidate() {
  if (Parent() != nullptr) Parent()->GraphicControlChanged(this);
}

void TGraphicControl::BoundsChanged(const QRect& oldBounds) {
  if (Parent() != nullptr) Parent()->GraphicControlMoved(this, oldBounds);
  TControl::BoundsChanged(oldBounds);
}

TWinControl::~TWinControl() {
  // The control owns its widget, which may already have gone with its parent's widgets.
  std::unique_ptr<QWidget> owned(Widget());
}

QWidget* TWinControl::Widget() const {
  return static_cast<QWidget*>(widget_.data());
}

bool TWinControl::Showing() const {
  return Widget() != nullptr && Widget()->isVisible();
}

void TWinControl::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget->setGeometry(BoundsRect());
  widget->setEnabled(Enabled());
  HintChanged();
}

QWidget* TWinControl::FocusWidget() const {
  return Widget();
}

void TWinControl::ParentChanged() {
  QWidget* w = Widget();
  if (w == nullptr) return;
  if (Parent() == nullptr) {
    w->hide();
    w->setParent(nullptr);
    return;
  }
  w->setParent(Parent()->ClientWidget());
  w->setGeometry(BoundsRect());
  w->show();
}

void TWinControl::BoundsChanged(const QRect& oldBounds) {
  if (QWidget* w = Widget()) w->setGeometry(BoundsRect());
  TControl::BoundsChanged(oldBounds);
}

void TWinControl::EnabledChanged() {
  QWidget* w = Widget();
  if (w == nullptr) return;
  // Qt hands the focus of a widget it disables to the next tab stop, and a field getting it that
  // way selects all its text for the next key to replace. A control disabled while it has the
  // focus (a stop button stopping, say) leaves no control focused instead: Enter then goes to the
  // default button, typing goes nowhere, and Tab starts the tab order again.
  if (!Enabled() && Focused()) w->window()->focusWidget()->clearFocus();
  w->setEnabled(Enabled());
}

void TWinControl::HintChanged() {
  QWidget* w = Widget();
  if (w == nullptr) return;
  // The hint names and describes the control; a compound control gets the focus through its
  // inner field, which a screen reader announces, so that field carries both as well.
  for (QWidget* named : {w, w->focusProxy()}) {
    if (named == nullptr) continue;
    named->setAccessibleName(Hint());
    named->setAccessibleDescription(AccessibleDescription());
  }
}

void TWinControl::SetTabOrder(int order) {
  tabOrder_ = order;
}

void TWinControl::SetTabStop(bool stop) {
  tabStop_ = stop;
  if (QWidget* w = Widget()) w->setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
}

void TWinControl::SetFocus() {
  if (QWidget* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  QWidget* w = Widget();
  if (w == nullptr) return false;
  const QWidget* f = w->window()->focusWidget();
  return f != nullptr && (f == w || w->isAncestorOf(f));
}
