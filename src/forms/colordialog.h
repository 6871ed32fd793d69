#pragma once
// The colour picker, run modally.

#include "events.h"
#include "graphics.h"

#include <functional>
#include <optional>

class TColorDialog : public TComponent {
 public:
  using TComponent::TComponent;

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  // Kept for the layout; Qt's picker has one look.
  void SetCtl3D(bool on) { ctl3D_ = on; }

  // Shows the picker, starting at Color: true with Color set to the choice when the user
  // confirms, false when the user cancels. The event loop runs on meanwhile, timers included.
  bool Execute();

  // For tests: answers in place of the user (a colour confirms, no value cancels).
  static std::function<std::optional<TColor>(TColor initial)> TestAnswer;

 private:
  TColor color_ = clBlack;
  bool ctl3D_ = true;
};
