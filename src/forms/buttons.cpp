/*
 * Makes button pictures and the two picture buttons. TGlyph slices a strip into normal and
 * disabled pixmaps, keying out the bottom-left colour, and derives the disabled one with
 * DisabledPicture when the strip holds one picture. TBitBtn's GlyphPushButton paints the owner's
 * glyph and Enter-target frame, and sends both its clicked signal and Enter to TBitBtn::Click.
 * TSpeedButton turns left-button press, move and release into sunken feedback and a Click.
 */
#include "buttons.h"

#include "accessible.h"
#include "buttons_p.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// Converting to ARGB32 gives each pixel 32 bits and an alpha channel; pixels whose RGB matches
// transparent's, alpha ignored, become fully transparent.
QPixmap TransparentPixmap(const QImage& picture, QRgb transparent) {
  QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == (transparent & 0xFFFFFFu)) line[x] = 0;
  }
  return QPixmap::fromImage(img);
}
}  // namespace

// Pixels neither pass sets keep the bottom-left colour, which the caller's TransparentPixmap then
// keys out.
QImage DisabledPicture(const QImage& picture) {
  const QRgb transparent = picture.pixel(0, picture.height() - 1);
  QImage out(picture.size(), QImage::Format_RGB32);
  out.fill(transparent);
  const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255);
  auto dark = [&](int x, int y) {
    const QRgb c = picture.pixel(x, y);
    // Dark means not the key colour and a grey level under 192, so (100,100,100) counts and
    // (200,200,200) vanishes.
    return (c & 0xFFFFFFu) != (transparent & 0xFFFFFFu) && qGray(c) < 192;
  };
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (dark(x, y) && x + 1 < picture.width() && y + 1 < picture.height())
        out.setPixel(x + 1, y + 1, white);
  // Grey goes on after white, so white shows only right-down of a dark pixel where no dark pixel
  // lies itself.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (dark(x, y)) out.setPixel(x, y, grey);
  return out;
}

TGlyph::TGlyph(const QImage& strip, int numGlyphs) {
  // A null strip or a count below one leaves the glyph empty.
  if (strip.isNull() || numGlyphs < 1) return;
  const QRgb transparent = strip.pixel(0, strip.height() - 1);
  // Integer division: a 33-wide strip of two gives 16-wide slices; the extra column, and any slice
  // past the second, is unused.
  const int w = strip.width() / numGlyphs;
  normal_ = TransparentPixmap(strip.copy(0, 0, w, strip.height()), transparent);
  const QImage second = numGlyphs > 1 ? strip.copy(w, 0, w, strip.height())
                                      : DisabledPicture(strip.copy(0, 0, w, strip.height()));
  disabled_ = TransparentPixmap(second, transparent);
}

// ---------------------------------------------------------------------------------------------

GlyphPushButton::GlyphPushButton(TBitBtn* owner) : owner_(owner) {
  setAutoDefault(false);
}

void GlyphPushButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Text, icon and the default-button look are stripped so the style paints only the bevel; the
  // caption is not drawn.
  option.text.clear();
  option.icon = QIcon();
  option.features &= ~QStyleOptionButton::DefaultButton;
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const TGlyph& glyph = owner_->Glyph();
  if (!glyph.IsEmpty()) {
    const QPixmap& pm = isEnabled() ? glyph.Normal() : glyph.Disabled();
    // A 75x23 button with a 16x16 picture puts it at (29,3), or at (30,4) while held down.
    QPoint at((width() - pm.width()) / 2, (height() - pm.height()) / 2);
    if (isDown()) at += QPoint(1, 1);
    p.drawPixmap(at, pm);
  }
  if (owner_->IsEnterTarget()) {
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one because a one-pixel pen outlines one pixel beyond the rectangle's size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void GlyphPushButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter clicks a focused button at once; with Shift, Ctrl or Alt it is nobody's.
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods != 0) {
      event->ignore();
      return;
    }
    // A disabled button still swallows plain Enter.
    if (isEnabled()) SafeCall([this] { owner_->Click(); });
    return;
  }
  QPushButton::keyPressEvent(event);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TWinControl(AOwner), button_(new GlyphPushButton(this)) {
  SetWidget(button_);
  QObject::connect(button_, &QPushButton::clicked, button_,
                   [this] { SafeCall([this] { Click(); }); });
}

