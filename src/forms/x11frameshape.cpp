#include "x11frameshape_p.h"

#include "x11connection_p.h"

#include <QElapsedTimer>
#include <QRect>
#include <QRegion>

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <vector>

namespace {

// A frame that carries no shape of its own is asked again after this long: the window manager
// shapes it once it has seen the window's first shape.
constexpr qint64 kAskAgainMs = 1000;

struct Followed {
  xcb_window_t window = XCB_NONE;
  // What is known of the frame, asked for again after a reparent, a new place of the window in
  // the frame, or a new size of the frame.
  bool known = false;
  xcb_window_t frame = XCB_NONE;  // the window's top-level ancestor; none to follow
  bool shaped = false;
  // Not to be followed until the frame changes: no frame, or one without an alpha channel.
  bool settled = false;
  QPoint at;  // the window's place in the frame
  QElapsedTimer asked;
  // The server's regions: the frame's decorations, and the frame's new shape.
  xcb_xfixes_region_t decorations = XCB_NONE, shape = XCB_NONE;
};

class FrameShapeWatch final : public XEventFilter {
 public:
  std::vector<Followed> windows;
  uint8_t shapeNotify = 0;

  Followed* Find(xcb_window_t window) {
    for (Followed& f : windows)
      if (f.window == window) return &f;
    return nullptr;
  }

  void Learn(xcb_connection_t* c, Followed& f) {
    f.known = true;
    f.asked.start();
    f.shaped = false;
    f.settled = true;
    const xcb_window_t before = f.frame;
    f.frame = XCB_NONE;
    xcb_window_t top = f.window, root = XCB_NONE;
    for (int depth = 0; depth < 16; ++depth) {
      const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
      if (!tree || tree->parent == XCB_NONE) return;
      root = tree->root;
      if (tree->parent == tree->root) break;
      top = tree->parent;
    }
    if (top == f.window) return;
    const auto cookieAt = xcb_translate_coordinates(c, f.window, top, 0, 0);
    const auto cookieOwn = xcb_get_geometry(c, f.window);
    const auto cookieTop = xcb_get_geometry(c, top);
    const auto cookieRoot = xcb_get_geometry(c, root);
    const auto cookieExtents = xcb_shape_query_extents(c, top);
    const auto at = XTake(xcb_translate_coordinates_reply(c, cookieAt, nullptr));
    const auto own = XTake(xcb_get_geometry_reply(c, cookieOwn, nullptr));
    const auto frame = XTake(xcb_get_geometry_reply(c, cookieTop, nullptr));
    const auto screen = XTake(xcb_get_geometry_reply(c, cookieRoot, nullptr));
    const auto extents = XTake(xcb_shape_query_extents_reply(c, cookieExtents, nullptr));
    if (!at || !own || !frame || !screen || !extents) return;
    // A window as large as the screen holding ours is a virtual root, not a frame.
    if (frame->width >= screen->width && frame->height >= screen->height) return;
    if (frame->depth != 32) return;
    f.settled = false;
    if (top != before) {
      // Its new size and its end are reported to the program too.
      const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      XDropError(c, xcb_change_window_attributes_checked(c, top, XCB_CW_EVENT_MASK, &mask));
    }
    f.frame = top;
    // Told when the window manager first shapes the frame (it does once the window has a shape);
    // not after, when the frame's shape changes at every step.
    shapeNotify = xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    XDropError(c, xcb_shape_select_input_checked(c, top, extents->bounding_shaped ? 0 : 1));
    if (!extents->bounding_shaped) return;
    const auto shape = XTake(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, top, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!shape) return;
    QRegion decorations;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(shape.get());
    for (int i = 0, n = xcb_shape_get_rectangles_rectangles_length(shape.get()); i < n; ++i)
      decorations += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    f.at = QPoint(at->dst_x, at->dst_y);
    decorations -= QRect(f.at, QSize(own->width, own->height));
    if (f.decorations == XCB_NONE) {
      f.decorations = xcb_generate_id(c);
      xcb_xfixes_create_region(c, f.decorations, 0, nullptr);
    }
    XSetRegion(c, f.decorations, decorations);
    f.shaped = true;
  }

