#pragma once
// What the gliding text of a see-through form (formglide_p.h) asks of the form. The form
// implements it; the controls themselves the glide reads through the form's TControlParent.

#include "graphics.h"

#include <QRect>
#include <QSize>

class FormGlideHost {
 public:
  // Qt paints this rectangle of the client area again (the form's own way of repainting).
  virtual void RepaintClientRect(const QRect& rect) = 0;
  virtual QSize ClientSize() const = 0;
  // Whether the form's background is the key colour, and the key colour.
  virtual bool BackgroundIsKey() const = 0;
  virtual TColor KeyColor() const = 0;
  // Whether the window can be seen now (not minimised, not covered by other windows): while it
  // cannot, the text keeps its place and state but nothing is sent to the X server.
  virtual bool WindowSeen() const = 0;

 protected:
  ~FormGlideHost() = default;
};
