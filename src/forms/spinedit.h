#pragma once
// A number box with arrows: the user types a whole number or steps it.

#include "control.h"
#include "graphics.h"

class FieldLineEdit;
class QToolButton;

class TSpinEdit : public TWinControl {
 public:
  explicit TSpinEdit(TComponent* AOwner);
  ~TSpinEdit() override;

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
  QString Text() const;
  void SetText(const QString& text);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont* Font() { return &font_; }
  void SetCtl3D(bool on);

  // One arrow step: +1 up, -1 down; the value plus or minus Increment within MinValue..MaxValue.
  void Step(int direction);

  // Raised on every real change of the text; never for the layout's value.
  TNotifyEvent OnChange;

  FieldLineEdit* LineEdit() const { return edit_; }

 private:
  void ApplyLook();
  void FocusLeft();

  FieldLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  int minValue_ = 0;
  int maxValue_ = 100;
  int increment_ = 1;
  TColor color_ = clWhite;
  TFont font_;
  bool settingText_ = false;
};

// Reads a spin box's text: true with the number when the text is one.
bool ParseSpinText(const QString& text, int& value);
