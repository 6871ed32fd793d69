#include "graphics.h"

#include "screen.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
bool alphaPainting = false;
QRgb paintingKey = 0;
// Every font alive, to be told when the see-through painting changes.
std::vector<TFont*>& Fonts() {
  static std::vector<TFont*> fonts;
  return fonts;
}

// The face a font names, or where it is not installed the first of its stand-ins
// (QFont::substitutes) that is. Qt finds the same face by itself, but only after sorting every
// face on the machine against the missing name, once per name and style; named at once, the face
// is taken as it is.
QString InstalledFace(const QString& name) {
  const QStringList substitutes = QFont::substitutes(name);
  if (substitutes.isEmpty() || qGuiApp == nullptr) return name;
  static QHash<QString, QString> known;  // the name and its stand-ins, and the face found
  const QString key = name + QLatin1Char('\n') + substitutes.join(QLatin1Char('\n'));
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;
  const QStringList installed = QFontDatabase::families();
  auto find = [&installed](const QString& family) {
    return std::find_if(installed.begin(), installed.end(), [&family](const QString& f) {
      return f.compare(family, Qt::CaseInsensitive) == 0;
    });
  };
  QString face = name;
  if (find(name) == installed.end()) {
    // QFont keeps the stand-ins in lower case: the face is named as the font database spells it.
    for (const QString& s : substitutes) {
      const auto at = find(s);
      if (at != installed.end()) {
        face = *at;
        break;
      }
    }
  }
  known.insert(key, face);
  return face;
}
}  // namespace

QColor ColorToQColor(TColor color) {
  if ((color & clSystemColor) == 0) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
  }
  const QPalette palette = QApplication::palette();
  switch (color) {
    case clBtnFace:
      return palette.color(QPalette::Button);
    case clBtnShadow:
      return QColor(128, 128, 128);
    case clBtnHighlight:
      return QColor(255, 255, 255);
    case clInfoBk:
      return QColor(255, 255, 225);
    case clWindowText:
    default:
      return palette.color(QPalette::WindowText);
  }
}

TColor QColorToColor(const QColor& color) {
  return RGBColor(color.red(), color.green(), color.blue());
}

void SetSeeThroughLook(bool alpha, TColor key) {
  const QRgb rgb = ColorToQColor(key).rgb() & 0xFFFFFFu;
  if (alpha == alphaPainting && (!alpha || rgb == paintingKey)) return;
  alphaPainting = alpha;
  paintingKey = rgb;
  // A font's owner may make or drop fonts while it draws again: a copy of the list is walked,
  // each font looked up again before it is told.
  const std::vector<TFont*> fonts = Fonts();
  for (TFont* f : fonts) {
    const auto& now = Fonts();
    if (std::find(now.begin(), now.end(), f) == now.end()) continue;
    f->Changed();
  }
}

bool SmoothText() {
  return alphaPainting;
}

namespace {
constexpr char kSeeThroughWindow[] = "hirfutSeeThroughWindow";
}

void MarkSeeThroughWindow(QWidget* window) {
  window->setProperty(kSeeThroughWindow, true);
}

bool IsSeeThroughWindow(const QWidget* window) {
  return window->property(kSeeThroughWindow).toBool();
}

QColor PaintColor(TColor color) {
  QColor c = ColorToQColor(color);
  if (alphaPainting && (c.rgb() & 0xFFFFFFu) == paintingKey) c.setAlpha(0);
  return c;
}

void DrawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void DrawEdge(QPainter& p, const QRect& r, TEdgeCut cut) {
  const QColor light = ColorToQColor(clBtnHighlight), dark = ColorToQColor(clBtnShadow);
  if (cut == TEdgeCut::Raised) {
    DrawEdge(p, r, light, dark);
  } else {
    DrawEdge(p, r, dark, light);
  }
}

int EffectivePixelHeight(int height) {
  // Height 0 asks for the face's ordinary size; a positive height is the cell height, which for
  // the sans faces used here is close enough to the character height to serve as it.
  long magnitude = height == 0 ? 13 : std::labs(static_cast<long>(height));
  if (magnitude > TFont::kMaxPixelHeight) magnitude = TFont::kMaxPixelHeight;
  return static_cast<int>(magnitude);
}

TFont::TFont() {
  Fonts().push_back(this);
}

TFont::~TFont() {
  auto& fonts = Fonts();
  fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
}

void TFont::SetName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

int TFont::Size() const {
  const double points = -static_cast<double>(height_) * 72.0 / Screen->PixelsPerInch();
  return static_cast<int>(std::lround(points));
}

void TFont::SetSize(int points) {
  const double pixels = static_cast<double>(points) * Screen->PixelsPerInch() / 72.0;
  // Rounded in 64 bits and kept within the 32-bit height, whatever number was typed.
  long long h = -std::llround(pixels);
  if (h > INT32_MAX) h = INT32_MAX;
  if (h < INT32_MIN + 1) h = INT32_MIN + 1;
  SetHeight(static_cast<int>(h));
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (name_ == other.name_ && height_ == other.height_ && color_ == other.color_ &&
      style_ == other.style_)
    return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Changed();
}

const QFont& TFont::ToQFont() const {
  if (!qfontValid_) {
    QFont f(InstalledFace(name_));
    f.setPixelSize(EffectivePixelHeight(height_));
    f.setBold(style_.Contains(TFontStyle::fsBold));
    f.setItalic(style_.Contains(TFontStyle::fsItalic));
    f.setUnderline(style_.Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(style_.Contains(TFontStyle::fsStrikeOut));
    // Over a key colour that a 1-bit shape cuts out, smoothed edges would blend with it and
    // leave a green fringe, so glyphs are drawn with hard edges there; in a window with an alpha
    // channel they blend into what lies behind it.
    f.setStyleStrategy(SmoothText() ? QFont::PreferAntialias : QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    qfont_ = f;
    qfontValid_ = true;
  }
  return qfont_;
}

void TFont::Changed() {
  qfontValid_ = false;
  if (OnChange) OnChange();
}
