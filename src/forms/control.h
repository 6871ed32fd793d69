#pragma once
// Controls: things with a place on a parent (a form). Graphic controls are painted by their
// parent; windowed controls are backed by a Qt child widget of the parent's client area.

#include "component.h"
#include "events.h"
#include "graphics.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>

#include <vector>

class QPainter;
class QWidget;
class TControl;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// What a control is, as assistive technology is told.
enum class TAccessibleRole {
  Client,
  StaticText,
  Button,
  ToggleButton,
  Grouping,
  EditableText,
  SpinBox,
};

// The number a control holds, with its range and step, as assistive technology is told.
struct TAccessibleValue {
  int current = 0;
  int minimum = 0;
  int maximum = 0;
  int step = 1;
};

// What a control's parent offers the controls placed on it.
class TControlParent {
 public:
  // The widget that holds the windowed controls' widgets and paints the graphic controls.
  virtual QWidget* ClientWidget() const = 0;
  // The controls placed on the parent, in creation order.
  virtual const std::vector<TControl*>& Controls() const = 0;
  // The control under a point of the client area, the topmost first; nullptr for none.
  virtual TControl* ControlAtPos(QPoint clientPos) const = 0;
  // The control that Enter would act on now, or nullptr.
  virtual TControl* EnterTarget() const = 0;

 protected:
  ~TControlParent() = default;
  friend class TControl;
  friend class TGraphicControl;
  friend class TWinControl;
  virtual void InsertControl(TControl* control) = 0;
  virtual void RemoveControl(TControl* control) = 0;
  // Repaints a rectangle of the client area at the next paint.
  virtual void InvalidateClientRect(const QRect& rect) = 0;
  virtual void ControlBoundsChanged(TControl* control, const QRect& oldBounds) = 0;
  // A graphic control moved or was resized: by default its old and new place are repainted (a
  // parent may move its pixels itself instead).
  virtual void GraphicControlMoved(TControl* control, const QRect& oldBounds);
  // A graphic control's look changed: by default its place is repainted.
  virtual void GraphicControlChanged(TControl* control);
  // The control Enter clicks when no focused control takes Enter itself.
  virtual void SetDefaultControl(TControl* control, bool isDefault) = 0;
  // For a parent that goes before its controls: the control is left without a parent.
  static void DetachControl(TControl* control);
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TControlParent* Parent() const { return parent_; }
  void SetParent(TControlParent* parent);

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

  // Where the control takes the pointer on a see-through window besides the pixels it paints, in
  // its own coordinates: one with a hint takes it over its whole rectangle, so that the hint of a
  // frame shows on a free spot inside it; one without, only where it paints. Empty for none.
  virtual QRect PointerArea() const;

  virtual bool IsWindowed() const = 0;
  // Whether the control shows on its parent now (a windowed control whose widget is hidden does
  // not, nor count for the pointer).
  virtual bool Showing() const { return true; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The pointer tracking tells a control when the pointer comes onto it and goes away.
  virtual void MouseEnter();
  virtual void MouseLeave();
  bool MouseInControl() const { return mouseInControl_; }
  // Mouse input over a graphic control, routed by its parent; positions in the control's
  // coordinates.
  virtual void MouseDown(TMouseButton, QPoint) {}
  virtual void MouseMove(QPoint) {}
  virtual void MouseUp(TMouseButton, QPoint) {}

  // A click from the program, the keyboard or assistive technology.
  virtual void Click() {}

  // Keyboard: whether the control is a stop of its parent's tab order, where, and the widget that
  // takes the focus for it.
  virtual bool IsTabStop() const { return false; }
  virtual int TabPosition() const { return -1; }
  virtual QWidget* FocusWidget() const { return nullptr; }
  // Whether the control does something of its own with Enter while it has the focus (a button
  // clicks itself; a number box only beeps) rather than leaving it to the default button.
  virtual bool TakesEnter() const { return false; }
  // The focus moved somewhere in the window, or the window was activated or deactivated.
  virtual void WindowFocusChanged() {}

  // Assistive technology: what the control is, its name and description, and whether a screen
  // reader may press it (it then shows a checked state when it is a toggle).
  virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::Client; }
  virtual QString AccessibleName() const { return Hint(); }
  virtual QString AccessibleDescription() const { return Hint(); }
  virtual bool AccessiblePressable() const { return false; }
  virtual bool AccessibleCheckable() const { return false; }
  virtual bool AccessibleChecked() const { return false; }
  virtual bool AccessiblePressed() const { return false; }
  // For a control that shows text: where a character of its accessible name lies, and the
  // character at a point, both in the control's coordinates (-1 for none).
  virtual QRect AccessibleCharacterRect(int /*offset*/) const { return QRect(); }
  virtual int AccessibleOffsetAt(QPoint /*pos*/) const { return -1; }
  // A control that holds a number in a range gives it; false for one that holds none.
  virtual bool AccessibleValue(TAccessibleValue& /*value*/) const { return false; }
  // Assistive technology sets the number; the control keeps it within its range.
  virtual void SetAccessibleValue(int /*value*/) {}

 protected:
  virtual void BoundsChanged(const QRect& oldBounds);
  virtual void EnabledChanged() {}
  virtual void HintChanged() {}
  // The control was placed on a parent or taken off one (parent() may be null).
  virtual void ParentChanged() {}
  // Tells the parent that this control is now, or is no longer, the one Enter clicks when no
  // focused control takes Enter itself.
  void SetParentDefault(bool isDefault);
  // Raises an event now; an error in the handler travels up to whoever caused the change.
  void Raise(const TNotifyEvent& event) {
    if (event) event(this);
  }

 private:
  friend class TControlParent;

  TControlParent* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true;
  bool mouseInControl_ = false;
  QString hint_;
};

// A control without a window of its own: its parent paints it, in creation order.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  bool IsWindowed() const override { return false; }

  // Paints the control; the painter's origin is the control's top-left corner.
  virtual void Paint(QPainter& painter) = 0;
  // Repaints the control's rectangle at the parent's next paint.
  void Invalidate();

 protected:
  void BoundsChanged(const QRect& oldBounds) override;
  void EnabledChanged() override { Invalidate(); }
  void ParentChanged() override { Invalidate(); }
};

// A control backed by a Qt widget, which always lies above the parent's graphic controls.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  bool IsWindowed() const override { return true; }
  bool Showing() const override;

  QWidget* Widget() const;
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool stop);
  void SetFocus();
  bool Focused() const;

  bool IsTabStop() const override { return tabStop_; }
  int TabPosition() const override { return tabOrder_; }
  QWidget* FocusWidget() const override;

 protected:
  // Hands the control its widget; the control owns it from here on.
  void SetWidget(QWidget* widget);
  void BoundsChanged(const QRect& oldBounds) override;
  void EnabledChanged() override;
  // The hint names and describes the control to assistive technology.
  void HintChanged() override;
  // The widget moves into the new parent's client area.
  void ParentChanged() override;

 private:
  // The widget may go with its parent widget before the control: a guarded pointer knows.
  QPointer<QObject> widget_;
  int tabOrder_ = -1;
  bool tabStop_ = true;
};
