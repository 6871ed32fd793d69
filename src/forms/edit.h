#pragma once
// A one-line text field.

#include "control.h"
#include "graphics.h"

class FieldLineEdit;

enum class TBevelKind { bkNone, bkSoft };
enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);

  QString Text() const;
  // An equal text changes nothing; another replaces the text and raises OnChange once, before
  // this returns.
  void SetText(const QString& text);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont* Font() { return &font_; }
  void SetBevel(TBevelKind kind, TBevelCut outer, TBevelCut inner);
  int MaxLength() const;
  void SetMaxLength(int length);

  // Raised once per change of the text, typed or set; never for the layout's text.
  TNotifyEvent OnChange;

  FieldLineEdit* LineEdit() const { return edit_; }

 private:
  void ApplyLook();
  void UserChanged();

  FieldLineEdit* edit_;
  TColor color_ = clWhite;
  TFont font_;
  bool settingText_ = false;
};
