#pragma once
// A number box with arrows: the user types a whole number or steps it.

#include "field.h"

class QToolButton;
class SpinEditBox;

class TSpinEdit : public TCustomField {
 public:
  explicit TSpinEdit(TComponent* AOwner);

  // The text read as a signed whole number (leading blanks and one sign allowed, "$" or "0x" for
  // hexadecimal), or MinValue when it is no such number. Not clamped: it follows what is typed.
  int Value() const;
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int v) { minValue_ = v; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int v) { maxValue_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  void SetCtl3D(bool on);

  // One arrow step: +1 up, -1 down; the value plus or minus Increment within MinValue..MaxValue.
  void Step(int direction);

  // Enter in the box only beeps.
  bool TakesEnter() const override { return true; }
  // When the focus leaves the box for another control of the window, a number outside
  // MinValue..MaxValue becomes the nearer bound.
  void WindowFocusChanged() override;

  bool AccessibleValue(TAccessibleValue& value) const override;
  void SetAccessibleValue(int value) override;

 private:
  void FocusLeft();

  SpinEditBox* box_;
  QToolButton* up_;
  QToolButton* down_;
  int minValue_ = 0;
  int maxValue_ = 100;
  int increment_ = 1;
  bool hadFocus_ = false;
};

// Reads a spin box's text: true with the number when the text is one.
bool ParseSpinText(const QString& text, int& value);
