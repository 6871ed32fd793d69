#pragma once
// Buttons with pictures: a windowed push button and a flat, graphic toggle button.

#include "control.h"

#include <QImage>
#include <QPixmap>

class GlyphPushButton;

// A button picture: a strip of pictures side by side (normal, then disabled), each as tall as the
// strip; every pixel in the colour of the bottom-left pixel is transparent.
class TGlyph {
 public:
  TGlyph() = default;
  explicit TGlyph(const QImage& strip, int numGlyphs = 2);
  bool IsEmpty() const { return normal_.isNull(); }
  const QPixmap& Normal() const { return normal_; }
  const QPixmap& Disabled() const { return disabled_; }
  QSize Size() const { return normal_.size(); }

 private:
  QPixmap normal_;
  QPixmap disabled_;
};

// The disabled twin of a picture: its dark pixels in grey, with a white copy one pixel down and
// right, as a greyed button picture looks.
QImage DisabledPicture(const QImage& picture);

// A push button with a picture; it may be its window's default button, which Enter clicks.
class TBitBtn : public TWinControl {
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  void SetGlyph(const TGlyph& glyph);
  const TGlyph& Glyph() const { return glyph_; }
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // Clicks the button from the program or the keyboard: raises OnClick.
  void Click() override;
  TNotifyEvent OnClick;

  // True while this button is the one Enter would click: it wears a black frame then.
  bool IsEnterTarget() const;
  // A focused button clicks itself on Enter.
  bool TakesEnter() const override { return true; }
  void WindowFocusChanged() override;
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Button; }

 protected:
  void ParentChanged() override;

 private:
  GlyphPushButton* button_;
  TGlyph glyph_;
  bool default_ = false;
  QString caption_;
};

// A flat button painted by its parent, usually a toggle.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);

  bool Down() const { return down_; }
  // Setting Down from the program raises no click.
  void SetDown(bool down);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { groupIndex_ = index; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  void SetGlyph(const TGlyph& glyph);
  const TGlyph& Glyph() const { return glyph_; }

  // A click: flips Down (a toggle), then raises OnClick.
  void Click() override;
  TNotifyEvent OnClick;

  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton button, QPoint pos) override;
  void MouseMove(QPoint pos) override;
  void MouseUp(TMouseButton button, QPoint pos) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool Pressing() const { return pressing_; }

  // It has no keyboard focus; a screen reader's press action clicks it.
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Button; }
  bool AccessiblePressable() const override { return true; }
  bool AccessibleCheckable() const override { return true; }
  bool AccessibleChecked() const override { return down_; }
  bool AccessiblePressed() const override { return pressing_; }

 private:
  bool down_ = false;
  bool pressing_ = false;
  bool tracking_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TGlyph glyph_;
};
