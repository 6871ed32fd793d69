#pragma once
// Colours and fonts as the controls use them.

#include "component.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;
class QWidget;

// 0x00BBGGRR, or a system colour (high bit set, low byte the system colour's index).
using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clMoneyGreen = RGBColor(192, 220, 192);

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// How the see-through window the controls draw in wants the key colour and text painted, by its
// path (seethrough.h). On the alpha path (a window with an alpha channel where a compositing
// manager runs) whatever would be painted in the key colour is left transparent, and text is
// smoothed, its edges blending into what lies behind the window. Otherwise (the shape path, or no
// see-through at all) the key colour is painted as itself and text has hard edges, so that no
// blended edge pixel is half key colour. A change tells every font's owner, which draws again.
void SetSeeThroughLook(bool alpha, TColor key);
bool SmoothText();
// A see-through window marks itself: while text is not smoothed the style draws its controls
// with hard edges, whether the window has an alpha channel or not.
void MarkSeeThroughWindow(QWidget* window);
bool IsSeeThroughWindow(const QWidget* window);
// The colour to paint `color` with: ColorToQColor, but the key colour fully transparent on the
// alpha path.
QColor PaintColor(TColor color);

enum class TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A set of font styles.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) bits_ |= static_cast<unsigned>(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (bits_ & static_cast<unsigned>(s)) != 0; }
  constexpr TFontStyles operator+(TFontStyle s) const {
    return FromBits(bits_ | static_cast<unsigned>(s));
  }
  constexpr TFontStyles operator-(TFontStyle s) const {
    return FromBits(bits_ & ~static_cast<unsigned>(s));
  }
  constexpr bool operator==(const TFontStyles& o) const { return bits_ == o.bits_; }
  constexpr bool operator!=(const TFontStyles& o) const { return bits_ != o.bits_; }

 private:
  static constexpr TFontStyles FromBits(unsigned bits) {
    TFontStyles s;
    s.bits_ = bits;
    return s;
  }
  unsigned bits_ = 0;
};

// A font: face name, height in pixels (negative: the character height, as set through Size),
// colour and styles. Every real change notifies the control that owns the font.
class TFont : public TObject {
 public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // The largest character height, in pixels, that is ever drawn or measured. A font asked for more
  // (a size typed into a box that does not clamp while typing) keeps the asked value but is drawn
  // at this height, so no glyph, label box or mask grows without bound.
  static constexpr int kMaxPixelHeight = 1000;

  const QString& Name() const { return name_; }
  void SetName(const QString& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  // Points: -Height * 72 / pixels per inch, rounded.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  void Assign(const TFont& other);

  // The Qt font this stands for, built once per change (of the font, or of the see-through
  // painting, which decides whether its text is smoothed).
  const QFont& ToQFont() const;

  std::function<void()> OnChange;

 private:
  friend void SetSeeThroughLook(bool alpha, TColor key);
  void Changed();

  QString name_ = QStringLiteral("MS Sans Serif");
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  mutable QFont qfont_;
  mutable bool qfontValid_ = false;
};

// One rectangle's edge: the top and left lines in one colour, the bottom and right lines in the
// other (drawn last, so they own the two corners they share). A raised edge is light at the top
// left and dark at the bottom right, a lowered one the other way round.
enum class TEdgeCut { Raised, Lowered };
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight);
void DrawEdge(QPainter& painter, const QRect& rect, TEdgeCut cut);

// The pixel height Qt is asked for, for a font height as the controls store it.
int EffectivePixelHeight(int height);
