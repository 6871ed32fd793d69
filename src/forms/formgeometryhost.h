#pragma once
// What a form's size and place keeper (formgeometry_p.h) asks of the form it keeps them for. The
// form implements it.

class FormGeometryHost {
 public:
  // The form's own rule on a proposed outer size (the can-resize event), asked before every
  // change of the size while the old size still stands; it may change the proposal.
  virtual void CanResize(int& width, int& height) = 0;
  // The outer size changed: by SetBounds, or by the window manager (after the rule was applied).
  virtual void GeometryResized() = 0;

 protected:
  ~FormGeometryHost() = default;
};