TBitBtn::~TBitBtn() {
  if (default_) SetParentDefault(false);
}

void TBitBtn::ParentChanged() {
  TWinControl::ParentChanged();
  // Registers again as default with the new parent, after the base has moved the widget there.
  if (default_) SetParentDefault(true);
}

void TBitBtn::WindowFocusChanged() {
  // The Enter-target frame follows the focus, so any focus change repaints.
  button_->update();
}

void TBitBtn::SetGlyph(const TGlyph& glyph) {
  glyph_ = glyph;
  button_->update();
}

void TBitBtn::SetDefault(bool isDefault) {
  default_ = isDefault;
  SetParentDefault(isDefault);
}

void TBitBtn::SetCaption(const QString& caption) {
  caption_ = caption;
}

void TBitBtn::Click() {
  Raise(OnClick);
}

bool TBitBtn::IsEnterTarget() const {
  // What Enter would click in the window, whether or not the window is the active one.
  return Parent() != nullptr && Parent()->EnterTarget() == this;
}

// ---------------------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TSpeedButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Invalidate();
  AccessibleStateChanged(this);
}

void TSpeedButton::SetFlat(bool flat) {
  flat_ = flat;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TGlyph& glyph) {
  glyph_ = glyph;
  Invalidate();
}

// Down changes only with a nonzero group index: up goes down, and down comes up only with
// AllowAllUp; OnClick is raised even when Down stays the same.
void TSpeedButton::Click() {
  if (groupIndex_ != 0) {
    const bool before = down_;
    if (!down_) {
      down_ = true;
    } else if (allowAllUp_) {
      down_ = false;
    }
    Invalidate();
    if (down_ != before) AccessibleStateChanged(this);
  }
  Raise(OnClick);
}

void TSpeedButton::MouseDown(TMouseButton button, QPoint) {
  if (button != TMouseButton::mbLeft) return;
  tracking_ = true;
  pressing_ = true;
  Invalidate();
}

void TSpeedButton::MouseMove(QPoint pos) {
  if (!tracking_) return;
  const bool inside = QRect(0, 0, Width(), Height()).contains(pos);
  if (inside != pressing_) {
    pressing_ = inside;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, QPoint pos) {
  if (button != TMouseButton::mbLeft || !tracking_) return;
  tracking_ = false;
  pressing_ = false;
  Invalidate();
  // State is reset and repainted before Click, so a handler sees the button released.
  if (QRect(0, 0, Width(), Height()).contains(pos)) Click();
}

void TSpeedButton::MouseEnter() {
  Invalidate();
  TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave() {
  Invalidate();
  TGraphicControl::MouseLeave();
}

void TSpeedButton::Paint(QPainter& p) {
  const QRect r(0, 0, Width(), Height());
  const bool sunken = down_ || pressing_;
  const QColor face = ColorToQColor(clBtnFace);
  if (!flat_) {
    p.fillRect(r, face);
    DrawEdge(p, r, sunken ? TEdgeCut::Lowered : TEdgeCut::Raised);
  } else if (sunken) {
    if (down_ && !MouseInControl() && !pressing_) {
      // Held down with the pointer elsewhere: a checkered face.
      p.fillRect(r.adjusted(1, 1, -1, -1), face);
      p.fillRect(r.adjusted(1, 1, -1, -1),
                 QBrush(ColorToQColor(clBtnHighlight), Qt::Dense4Pattern));
    }
    DrawEdge(p, r, TEdgeCut::Lowered);
  } else if (MouseInControl() && Enabled()) {
    DrawEdge(p, r, TEdgeCut::Raised);
  }
  if (!glyph_.IsEmpty()) {
    const QPixmap& pm = Enabled() ? glyph_.Normal() : glyph_.Disabled();
    QPoint at((Width() - pm.width()) / 2, (Height() - pm.height()) / 2);
    if (sunken) at += QPoint(1, 1);
    p.drawPixmap(at, pm);
  }
}
