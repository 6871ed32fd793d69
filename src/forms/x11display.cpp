/*
 * Opens and at once closes a private xcb connection to test the display.
 */
#include "x11display_p.h"

#include <xcb/xcb.h>

bool XDisplayAccepts(const QByteArray& display) {
  xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
  const bool accepted = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return accepted;
}
