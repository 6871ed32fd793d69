#pragma once
// What the X server holds of a window's shapes, for the see-through tests on X.
#include "tests/harness/harness.h"
#include "tests/harness/xcb.h"

#include <QRegion>

#include <xcb/shape.h>

namespace xshape {

inline xcb_connection_t* X() {
  return xcb::Connection();
}

// A shape of an X window as the server has it, in its device pixels.
inline QRegion ServerShape(xcb_window_t window, xcb_shape_kind_t kind) {
  const auto reply = xcb::Hold(
      xcb_shape_get_rectangles_reply(X(), xcb_shape_get_rectangles(X(), window, kind), nullptr));
  QRegion region;
  if (!reply) return region;
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
  for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
    region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
  return region;
}

// Lets the repaints and the shape update they cause run.
using harness::Settle;

// Holds the X server for this program alone while it lives: no other client, the window manager
// included, is served until it is let go.
struct ServerHeld {
  ServerHeld() {
    xcb_grab_server(X());
    xcb_flush(X());
  }
  ~ServerHeld() {
    xcb_ungrab_server(X());
    xcb_flush(X());
  }
  ServerHeld(const ServerHeld&) = delete;
  ServerHeld& operator=(const ServerHeld&) = delete;
};

}  // namespace xshape
