/*
 * Declares a graphic control that paints only a bevel: Shape picks a single cut edge (bsBox) or an
 * etched double frame (bsFrame), Style picks lowered or raised, and each setter repaints.
 */
#pragma once
// A bevel: an etched frame painted by the form, nothing filled.

#include "control.h"

enum class TBevelShape { bsBox, bsFrame };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle style);
  void Paint(QPainter& painter) override;
  TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Grouping; }

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};
