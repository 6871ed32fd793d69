#include "x11visibility_p.h"

#include "x11connection_p.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace {

// The root's children's changes come to every filter installed after the pointer's watch
// (x11pointer), which takes them from Qt where Qt did not ask for them: the application follows
// the pointer as it starts, before it makes a form's native window and this watch with it (the
// filter installed last sees an event first).
class SeenWatch final : public XEventFilter {
 public:
  xcb_window_t window = XCB_NONE;
  xcb_window_t root = XCB_NONE;
  // The window's top-level ancestor (its frame, or itself), looked for again after a reparent.
  xcb_window_t top = XCB_NONE;
  QPointer<QObject> context;
  std::function<void(bool)> changed;
  bool mapped = true;
  bool obscured = false;  // the X server says so (VisibilityNotify)
  bool covered = false;   // the windows stacked above the frame cover it
  bool seen = true;
  bool told = true;  // the answer `changed` was last given
  bool checkQueued = false;

  void QueueCheck() {
    if (checkQueued) return;
    checkQueued = true;
    Later([this] {
      checkQueued = false;
      Check();
    });
  }

 protected:
  void Handle(const xcb_generic_event_t& event) override {
    if (window == XCB_NONE) return;
    switch (event.response_type & 0x7F) {
      case XCB_VISIBILITY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
        if (e.window != window) return;
        obscured = e.state == XCB_VISIBILITY_FULLY_OBSCURED;
        Decide();
        return;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY: {
        // Both name the window selected on and the window mapped in the same places.
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (e.event == window && e.window == window) {
          mapped = (event.response_type & 0x7F) == XCB_MAP_NOTIFY;
          Decide();
        } else if (e.event == root) {
          QueueCheck();
        }
        return;
      }
      case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (e.window == window) top = XCB_NONE;
        if (e.window == window || e.event == root) QueueCheck();
        return;
      }
      case XCB_CONFIGURE_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
      case XCB_DESTROY_NOTIFY: {
        // All of them name the window they were selected on in the same place.
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if ((event.response_type & 0x7F) == XCB_DESTROY_NOTIFY && e.window == window) {
          Forget();
          return;
        }
        if (e.event == root || e.window == window) QueueCheck();
        return;
      }
      default:
        return;
    }
  }

  // Qt does not ask for the window's visibility and would not know the event.
  bool OursAlone(const xcb_generic_event_t& event) const override {
    return window != XCB_NONE && (event.response_type & 0x7F) == XCB_VISIBILITY_NOTIFY &&
           reinterpret_cast<const xcb_visibility_notify_event_t&>(event).window == window;
  }

  void Forget() override {
    window = root = top = XCB_NONE;
    context = nullptr;
    changed = nullptr;
    mapped = true;
    obscured = covered = false;
    seen = told = true;
  }

 private:
  void Decide() {
    seen = mapped && !obscured && !covered;
    if (seen == told) return;
    Later([this] {
      if (window == XCB_NONE || context == nullptr || seen == told) return;
      told = seen;
      if (changed) changed(seen);
    });
  }

  xcb_window_t FindTop(xcb_connection_t* c) const {
    xcb_window_t w = window;
    for (int depth = 0; depth < 16; ++depth) {
      const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
      if (!tree || tree->parent == XCB_NONE) return XCB_NONE;
      if (tree->parent == tree->root) return w;
      w = tree->parent;
    }
    return XCB_NONE;
  }

  // Whether plain windows above the window's top-level ancestor cover it whole: asked in one
  // round trip for all of them, on a change of a top-level window only.
  void Check() {
    xcb_connection_t* c = XConnection();
    if (c == nullptr || window == XCB_NONE) return;
    if (top == XCB_NONE) top = FindTop(c);
    bool nowCovered = false;
    const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (tree && top != XCB_NONE) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      const int count = xcb_query_tree_children_length(tree.get());
      const auto at = std::find(children, children + count, top);
      if (at != children + count) {
        const bool shapes = XHasShape(c);
        struct Asked {
          xcb_get_window_attributes_cookie_t attributes;
          xcb_get_geometry_cookie_t geometry;
          xcb_shape_query_extents_cookie_t shape;
          xcb_get_property_cookie_t opacity;
        };
        // A window made see-through by the compositing manager (transset, a desktop's window
        // rule) shows what is beneath it.
        const xcb_atom_t opacityAtom = XAtom(QByteArrayLiteral("_NET_WM_WINDOW_OPACITY"));
        std::vector<Asked> asked;
        const auto ownGeometry = xcb_get_geometry(c, top);
        for (const xcb_window_t* w = at + 1; w != children + count; ++w) {
          asked.push_back(
              {xcb_get_window_attributes(c, *w), xcb_get_geometry(c, *w),
               shapes ? xcb_shape_query_extents(c, *w) : xcb_shape_query_extents_cookie_t{0},
               opacityAtom != XCB_NONE
                   ? xcb_get_property(c, 0, *w, opacityAtom, XCB_ATOM_CARDINAL, 0, 1)
                   : xcb_get_property_cookie_t{0}});
        }
        const auto own = XTake(xcb_get_geometry_reply(c, ownGeometry, nullptr));
        QRegion above;
        for (const Asked& a : asked) {
          const auto attributes = XTake(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
          const auto geometry = XTake(xcb_get_geometry_reply(c, a.geometry, nullptr));
          const auto shape = shapes ? XTake(xcb_shape_query_extents_reply(c, a.shape, nullptr))
                                    : XReply<xcb_shape_query_extents_reply_t>();
          const auto opacity = opacityAtom != XCB_NONE
                                   ? XTake(xcb_get_property_reply(c, a.opacity, nullptr))
                                   : XReply<xcb_get_property_reply_t>();
          const bool translucent =
              opacity && opacity->format == 32 &&
              xcb_get_property_value_length(opacity.get()) >= 4 &&
              *static_cast<const uint32_t*>(xcb_get_property_value(opacity.get())) != 0xFFFFFFFFu;
          if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
              attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || geometry->depth == 32 ||
              (shape && shape->bounding_shaped != 0) || translucent)
            continue;
          const int border = geometry->border_width;
          above += QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                         geometry->height + 2 * border);
        }
        if (own) {
          const int border = own->border_width;
          const QRect place(own->x, own->y, own->width + 2 * border, own->height + 2 * border);
          nowCovered = QRegion(place).subtracted(above).isEmpty();
        }
      }
    }
    covered = nowCovered;
    Decide();
  }
};
SeenWatch seenWatch;

// Adds `bits` to what this program asks of `w`'s events, keeping what it (Qt) asked already.
void SelectMore(xcb_connection_t* c, xcb_window_t w, uint32_t bits) {
  const auto attributes =
      XTake(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  if (!attributes || (attributes->your_event_mask & bits) == bits) return;
  const uint32_t mask = attributes->your_event_mask | bits;
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

void WatchXWindowSeen(QWindow* window, QObject* context, std::function<void(bool seen)> changed) {
  xcb_connection_t* c = XConnection();
  const xcb_window_t id = XWindowOf(window);
  if (c == nullptr || id == XCB_NONE) return;
  seenWatch.Install();
  seenWatch.window = id;
  seenWatch.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  seenWatch.top = XCB_NONE;
  seenWatch.context = context;
  seenWatch.changed = std::move(changed);
  seenWatch.mapped = true;
  seenWatch.obscured = seenWatch.covered = false;
  seenWatch.seen = seenWatch.told = true;
  SelectMore(c, id, XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  SelectMore(c, seenWatch.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  xcb_flush(c);
  seenWatch.QueueCheck();
}
