#pragma once
// The see-through window: which way it shows its key colour as holes, the shape of the pixels it
// paints (seethroughshape.h) and the pixel arithmetic under it (seethroughpixels.h). Pure picture
// and region arithmetic: nothing here talks to a window system.

#include "seethroughpixels.h"
#include "seethroughshape.h"

// The two ways a window shows what is painted in its key colour as holes (both keep the frame):
// - Shape: on an X server without a compositing manager, the window's 1-bit shape is the set of
//   pixels not in the key colour; text has hard edges, since a blended edge pixel would be
//   neither in nor out.
// - Alpha: where a compositing manager runs (and on Wayland), a window with an alpha channel
//   leaves what would be key colour transparent and smooths its text; its shape (on X) or input
//   region (on Wayland) is the set of painted pixels, so the pointer passes through the holes.
// None: the platform offers neither, and the window shows its background colour.
enum class TSeeThroughPath { None, Shape, Alpha };

// What the platform under a window offers.
struct TSeeThroughOffer {
  bool shapes = false;       // the window can be given a shape (or an input region)
  bool alphaWindow = false;  // the window has an alpha channel
  bool compositor = false;   // a compositing manager blends windows with what lies behind
};
TSeeThroughPath ChooseSeeThroughPath(const TSeeThroughOffer& offer);
