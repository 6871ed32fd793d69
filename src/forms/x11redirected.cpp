#include "x11redirected_p.h"

#include "x11_p.h"

#include <QWindow>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

bool WriteIntoXWindowPixmap(QWindow* window, const QImage& picture, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || devicePixels.isEmpty() || picture.depth() != 32)
    return false;
  const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
  if (composite == nullptr || !composite->present) return false;
  // The server answers a client's composite requests once it has asked for a version (0.2 named
  // window pixmaps).
  static xcb_connection_t* asked = nullptr;
  if (asked != c) {
    asked = c;
    std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  }
  // The pixmap is the window's own where the server redirects the window itself, else that of
  // the ancestor it redirects (a window manager's frame made with the window's visual), with the
  // window's pixels at its place inside it. The names are asked with checked requests: a window
  // that is not redirected has no pixmap, and the error is ours to read, not Qt's to print.
  auto id = static_cast<xcb_window_t>(window->winId());
  QPoint offset;
  xcb_pixmap_t pixmap = XCB_NONE;
  for (int level = 0; level < 4 && pixmap == XCB_NONE; ++level) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_pixmap_t named = xcb_generate_id(c);
    xcb_generic_error_t* e =
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, id, named));
    if (e == nullptr) {
      // The picture's pixels are 32 bits deep; a pixmap of another depth would refuse them.
      if (g != nullptr && g->depth == 32)
        pixmap = named;
      else
        xcb_free_pixmap(c, named);
      std::free(g);
      if (pixmap == XCB_NONE) return false;
      break;
    }
    std::free(e);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    const bool up =
        tree != nullptr && g != nullptr && tree->parent != tree->root && tree->parent != XCB_NONE;
    if (up) {
      offset += QPoint(g->x + g->border_width, g->y + g->border_width);
      id = tree->parent;
    }
    std::free(tree);
    std::free(g);
    if (!up) return false;
  }
  if (pixmap == XCB_NONE) return false;
  const QRect area = devicePixels.boundingRect().intersected(picture.rect());
  if (!area.isEmpty()) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    std::vector<xcb_rectangle_t> clip;
    clip.reserve(static_cast<std::size_t>(devicePixels.rectCount()));
    for (const QRect& r : devicePixels)
      clip.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                      static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_set_clip_rectangles(c, XCB_CLIP_ORDERING_YX_BANDED, gc, static_cast<int16_t>(offset.x()),
                            static_cast<int16_t>(offset.y()), static_cast<uint32_t>(clip.size()),
                            clip.data());
    // In bands that fit one request; the picture's rows are the window's own pixel format.
    const std::size_t rowBytes = std::size_t(area.width()) * 4;
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int bandRows = std::max<int>(1, int(std::min<std::size_t>(maxBytes / rowBytes, 1024)));
    std::vector<uint8_t> band;
    for (int y = area.top(); y <= area.bottom(); y += bandRows) {
      const int rows = std::min(bandRows, area.bottom() + 1 - y);
      band.resize(rowBytes * std::size_t(rows));
      for (int i = 0; i < rows; ++i)
        std::memcpy(band.data() + rowBytes * std::size_t(i),
                    picture.constScanLine(y + i) + std::size_t(area.left()) * 4, rowBytes);
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(area.width()),
                    static_cast<uint16_t>(rows), static_cast<int16_t>(offset.x() + area.left()),
                    static_cast<int16_t>(offset.y() + y), 0, 32, static_cast<uint32_t>(band.size()),
                    band.data());
    }
    xcb_free_gc(c, gc);
  }
  xcb_free_pixmap(c, pixmap);
  return true;
}
