#pragma once
// What the X server holds of a window's shapes, for the see-through tests on X.
#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace xshape {

inline xcb_connection_t* X() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A shape of an X window as the server has it, in its device pixels.
inline QRegion ServerShape(xcb_window_t window, xcb_shape_kind_t kind) {
  xcb_shape_get_rectangles_reply_t* reply =
      xcb_shape_get_rectangles_reply(X(), xcb_shape_get_rectangles(X(), window, kind), nullptr);
  QRegion region;
  if (reply == nullptr) return region;
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
  for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
    region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
  std::free(reply);
  return region;
}

// Lets the repaints and the shape update they cause run.
inline void Drain() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace xshape
