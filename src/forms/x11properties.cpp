#include "x11properties_p.h"

#include "x11connection_p.h"

#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <memory>

// Last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool XRequestClientSize(QWindow* window, QSize size, Qt::Orientations which) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  // The X server counts device pixels.
  const qreal ratio = window->devicePixelRatio();
  uint16_t mask = 0;
  uint32_t values[2];
  int n = 0;
  if (which & Qt::Horizontal) {
    mask |= XCB_CONFIG_WINDOW_WIDTH;
    values[n++] = static_cast<uint32_t>(qRound(size.width() * ratio));
  }
  if (which & Qt::Vertical) {
    mask |= XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<uint32_t>(qRound(size.height() * ratio));
  }
  if (mask == 0) return true;
  xcb_configure_window(c, XWindowOf(window), mask, values);
  xcb_flush(c);
  return true;
}

bool XRequestFrameGeometry(QWindow* window, QPoint corner, QSize size, QMargins frame) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  const xcb_window_t id = XWindowOf(window);
  // The window's gravity (in WM_NORMAL_HINTS, which Qt sets) tells the window manager what a
  // requested place means: the native window's own corner (static gravity) or the frame's
  // (north-west, the default).
  xcb_size_hints_t hints;
  const bool staticGravity = xcb_icccm_get_wm_normal_hints_reply(
                                 c, xcb_icccm_get_wm_normal_hints(c, id), &hints, nullptr) != 0 &&
                             (hints.flags & XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY) != 0 &&
                             hints.win_gravity == XCB_GRAVITY_STATIC;
  const QPoint place = staticGravity ? corner + QPoint(frame.left(), frame.top()) : corner;
  // The X server counts device pixels.
  const qreal ratio = window->devicePixelRatio();
  auto device = [ratio](int v) { return static_cast<uint32_t>(qRound(v * ratio)); };
  const uint32_t values[] = {device(place.x()), device(place.y()), device(size.width()),
                             device(size.height())};
  xcb_configure_window(c, id,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
  return true;
}

void SetXWindowName(QWindow* window, const QString& name) {
  xcb_connection_t* c = XConnection();
  Display* d = XLibDisplay();
  if (c == nullptr || d == nullptr || window == nullptr) return;
  // Xlib's conversion for the ICCCM: STRING (Latin-1) when every character is in Latin-1, else
  // COMPOUND_TEXT, each run of other characters in the first ISO 8859 set that holds it ("ő" in
  // ISO 8859-2, ESC - B ... ), in UTF-8 (ESC % G ... ESC % @) where none does. It reads UTF-8
  // whatever the locale, in any locale Xlib knows (C and C.UTF-8 among them; Qt has set the
  // program's locale from the environment, which Xlib follows). In one it does not know, the
  // name stays as Qt wrote it.
  QByteArray utf8 = name.toUtf8();
  char* list[] = {utf8.data()};
  XTextProperty text{};
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &text) < 0) return;
  const std::unique_ptr<unsigned char, int (*)(void*)> held(text.value, XFree);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, XWindowOf(window), XCB_ATOM_WM_NAME,
                      static_cast<xcb_atom_t>(text.encoding), static_cast<uint8_t>(text.format),
                      static_cast<uint32_t>(text.nitems), text.value);
  xcb_flush(c);
}