  bool IsFollowed(xcb_connection_t* c, Followed& f) {
    if (f.known && !f.shaped && !f.settled && f.asked.elapsed() >= kAskAgainMs) f.known = false;
    if (!f.known) Learn(c, f);
    return f.shaped && f.frame != XCB_NONE;
  }

  // The frame's shape: its decorations, and round them the window's shape as the server holds it
  // now (intersected with `within`, where given), at its place in the frame. No round trip.
  void Send(xcb_connection_t* c, Followed& f, xcb_xfixes_region_t within) {
    if (f.shape != XCB_NONE) xcb_xfixes_destroy_region(c, f.shape);
    f.shape = xcb_generate_id(c);
    xcb_xfixes_create_region_from_window(c, f.shape, f.window, XCB_SHAPE_SK_BOUNDING);
    if (within != XCB_NONE) xcb_xfixes_intersect_region(c, f.shape, within, f.shape);
    xcb_xfixes_translate_region(c, f.shape, static_cast<int16_t>(f.at.x()),
                                static_cast<int16_t>(f.at.y()));
    xcb_xfixes_union_region(c, f.shape, f.decorations, f.shape);
    XDropError(c, xcb_xfixes_set_window_shape_region_checked(c, f.frame, XCB_SHAPE_SK_BOUNDING, 0,
                                                             0, f.shape));
  }

  void Stop(xcb_connection_t* c, xcb_window_t window) {
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [&](const Followed& f) { return f.window == window; });
    if (it == windows.end()) return;
    for (xcb_xfixes_region_t r : {it->decorations, it->shape})
      if (r != XCB_NONE) xcb_xfixes_destroy_region(c, r);
    windows.erase(it);
  }

 protected:
  void Handle(const xcb_generic_event_t& event) override {
    if (shapeNotify != 0 && (event.response_type & 0x7F) == shapeNotify) {
      const auto& e = reinterpret_cast<const xcb_shape_notify_event_t&>(event);
      for (Followed& f : windows)
        if (f.frame != XCB_NONE && f.frame == e.affected_window && !f.shaped) f.known = false;
      return;
    }
    switch (event.response_type & 0x7F) {
      case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        Forget(e.window);
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        // The window's place in its parent, or the frame's size.
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        Forget(e.window);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        Forget(e.window);
        break;
      }
      default:
        break;
    }
  }
  void Forget() override { windows.clear(); }

 private:
  void Forget(xcb_window_t window) {
    for (Followed& f : windows)
      if (f.window == window || (f.frame != XCB_NONE && f.frame == window)) f.known = false;
  }
};
FrameShapeWatch frameShapeWatch;

}  // namespace

bool XFrameShapeFollowed(xcb_connection_t* c, xcb_window_t window) {
  if (c == nullptr || window == XCB_NONE || !XHasShape(c) || XFixesVersion(c) < 2) return false;
  Followed* f = frameShapeWatch.Find(window);
  if (f == nullptr) {
    frameShapeWatch.Install();
    frameShapeWatch.windows.push_back({});
    f = &frameShapeWatch.windows.back();
    f->window = window;
  }
  return frameShapeWatch.IsFollowed(c, *f);
}

void ShrinkXFrameShape(xcb_connection_t* c, xcb_window_t window, xcb_xfixes_region_t next) {
  Followed* f = c != nullptr ? frameShapeWatch.Find(window) : nullptr;
  if (f != nullptr && f->known && f->shaped) frameShapeWatch.Send(c, *f, next);
}

void FollowXFrameShape(xcb_connection_t* c, xcb_window_t window) {
  Followed* f = c != nullptr ? frameShapeWatch.Find(window) : nullptr;
  if (f != nullptr && f->known && f->shaped) frameShapeWatch.Send(c, *f, XCB_NONE);
}

void StopFollowingXFrameShape(xcb_connection_t* c, xcb_window_t window) {
  if (c == nullptr) return;
  frameShapeWatch.Stop(c, window);
}
