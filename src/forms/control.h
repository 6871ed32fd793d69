#pragma once
// Controls: things with a place on a form. Graphic controls are painted by their form; windowed
// controls are backed by a Qt child widget of the form's client area.

#include "component.h"
#include "graphics.h"

#include <QRect>

class QPainter;
class QWidget;
class TForm;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TForm* Parent() const { return parent_; }
  void SetParent(TForm* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const QString& Hint() const { return hint_; }
  void SetHint(const QString& hint);

  virtual bool IsWindowed() const = 0;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The form's pointer tracking tells a control when the pointer comes onto it and goes away.
  virtual void MouseEnter();
  virtual void MouseLeave();
  bool MouseInControl() const { return mouseInControl_; }

 protected:
  virtual void BoundsChanged(const QRect& oldBounds);
  virtual void EnabledChanged() {}
  virtual void HintChanged() {}
  // Raises an event now; an error in the handler travels up to whoever caused the change.
  void Raise(const TNotifyEvent& event) {
    if (event) event(this);
  }

 private:
  TForm* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true;
  bool mouseInControl_ = false;
  QString hint_;
};

// A control without a window of its own: its form paints it, in creation order.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  ~TGraphicControl() override;
  bool IsWindowed() const override { return false; }

  // Paints the control; the painter's origin is the control's top-left corner.
  virtual void Paint(QPainter& painter) = 0;
  // Repaints the control's rectangle at the form's next paint.
  void Invalidate();

  // Mouse input, routed by the form to the graphic control under the pointer.
  virtual void MouseDown(TMouseButton, QPoint) {}
  virtual void MouseMove(QPoint) {}
  virtual void MouseUp(TMouseButton, QPoint) {}

 protected:
  void BoundsChanged(const QRect& oldBounds) override;
  void EnabledChanged() override { Invalidate(); }
};

// A control backed by a Qt widget, which always lies above the form's graphic controls.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  bool IsWindowed() const override { return true; }

  QWidget* Widget() const { return widget_; }
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool stop);
  void SetFocus();
  bool Focused() const;

 protected:
  // Hands the control its widget; the control owns it from here on.
  void SetWidget(QWidget* widget);
  void BoundsChanged(const QRect& oldBounds) override;
  void EnabledChanged() override;
  // The hint names the control to assistive technology.
  void HintChanged() override;

 public:
  ~TWinControl() override;

 private:
  QWidget* widget_ = nullptr;
  int tabOrder_ = -1;
  bool tabStop_ = true;
};
