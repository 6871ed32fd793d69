#pragma once
// What the one-line fields share: a line edit whose text raises a change event, its colours and
// font, and the Up and Down keys handed to whoever steps the field's value.

#include "control.h"
#include "graphics.h"

#include <QPointer>

#include <functional>

class FieldLineEdit;
class QLineEdit;

enum class TBevelKind { bkNone, bkSoft };
enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TCustomField : public TWinControl {
 public:
  ~TCustomField() override;

  QString Text() const;
  // An equal text changes nothing; another replaces the text and raises OnChange once, before
  // this returns.
  void SetText(const QString& text);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont* Font() { return &font_; }

  // The Up and Down keys step by +1 and -1 through this handler (an up-down control bound to the
  // field, say); without one they do what a line edit does with them.
  void SetArrowKeyStep(std::function<void(int direction)> step);

  // Raised once per change of the text, typed or set; never for the layout's text.
  TNotifyEvent OnChange;

  // The control that reads the field's text as a number in a range (an up-down control bound to
  // the field), or nullptr: a screen reader then meets the field as a spin box.
  void SetAccessibleValueSource(TControl* source) { valueSource_ = source; }
  TAccessibleRole AccessibleRole() const override;
  bool AccessibleValue(TAccessibleValue& value) const override;
  void SetAccessibleValue(int value) override;

  QLineEdit* LineEdit() const;

  // The font a layout gave the field is set on its widget here, once.
  void Loaded() override;

 protected:
  explicit TCustomField(TComponent* AOwner);
  FieldLineEdit* Edit() const;
  // Colours and font onto the widgets; a field with more widgets than its line edit adds its own.
  virtual void ApplyLook();

 private:
  QPointer<QObject> edit_;
  TColor color_ = clWhite;
  TFont font_;
  bool settingText_ = false;
  TGuardedPtr<TControl> valueSource_;
};
