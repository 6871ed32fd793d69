#include "x11properties_p.h"

#include "x11connection_p.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

namespace {

// WM_NAME's text: Latin-1 bytes typed STRING when every character is in Latin-1; else
// COMPOUND_TEXT, whose initial state is Latin-1 too, with each run of other characters in a UTF-8
// segment (ESC % G ... ESC % @), as Xlib writes them in a UTF-8 locale.
std::pair<QByteArray, bool> NameText(const QString& name) {
  const QList<uint> chars = name.toUcs4();
  const bool latin1 = std::all_of(chars.begin(), chars.end(), [](uint c) { return c <= 0xFF; });
  if (latin1) return {name.toLatin1(), false};
  QByteArray text;
  bool inUtf8 = false;
  for (const uint c : chars) {
    if ((c > 0xFF) != inUtf8) {
      text += inUtf8 ? "\x1b%@" : "\x1b%G";
      inUtf8 = !inUtf8;
    }
    if (inUtf8) {
      const char32_t one = c;
      text += QString::fromUcs4(&one, 1).toUtf8();
    } else {
      text += static_cast<char>(c);
    }
  }
  if (inUtf8) text += "\x1b%@";
  return {text, true};
}

}  // namespace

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
  bool staticGravity = false;
  const auto hints = XTake(xcb_get_property_reply(
      c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr));
  if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 18 * 4) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
    constexpr uint32_t kWinGravity = 1u << 9;
    staticGravity = (v[0] & kWinGravity) != 0 && v[17] == XCB_GRAVITY_STATIC;
  }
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
  if (c == nullptr || window == nullptr) return;
  const auto [text, compound] = NameText(name);
  const xcb_atom_t type = compound ? XAtom("COMPOUND_TEXT") : xcb_atom_t{XCB_ATOM_STRING};
  if (type == XCB_NONE) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, XWindowOf(window), XCB_ATOM_WM_NAME, type, 8,
                      static_cast<uint32_t>(text.size()), text.constData());
  xcb_flush(c);
}
