#include "label.h"

#include "accessible.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {
// Characters per painted piece: a long caption is drawn by the few pieces its visible part needs.
constexpr int kPieceLength = 128;
}  // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  font_.OnChange = [this] { TextChanged(); };
  // A label read with its window's layout is laid out once, when the layout is complete: the
  // default font's own text layout would only be thrown away (it cost a font of its own).
  if (!Loading()) BuildLayout();
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  CaptionChanged();
}

void TLabel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  AdjustBounds();
}

void TLabel::SetShowAccelChar(bool show) {
  if (show == showAccelChar_) return;
  showAccelChar_ = show;
  CaptionChanged();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  BuildLayout();
  AdjustBounds();
}

void TLabel::TextChanged() {
  if (Loading()) return;
  Invalidate();
  BuildLayout();
  AdjustBounds();
}

void TLabel::CaptionChanged() {
  const QString before = displayText_;
  TextChanged();
  if (displayText_ != before) AccessibleNameChanged(this);
}

QRect TLabel::AccessibleCharacterRect(int offset) const {
  if (offset < 0 || offset >= displayText_.size()) return QRect();
  const QFontMetricsF fm(font_.ToQFont());
  const qreal x = fm.horizontalAdvance(displayText_.left(offset));
  const qreal w = fm.horizontalAdvance(displayText_.at(offset));
  return QRectF(x, 0, w, textSize_.height()).toAlignedRect();
}

int TLabel::AccessibleOffsetAt(QPoint pos) const {
  if (pos.x() < 0 || pos.y() < 0 || pos.y() >= Height()) return -1;
  const QFontMetricsF fm(font_.ToQFont());
  qreal x = 0;
  for (int i = 0; i < displayText_.size(); ++i) {
    x += fm.horizontalAdvance(displayText_.at(i));
    if (pos.x() < x) return i;
  }
  return -1;
}

void TLabel::BuildLayout() {
  // Accelerator marks.
  displayText_.clear();
  accelIndex_ = -1;
  if (showAccelChar_) {
    displayText_.reserve(caption_.size());
    for (qsizetype i = 0; i < caption_.size(); ++i) {
      const QChar c = caption_.at(i);
      if (c == QLatin1Char('&')) {
        if (i + 1 < caption_.size() && caption_.at(i + 1) == QLatin1Char('&')) {
          displayText_ += c;
          ++i;
        } else if (i + 1 < caption_.size()) {
          accelIndex_ = static_cast<int>(displayText_.size());
        }
        continue;
      }
      displayText_ += c;
    }
  } else {
    displayText_ = caption_;
  }
  // One line: line and paragraph breaks and other control characters (tabs aside) are drawn as
  // blanks rather than starting a new line.
  QString shown = displayText_;
  for (QChar& c : shown) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t') || u == 0x2028 || u == 0x2029 || u == 0x7F) c = QLatin1Char(' ');
  }
  // An empty caption measures as one blank.
  const bool empty = shown.isEmpty();
  if (empty) shown = QStringLiteral(" ");

  // Lines through and under the text are drawn by the label itself, on whole pixels: Qt's own
  // would be blended with the key colour behind the text and show as a pale fringe.
  QFont font = font_.ToQFont();
  font.setUnderline(false);
  font.setStrikeOut(false);
  const QFontMetricsF fm(font);
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // Tabs stop every eight average character widths.
  option.setTabStopDistance(8 * fm.averageCharWidth());
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout.endLayout();

  ascent_ = fm.ascent();
  const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
  const double w = std::ceil(width);
  textSize_ =
      QSize(w > 1e9 ? 1000000000 : static_cast<int>(w), static_cast<int>(std::ceil(fm.height())));

  lines_.clear();
  const int thickness = std::max(1, static_cast<int>(std::lround(fm.lineWidth())));
  const int underlineY = static_cast<int>(std::lround(fm.ascent() + fm.underlinePos()));
  if (font_.Style().Contains(TFontStyle::fsStrikeOut) && !empty)
    lines_.emplace_back(0, static_cast<int>(std::lround(fm.ascent() - fm.strikeOutPos())),
                        textSize_.width(), thickness);
  if (font_.Style().Contains(TFontStyle::fsUnderline) && !empty)
    lines_.emplace_back(0, underlineY, textSize_.width(), thickness);
  if (accelIndex_ >= 0 && !empty && line.isValid()) {
    const int x0 = static_cast<int>(std::floor(line.cursorToX(accelIndex_)));
    const int x1 = static_cast<int>(std::ceil(line.cursorToX(accelIndex_ + 1)));
    lines_.emplace_back(std::min(x0, x1), underlineY, std::abs(x1 - x0), thickness);
  }

  pieces_.clear();
  if (empty) return;
  const int length = static_cast<int>(shown.size());
  pieces_.reserve(static_cast<std::size_t>(length / kPieceLength + 1));
  for (int from = 0; from < length; from += kPieceLength) {
    Piece piece;
    piece.runs = layout.glyphRuns(from, std::min(kPieceLength, length - from));
    for (const QGlyphRun& run : piece.runs) piece.bounds |= run.boundingRect();
    if (!piece.runs.isEmpty()) pieces_.push_back(std::move(piece));
  }
}

void TLabel::AdjustBounds() {
  if (Loading() || !autoSize_) return;
  // Left and top stay; the label grows and shrinks to the right and downwards.
  SetBounds(Left(), Top(), textSize_.width(), textSize_.height());
}

void TLabel::Paint(QPainter& painter) {
  if (!transparent_) painter.fillRect(QRect(0, 0, Width(), Height()), PaintColor(color_));
  const QRectF clip = painter.clipBoundingRect();
  auto draw = [&](const QPointF& offset, const QColor& color) {
    painter.setPen(color);
    for (const Piece& piece : pieces_) {
      // Glyphs of an italic face lean past their pieces' advance; a margin keeps them whole.
      const QRectF area = piece.bounds.translated(offset).adjusted(-4, -4, 4, 4);
      if (!clip.isEmpty() && !area.intersects(clip)) continue;
      for (const QGlyphRun& run : piece.runs) painter.drawGlyphRun(offset, run);
    }
    for (const QRect& r : lines_) painter.fillRect(r.translated(offset.toPoint()), color);
  };
  if (Enabled()) {
    // A text in the key colour is a hole: with hard edges exactly the key colour, on the alpha
    // path not drawn at all (its smoothed edges would show as a pale green outline).
    draw(QPointF(0, 0), PaintColor(font_.Color()));
  } else {
    // Greyed and embossed: highlight one pixel down and right, then shadow in place.
    draw(QPointF(1, 1), PaintColor(clBtnHighlight));
    draw(QPointF(0, 0), PaintColor(clBtnShadow));
  }
}
