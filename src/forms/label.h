#pragma once
// A label: a graphic control that shows one line of text and sizes itself to it.

#include "control.h"
#include "graphics.h"

#include <QGlyphRun>
#include <QRectF>
#include <QRegion>

#include <memory>
#include <vector>

class QTextLayout;

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  ~TLabel() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TFont* Font() { return &font_; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  // "&" marks the next letter as the accelerator, underlined; "&&" shows one "&".
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);

  void Paint(QPainter& painter) override;
  void Loaded() override;

  // The text as drawn (accelerator marks resolved) and the position of the underlined letter.
  const QString& DisplayText() const { return displayText_; }
  int AccelIndex() const { return accelIndex_; }

  // A screen reader reads the text as shown, and hears of a new one once; moving is silent.
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::StaticText; }
  QString AccessibleName() const override { return displayText_; }
  QRect AccessibleCharacterRect(int offset) const override;
  int AccessibleOffsetAt(QPoint pos) const override;

 private:
  void TextChanged();
  // TextChanged, and a screen reader told when the text as shown is another.
  void CaptionChanged();
  void BuildLayout();
  void AdjustBounds();

  QString caption_;
  TFont font_;
  TColor color_ = clBtnFace;
  bool transparent_ = false;
  bool autoSize_ = true;
  bool showAccelChar_ = true;

  // Laid out once per change of caption or font; painting only picks the pieces it needs.
  QString displayText_;
  int accelIndex_ = -1;
  struct Piece {
    QRectF bounds;
    QList<QGlyphRun> runs;
  };
  std::vector<Piece> pieces_;
  std::vector<QRect> lines_;  // strike-out and underlines
  QSize textSize_;
  qreal ascent_ = 0;
};
