#pragma once
// What the see-through upkeep of a window (seethroughwindow_p.h) asks of the form that owns the
// window. The form implements it.

#include <QRegion>

struct SeeThroughStep;

class SeeThroughWindowHost {
 public:
  // Where the window takes the pointer on the alpha path besides its painted pixels (the
  // controls that take it over their whole rectangle), in its logical pixels.
  virtual QRegion PointerAreas() const = 0;
  // A step of the shape path goes first to whatever keeps a part of the window on the X server
  // (the gliding text, formglide_p.h): true where that sent the window's shape itself. Asked on
  // every step of the shape path, whether the shape changed or not.
  virtual bool ShapeStep(const SeeThroughStep& step) = 0;

 protected:
  ~SeeThroughWindowHost() = default;
};
