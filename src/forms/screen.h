#pragma once
// The screen the program runs on.

#include "component.h"

#include <QPoint>

class TScreen : public TObject {
 public:
  // Layouts are written at 96 pixels per inch; Qt's own scaling maps them onto denser screens.
  int PixelsPerInch() const { return 96; }
  // Size of the primary screen, in the same pixels as the layout.
  int Width() const;
  int Height() const;
  QPoint CursorPos() const;
};

extern TScreen* Screen;
