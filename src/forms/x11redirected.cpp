#include "x11redirected_p.h"

#include "x11connection_p.h"

#include <QSysInfo>
#include <QWindow>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The pixmap the server keeps of `window`, or of the ancestor it redirects (a window manager's
// frame made with the window's visual), and where the window's pixels lie in it. The names are
// asked with checked requests: a window that is not redirected has none, and the error is ours
// to read, not Qt's to print. XCB_NONE where there is none of 32 bits a pixel.
xcb_pixmap_t NameRedirectedPixmap(xcb_connection_t* c, xcb_window_t window, QPoint& offset) {
  offset = QPoint();
  for (int level = 0; level < 4; ++level) {
    const auto g = XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!g) return XCB_NONE;
    const xcb_pixmap_t named = xcb_generate_id(c);
    if (const auto e =
            XTake(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, named)));
        !e) {
      // The picture's pixels are 32 bits deep; a pixmap of another depth would refuse them.
      if (g->depth == 32) return named;
      xcb_free_pixmap(c, named);
      return XCB_NONE;
    }
    const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) return XCB_NONE;
    offset += QPoint(g->x + g->border_width, g->y + g->border_width);
    window = tree->parent;
  }
  return XCB_NONE;
}

}  // namespace

bool WriteIntoXWindowPixmap(QWindow* window, const QImage& picture, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || devicePixels.isEmpty() || picture.depth() != 32 ||
      XCompositeVersion(c) < 2)  // named window pixmaps came with 0.2
    return false;
  // The picture's bytes go as they are: only to a server that reads them in this host's order.
  const bool lsbHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  if ((xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != lsbHost) return false;
  QPoint offset;
  const xcb_pixmap_t pixmap = NameRedirectedPixmap(c, XWindowOf(window), offset);
  if (pixmap == XCB_NONE) return false;
  const QRect area = devicePixels.boundingRect().intersected(picture.rect());
  if (!area.isEmpty()) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const std::vector<xcb_rectangle_t> clip = XRectangles(devicePixels);
    xcb_set_clip_rectangles(c, XCB_CLIP_ORDERING_YX_BANDED, gc, static_cast<int16_t>(offset.x()),
                            static_cast<int16_t>(offset.y()), static_cast<uint32_t>(clip.size()),
                            clip.data());
    // In bands that fit one request; the picture's rows are in the window's own pixel format.
    const std::size_t rowBytes = std::size_t(area.width()) * 4;
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int bandRows = std::max(1, int(std::min<std::size_t>(maxBytes / rowBytes, 1024)));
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
