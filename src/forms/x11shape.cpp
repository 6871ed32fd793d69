#include "x11shape_p.h"

#include "x11connection_p.h"
#include "x11frameshape_p.h"

#include <QRect>
#include <QRegion>
#include <QSize>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <vector>

namespace {

// One window on the alpha path: its input shape, and what is known of the frame round it.
struct FramedInput {
  xcb_window_t window = XCB_NONE;
  QRegion input;  // the window's input shape as last set, in its device pixels
  // The frame: the window's top-level ancestor (none while the window is a top-level window
  // itself), looked for again after every reparent.
  bool frameFound = false;
  xcb_window_t frame = XCB_NONE;
  // The window's place and size in the frame and the frame's size, asked for again after the
  // window or the frame changed size or place in its parent.
  bool placeKnown = false;
  QRect place;
  QSize frameSize;
  // The window's geometry in its parent as the X server last reported it.
  QRect configured;
  // The extents of the frame's input shape as the program last set it, and how often since the
  // last step it was set again after the window manager had set one of its own.
  QRect frameExtents;
  int retakes = 0;
  bool resendQueued = false;
  // Whether the window manager copies the window's input shape onto its frame whenever the
  // window's changes (openbox does, leaving its title bar out): the frame is then cut once, after
  // that copy, rather than before it and again after it. `copyAwaited` is set from a change of
  // the window's input shape until the copy comes; one that never came before the next change
  // says the window manager no longer copies.
  bool wmCopies = false;
  bool copyAwaited = false;
  // The server's regions: the window's input, the frame less the window, the frame's input.
  // The window's input region stands at `inputAt` in the server's copy.
  xcb_xfixes_region_t input_ = XCB_NONE, around_ = XCB_NONE, frameInput_ = XCB_NONE;
  QPoint inputAt;
};

// The windows whose input shape is cut, and the X events that change their frames: a reparent
// (a new frame, or none), a new size or place of the window in the frame, a new size of the
// frame, a frame destroyed. Each is cut again shortly after, once for all events of the moment.
class FrameInputWatch final : public XEventFilter {
 public:
  std::vector<FramedInput> windows;

  FramedInput* Find(xcb_window_t window) {
    for (FramedInput& f : windows)
      if (f.window == window) return &f;
    return nullptr;
  }

  uint8_t shapeNotify = 0;

  // Sets the window's input shape (`own`) and its frame's.
  void Send(xcb_connection_t* c, FramedInput& f, bool own) {
    const bool regions = XFixesVersion(c) >= 2;
    if (regions && f.input_ == XCB_NONE) {
      for (xcb_xfixes_region_t* r : {&f.input_, &f.around_, &f.frameInput_}) {
        *r = xcb_generate_id(c);
        xcb_xfixes_create_region(c, *r, 0, nullptr);
      }
    }
    if (!f.frameFound) FindFrame(c, f);
    if (f.frame != XCB_NONE && !f.placeKnown) ReadPlace(c, f);
    const std::vector<xcb_rectangle_t> rects =
        own ? XRectangles(f.input) : std::vector<xcb_rectangle_t>();
    bool framed = f.frame != XCB_NONE && f.placeKnown;
    if (own && framed && f.wmCopies) {
      if (f.copyAwaited) {
        f.wmCopies = false;
      } else {
        // Cut once the window manager's copy is there (Handle); meanwhile the frame keeps the
        // cut before, which differs from this one by a step of the text.
        framed = false;
      }
    }
    f.copyAwaited = own && f.frame != XCB_NONE;
    if (framed)
      f.frameExtents =
          Around(f).boundingRect().united(f.input.boundingRect().translated(f.place.topLeft()));
    if (regions) {
      // The rectangles go to the server once, for both windows.
      if (own) {
        xcb_xfixes_set_region(c, f.input_, static_cast<uint32_t>(rects.size()), rects.data());
        f.inputAt = QPoint();
        xcb_xfixes_set_window_shape_region(c, f.window, XCB_SHAPE_SK_INPUT, 0, 0, f.input_);
      }
      if (framed) {
        const QPoint by = f.place.topLeft() - f.inputAt;
        if (!by.isNull())
          xcb_xfixes_translate_region(c, f.input_, static_cast<int16_t>(by.x()),
                                      static_cast<int16_t>(by.y()));
        f.inputAt = f.place.topLeft();
        xcb_xfixes_union_region(c, f.input_, f.around_, f.frameInput_);
        XDropError(c, xcb_xfixes_set_window_shape_region_checked(c, f.frame, XCB_SHAPE_SK_INPUT, 0,
                                                                 0, f.frameInput_));
      }
    } else {
      if (own)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                             f.window, 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
      if (framed) {
        const std::vector<xcb_rectangle_t> frameRects =
            XRectangles(Around(f).united(f.input.translated(f.place.topLeft())));
        XDropError(c, xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                   XCB_CLIP_ORDERING_YX_BANDED, f.frame, 0, 0,
                                                   static_cast<uint32_t>(frameRects.size()),
                                                   frameRects.data()));
      }
    }
    xcb_flush(c);
  }

  // The window and its frame take the pointer everywhere again, and the frame is let go.
  void Reset(xcb_connection_t* c, xcb_window_t window) {
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
    FramedInput* f = Find(window);
    if (f != nullptr) {
      if (f->frameFound && f->frame != XCB_NONE) {
        XDropError(c, xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, f->frame, 0,
                                             0, XCB_NONE));
        LetGo(c, f->frame);
      }
      Drop(c, *f);
    }
    xcb_flush(c);
  }

 protected:
  void Handle(const xcb_generic_event_t& event) override {
    if (windows.empty()) return;
    // Openbox copies the window's input shape onto its frame whenever it changes, title bar
    // left out: the frame's is set again after it, a few times a step at most in case another
    // window manager insists.
    if (shapeNotify != 0 && event.response_type == shapeNotify) {
      const auto& e = reinterpret_cast<const xcb_shape_notify_event_t&>(event);
      const QRect extents(e.extents_x, e.extents_y, e.extents_width, e.extents_height);
      for (FramedInput& f : windows) {
        if (e.affected_window != f.frame || f.frame == XCB_NONE ||
            e.shape_kind != XCB_SHAPE_SK_INPUT || (e.shaped != 0 && extents == f.frameExtents) ||
            f.retakes >= kRetakes)
          continue;
        // A frame shape of the window manager's own after the window's changed: its copy.
        if (f.copyAwaited) {
          f.wmCopies = true;
          f.copyAwaited = false;
        }
        ++f.retakes;
        // At once where nothing need be asked of the server: meanwhile the title bar takes no
        // pointer.
        if (f.frameFound && f.placeKnown)
          Send(XConnection(), f, false);
        else
          Resend(f);
      }
      return;
    }
    switch (event.response_type) {
      // (Those the window manager sends itself, with 0x80 set, tell nothing of the frame: a
      // synthetic ConfigureNotify gives the window's place on the screen.)
      case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        for (FramedInput& f : windows) {
          if (f.window != e.window) continue;
          f.frameFound = false;
          Resend(f);
        }
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // A change of stacking alone (raising the frame, say) changes nothing.
        const QRect geometry(e.x, e.y, e.width, e.height);
        for (FramedInput& f : windows) {
          const bool own = e.window == f.window && geometry != f.configured;
          const bool frame =
              e.window == f.frame && f.frame != XCB_NONE && geometry.size() != f.frameSize;
          if (own) f.configured = geometry;
          if (!own && !frame) continue;
          f.placeKnown = false;
          Resend(f);
        }
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        for (FramedInput& f : windows) {
          if (f.window == e.window) {
            Drop(XConnection(), f);
            break;
          }
        }
        for (FramedInput& f : windows) {
          if (f.frame != e.window) continue;
          f.frame = XCB_NONE;
          f.frameFound = false;
        }
        break;
      }
      default:
        break;
    }
  }

 private:
  // The windows of an application that is gone went with its connection, and what the server
  // kept for them.
  void Forget() override {
    windows.clear();
    shapeNotify = 0;
  }

  // Frees what the server keeps for a window, and forgets it.
  void Drop(xcb_connection_t* c, FramedInput& f) {
    if (f.input_ != XCB_NONE) {
      for (xcb_xfixes_region_t r : {f.input_, f.around_, f.frameInput_})
        xcb_xfixes_destroy_region(c, r);
    }
    windows.erase(windows.begin() + (&f - windows.data()));
  }

  static constexpr int kRetakes = 2;

  // The frame less the window, in the frame's coordinates.
  static QRegion Around(const FramedInput& f) {
    return QRegion(QRect(QPoint(), f.frameSize)).subtracted(QRegion(f.place));
  }

  void FindFrame(xcb_connection_t* c, FramedInput& f) {
    // The frame stands on the root, or on a virtual root that a window manager of the old kind
    // lays over it (one the size of the screen, holding every frame: not to be cut).
    std::vector<xcb_window_t> roots;
    xcb_window_t top = f.window;
    for (int depth = 0; depth < 16; ++depth) {
      const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
      if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) break;
      if (depth == 0) roots = VirtualRoots(c, tree->root);
      if (std::find(roots.begin(), roots.end(), tree->parent) != roots.end()) break;
      top = tree->parent;
    }
    const xcb_window_t frame = top != f.window ? top : XCB_NONE;
    if (frame != f.frame) {
      if (f.frame != XCB_NONE) LetGo(c, f.frame);
      // Its changes of size and shape (and its end) are reported to the program too.
      if (frame != XCB_NONE) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        XDropError(c, xcb_change_window_attributes_checked(c, frame, XCB_CW_EVENT_MASK, &mask));
        XDropError(c, xcb_shape_select_input_checked(c, frame, 1));
        shapeNotify = xcb_get_extension_data(c, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
      }
      f.frame = frame;
      f.placeKnown = false;
    }
    f.frameFound = true;
  }

  static std::vector<xcb_window_t> VirtualRoots(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t atom = XAtom("_NET_VIRTUAL_ROOTS");
    const auto p = XTake(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 64), nullptr));
    if (!p || p->format != 32) return {};
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
    return std::vector<xcb_window_t>(w, w + xcb_get_property_value_length(p.get()) / 4);
  }

  // The program asks for no more reports of a frame it no longer cuts.
  static void LetGo(xcb_connection_t* c, xcb_window_t frame) {
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    XDropError(c, xcb_change_window_attributes_checked(c, frame, XCB_CW_EVENT_MASK, &none));
    XDropError(c, xcb_shape_select_input_checked(c, frame, 0));
  }

  void ReadPlace(xcb_connection_t* c, FramedInput& f) {
    const auto cookieAt = xcb_translate_coordinates(c, f.window, f.frame, 0, 0);
    const auto cookieOwn = xcb_get_geometry(c, f.window);
    const auto cookieFrame = xcb_get_geometry(c, f.frame);
    const auto at = XTake(xcb_translate_coordinates_reply(c, cookieAt, nullptr));
    const auto own = XTake(xcb_get_geometry_reply(c, cookieOwn, nullptr));
    const auto frame = XTake(xcb_get_geometry_reply(c, cookieFrame, nullptr));
    if (!at || !own || !frame || at->same_screen == 0) {
      // The frame went meanwhile: the reparent that follows says where the window is now.
      f.frame = XCB_NONE;
      return;
    }
    f.place = QRect(at->dst_x, at->dst_y, own->width, own->height);
    f.frameSize = QSize(frame->width, frame->height);
    f.placeKnown = true;
    if (f.around_ != XCB_NONE) {
      const std::vector<xcb_rectangle_t> rects = XRectangles(Around(f));
      xcb_xfixes_set_region(c, f.around_, static_cast<uint32_t>(rects.size()), rects.data());
    }
  }

  // Cuts the window's frame again once the events of the moment are handled (the window's own
  // input shape stands: setting it again would have openbox copy it onto the frame again).
  void Resend(FramedInput& f) {
    if (f.resendQueued) return;
    f.resendQueued = true;
    const xcb_window_t window = f.window;
    Later([this, window] {
      xcb_connection_t* c = XConnection();
      if (c == nullptr) return;
      FramedInput* now = Find(window);
      if (now == nullptr) return;
      now->resendQueued = false;
      Send(c, *now, false);
    });
  }
};
FrameInputWatch frameInputWatch;

}  // namespace

bool XShapesAvailable() {
  xcb_connection_t* c = XConnection();
  return c != nullptr && XHasShape(c);
}

void SetXWindowShape(QWindow* window, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !XHasShape(c)) return;
  const xcb_window_t id = XWindowOf(window);
  const std::vector<xcb_rectangle_t> rects = XRectangles(devicePixels);
  if (XFrameShapeFollowed(c, id)) {
    // The frame round a window with an alpha channel keeps in step (x11frameshape_p.h): the
    // pixels the window leaves leave the frame first, and the frame takes the new shape after.
    const xcb_xfixes_region_t next = xcb_generate_id(c);
    xcb_xfixes_create_region(c, next, static_cast<uint32_t>(rects.size()), rects.data());
    ShrinkXFrameShape(c, id, next);
    xcb_xfixes_set_window_shape_region(c, id, XCB_SHAPE_SK_BOUNDING, 0, 0, next);
    FollowXFrameShape(c, id);
    xcb_xfixes_destroy_region(c, next);
  } else {
    // The whole shape in one request: the X server works out again what the window covers for
    // every shape request, so a removal and an addition sent apart cost it more (measured).
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         id, 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
  }
  xcb_flush(c);
}

void SetXWindowInputShape(QWindow* window, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !XHasShape(c)) return;
  const xcb_window_t id = XWindowOf(window);
  FramedInput* f = frameInputWatch.Find(id);
  if (f == nullptr) {
    frameInputWatch.Install();
    frameInputWatch.windows.push_back({});
    f = &frameInputWatch.windows.back();
    f->window = id;
  }
  f->input = devicePixels;
  f->retakes = 0;
  frameInputWatch.Send(c, *f, true);
}

void ResetXWindowInputShape(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !XHasShape(c)) return;
  frameInputWatch.Reset(c, XWindowOf(window));
}

void ResetXWindowShape(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !XHasShape(c)) return;
  StopFollowingXFrameShape(c, XWindowOf(window));
  xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XWindowOf(window), 0, 0, XCB_NONE);
  xcb_flush(c);
}
