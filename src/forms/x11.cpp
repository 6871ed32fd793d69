#include "x11_p.h"

#include "x11connection_p.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The requests that programs address to the window manager by sending them to the root window
// (the ICCCM's and the EWMH's), asked for in one go.
std::vector<xcb_atom_t> ManagerRequestAtoms() {
  return XAtoms({
      "WM_CHANGE_STATE",
      "_KDE_WM_CHANGE_STATE",
      "_NET_ACTIVE_WINDOW",
      "_NET_CLOSE_WINDOW",
      "_NET_CURRENT_DESKTOP",
      "_NET_DESKTOP_GEOMETRY",
      "_NET_DESKTOP_VIEWPORT",
      "_NET_MOVERESIZE_WINDOW",
      "_NET_NUMBER_OF_DESKTOPS",
      "_NET_REQUEST_FRAME_EXTENTS",
      "_NET_RESTACK_WINDOW",
      "_NET_SHOWING_DESKTOP",
      "_NET_STARTUP_INFO",
      "_NET_STARTUP_INFO_BEGIN",
      "_NET_WM_DESKTOP",
      "_NET_WM_FULLSCREEN_MONITORS",
      "_NET_WM_MOVERESIZE",
      "_NET_WM_STATE",
  });
}

// An X server that is a Wayland compositor's XWayland: the session is a Wayland one.
bool OnXWayland() {
  static const bool xwayland =
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  return xwayland;
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  const auto geometry = XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  return geometry ? geometry->root : XCB_NONE;
}

// The pointer as the X events tell of it. Events of our own windows (XInput 2, which Qt asks for,
// or core) carry the pointer's place; the root window reports raw motion (every motion of a
// device, wherever the pointer is), motion and crossings over the bare desktop (a program moving
// the pointer sends no raw motion), and every change of a top-level window. Raw motion outside
// our windows says only that the pointer moved: it is then unasked for until the next question,
// so that a pointer moving far away costs at most one question per look.
class PointerWatch final : public XEventFilter {
 public:
  std::function<void()> changed;
  xcb_connection_t* connection = nullptr;  // while the root is known
  bool followed = false;  // FollowXPointer ran in the Qt application of the connection
  xcb_window_t root = XCB_NONE;
  uint8_t xinput = 0;  // the XInput extension's major opcode; 0 while not followed
  bool rawWanted = false;
  // The place from the last event or question, in device pixels, and the sequence number of the
  // last question: events the X server sent before its answer tell an older place.
  bool placeKnown = false;
  QPoint place;
  uint32_t askedAt = 0;
  bool asked = false;
  // The window of ours the pointer is in, by the crossing events; none over a hole.
  xcb_window_t inside = XCB_NONE;
  // The X server's last finding of the top-level window under the pointer, while nothing moved.
  bool underKnown = false;
  xcb_window_t under = XCB_NONE;
  // The root's children from the bottom up, while no top-level window changed.
  bool stackKnown = false;
  std::vector<xcb_window_t> stack;
  // Our top-level windows' own top-level ancestors (the window manager's frames).
  std::vector<std::pair<xcb_window_t, xcb_window_t>> frames;
  // Whether Qt itself asked for the root's children's changes (else they are ours alone).
  bool qtFollowsRootChildren = false;
  // The messages programs send to the window manager through the root window.
  std::vector<xcb_atom_t> managerRequests;

  void SelectRoot(bool raw) {
    struct {
      xcb_input_event_mask_t head;
      uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE};
    if (raw) select.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION;
    xcb_input_xi_select_events(connection, root, 1, &select.head);
    rawWanted = raw;
  }

  // Asks the X server for the pointer: its place and the top-level window under it.
  void Ask() {
    if (xinput != 0 && !rawWanted) SelectRoot(true);
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, root);
    const auto reply = XTake(xcb_query_pointer_reply(connection, cookie, nullptr));
    if (!reply) return;
    asked = true;
    askedAt = cookie.sequence;
    place = QPoint(reply->root_x, reply->root_y);
    placeKnown = true;
    under = reply->child;
    underKnown = true;
  }

  // Takes the root of Qt's X connection.
  void Root(xcb_connection_t* c) {
    connection = c;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  }

 protected:
  void Forget() override {
    connection = nullptr;
    followed = false;
    root = XCB_NONE;
    xinput = 0;
    rawWanted = false;
    placeKnown = asked = underKnown = stackKnown = false;
    inside = XCB_NONE;
    stack.clear();
    frames.clear();
    qtFollowsRootChildren = false;
    managerRequests.clear();
  }

  void Handle(const xcb_generic_event_t& event) override {
    const uint8_t type = event.response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
      const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
      if (xinput == 0 || ge.extension != xinput) return;
      switch (ge.event_type) {
        case XCB_INPUT_RAW_MOTION:
          if (Older(event) || inside != XCB_NONE) return;  // our window's own events place it
          Moved();
          // Unasked for until the next question.
          if (rawWanted) {
            SelectRoot(false);
            xcb_flush(connection);
          }
          Changed();
          return;
        case XCB_INPUT_MOTION:
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE: {
          const auto& e = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
          At(event, e.root_x, e.root_y);
          return;
        }
        case XCB_INPUT_ENTER:
        case XCB_INPUT_LEAVE: {
          const auto& e = reinterpret_cast<const xcb_input_enter_event_t&>(event);
          Crossed(e.event, ge.event_type == XCB_INPUT_ENTER, e.detail);
          At(event, e.root_x, e.root_y);
          return;
        }
        default:
          return;
      }
    }
    switch (type) {
      case XCB_MOTION_NOTIFY:
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        At(event, e.root_x * 65536, e.root_y * 65536);
        break;
      }
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
        Crossed(e.event, type == XCB_ENTER_NOTIFY, e.detail);
        At(event, e.root_x * 65536, e.root_y * 65536);
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.event == root) TopLevelChanged();
        Changed();
        break;
      }
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_DESTROY_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
        // All four put the window changed in the same place.
        if (reinterpret_cast<const xcb_map_notify_event_t&>(event).event == root) {
          TopLevelChanged();
          Changed();
        }
        break;
      case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [&](const auto& f) { return f.first == e.window; }),
                     frames.end());
        TopLevelChanged();
        Changed();
        break;
      }
      default:
        break;
    }
  }

 protected:
  // The root's children's changes, and the messages other programs send to the window manager
  // through the root (those with the substructure masks reach every client that selected one),
  // come only because the watch asked for them: Qt would warn of messages it does not know.
  bool OursAlone(const xcb_generic_event_t& event) const override {
    if (qtFollowsRootChildren || root == XCB_NONE) return false;
    switch (event.response_type & 0x7F) {
      case XCB_CLIENT_MESSAGE: {
        // A request to the window manager names the window it is about, ours too, not the root
        // it went to; only requests come that way.
        const xcb_atom_t type = reinterpret_cast<const xcb_client_message_event_t&>(event).type;
        return std::find(managerRequests.begin(), managerRequests.end(), type) !=
               managerRequests.end();
      }
      case XCB_CONFIGURE_NOTIFY:
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_DESTROY_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
      case XCB_REPARENT_NOTIFY:
      case XCB_GRAVITY_NOTIFY:
        // All of them name the window they were selected on in the same place.
        return reinterpret_cast<const xcb_map_notify_event_t&>(event).event == root;
      default:
        return false;
    }
  }

 private:
  // Whether the X server sent the event before it answered the last question.
  bool Older(const xcb_generic_event_t& event) const {
    return asked && static_cast<int32_t>(event.full_sequence - askedAt) < 0;
  }
  void Moved() {
    placeKnown = false;
    underKnown = false;
  }
  void At(const xcb_generic_event_t& event, int32_t x1616, int32_t y1616) {
    if (Older(event)) return;
    placeKnown = rawWanted;
    place = QPoint(x1616 >> 16, y1616 >> 16);
    underKnown = false;
    Changed();
  }
  void Crossed(xcb_window_t window, bool enter, uint8_t detail) {
    if (window == root) return;
    if (enter) {
      inside = window;
    } else if (detail != XCB_NOTIFY_DETAIL_INFERIOR && inside == window) {
      inside = XCB_NONE;
    }
  }
  void TopLevelChanged() {
    stackKnown = false;
    underKnown = false;
  }
  void Changed() {
    if (changed) changed();
  }
};
PointerWatch pointerWatch;

// A place in device pixels on the screen as Qt counts it, in logical pixels: each screen keeps
// its corner and scales what lies beyond it.
QPoint LogicalPlace(QPoint device) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* screen : screens) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const QRect native(logical.topLeft(), logical.size() * ratio);
    if (native.contains(device)) return logical.topLeft() + (device - logical.topLeft()) / ratio;
  }
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return device;
  const QPoint corner = primary->geometry().topLeft();
  return corner + (device - corner) / primary->devicePixelRatio();
}

// What is done to the main window from outside: the window manager announcing its frame's
// extents, another program destroying it.
class MainWindowWatch final : public XEventFilter {
 public:
  xcb_window_t window = XCB_NONE;
  xcb_atom_t frameExtents = XCB_NONE;
  std::function<void()> frameChanged;
  std::function<void()> destroyed;

 protected:
  void Forget() override {
    window = XCB_NONE;
    frameExtents = XCB_NONE;
  }
  void Handle(const xcb_generic_event_t& event) override {
    if (window == XCB_NONE) return;
    switch (event.response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Qt reads the new extents only once it has handled this event itself.
        if (e.window == window && e.atom == frameExtents) Later(frameChanged);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (e.window == window) {
          window = XCB_NONE;
          Later(destroyed);
        }
        break;
      }
      default:
        break;
    }
  }
};
MainWindowWatch mainWindowWatch;

// The windows that follow the compositing manager, and the X events that tell of it: XFixes
// reports every change of a selection's owner (Qt asks for the same reports on its own window,
// so one change may come twice; only a change of state is passed on).
struct CompositorWatch {
  QPointer<QObject> context;
  xcb_atom_t selection;
  bool running;
  std::function<void(bool)> changed;
};

class CompositorEventWatch final : public XEventFilter {
 public:
  std::vector<CompositorWatch> watches;
  uint8_t selectionNotify = 0;

  void Tell(xcb_atom_t selection, bool running) {
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [](const CompositorWatch& w) { return w.context.isNull(); }),
                  watches.end());
    // A watcher may start or end watches while it is told: each is told from a copy.
    std::vector<std::function<void(bool)>> tell;
    for (CompositorWatch& w : watches) {
      if (w.selection != selection || w.running == running) continue;
      w.running = running;
      tell.push_back(w.changed);
    }
    for (const auto& f : tell) f(running);
  }

 protected:
  // The watches of an application that is gone went with its connection.
  void Forget() override {
    watches.clear();
    selectionNotify = 0;
  }
  void Handle(const xcb_generic_event_t& event) override {
    if (selectionNotify == 0 || (event.response_type & 0x7F) != selectionNotify) return;
    const auto& n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    Tell(n.selection, n.owner != XCB_NONE);
  }
};
CompositorEventWatch compositorEventWatch;

// The screen's compositing-manager selection, _NET_WM_CM_S<n>, n being the number of the
// window's screen (the one whose root it stands on).
xcb_atom_t CompositorSelection(xcb_connection_t* c, xcb_window_t root) {
  int n = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it), ++n)
    if (it.data->root == root) break;
  return XAtom("_NET_WM_CM_S" + QByteArray::number(n));
}

bool SelectionOwned(xcb_connection_t* c, xcb_atom_t selection) {
  const auto owner =
      XTake(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return owner && owner->owner != XCB_NONE;
}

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
    const bool framed = f.frame != XCB_NONE && f.placeKnown;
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

bool XDisplayAccepts(const QByteArray& display) {
  xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
  const bool accepted = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return accepted;
}

bool FollowXPointer(std::function<void()> changed) {
  pointerWatch.changed = std::move(changed);
  pointerWatch.Install();
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return false;
  if (pointerWatch.followed) return pointerWatch.xinput != 0;
  pointerWatch.followed = true;
  pointerWatch.Root(c);
  pointerWatch.xinput = 0;
  pointerWatch.placeKnown = pointerWatch.asked = pointerWatch.underKnown = false;
  pointerWatch.stackKnown = false;
  pointerWatch.inside = XCB_NONE;
  pointerWatch.frames.clear();
  // Every change of a top-level window, added to what Qt asks of the root.
  const auto attributes = XTake(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, pointerWatch.root), nullptr));
  if (!attributes) return false;
  pointerWatch.qtFollowsRootChildren =
      (attributes->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) != 0;
  pointerWatch.managerRequests = ManagerRequestAtoms();
  const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, pointerWatch.root, XCB_CW_EVENT_MASK, &mask);
  const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
  if (input == nullptr || input->present == 0) return false;
  // Raw motion is reported during other programs' grabs too from version 2.1 on; Qt asks for 2.2
  // or later itself, and the X server takes a second ask of 2.2 or later.
  xcb_generic_error_t* error = nullptr;
  const auto version =
      XTake(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), &error));
  const auto heldError = XTake(error);
  if (!version || version->major_version < 2 ||
      (version->major_version == 2 && version->minor_version < 1))
    return false;
  pointerWatch.xinput = input->major_opcode;
  pointerWatch.SelectRoot(true);
  xcb_flush(c);
  return true;
}

bool XPointerPlaceKnown() {
  // Asked on every idle moment: no question to Qt about its platform either.
  return pointerWatch.xinput != 0 && pointerWatch.placeKnown && XStateIsCurrent();
}

QPoint XPointerPlace(bool fresh) {
  XConnection();  // forgets the pointer of a Qt application that is gone
  if (!pointerWatch.followed) return QCursor::pos();
  if (fresh || !pointerWatch.placeKnown || pointerWatch.xinput == 0) pointerWatch.Ask();
  return LogicalPlace(pointerWatch.place);
}

void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed) {
  xcb_connection_t* c = XConnection();
  mainWindowWatch.window = c != nullptr ? static_cast<xcb_window_t>(window) : XCB_NONE;
  mainWindowWatch.frameChanged = std::move(frameChanged);
  mainWindowWatch.destroyed = std::move(destroyed);
  if (c == nullptr) return;
  mainWindowWatch.frameExtents = XAtom("_NET_FRAME_EXTENTS");
  mainWindowWatch.Install();
}

QSize XConfiguredSize(const QByteArray& eventType, void* message, unsigned long window) {
  if (eventType != "xcb_generic_event_t") return QSize();
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return QSize();
  const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
  if (e->window != static_cast<xcb_window_t>(window)) return QSize();
  return QSize(e->width, e->height);
}

bool PointerOnWindowAbove(unsigned long window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == 0) return false;
  PointerWatch& w = pointerWatch;
  const auto ours = static_cast<xcb_window_t>(window);
  const bool followed = w.followed && w.xinput != 0;
  // In our window by the crossing events: the X server found nothing above it there.
  if (followed && w.inside == ours) return false;
  // XWayland sees the pointer only over X windows: elsewhere (a Wayland window, the desktop, a
  // see-through hole of ours) it keeps the last place it saw, which may lie on our text. Away from
  // our window by the crossing events, the pointer is over something else.
  if (followed && OnXWayland()) return true;
  if (w.connection == nullptr) w.Root(c);
  // The top-level window under the pointer, as the X server finds it.
  if (!followed || !w.underKnown) w.Ask();
  if (!w.underKnown || w.under == XCB_NONE) return false;
  // Ours: the window itself, or the frame the window manager put it in.
  auto frame = std::find_if(w.frames.begin(), w.frames.end(),
                            [&](const auto& f) { return f.first == ours; });
  xcb_window_t top = ours;
  if (frame != w.frames.end()) {
    top = frame->second;
  } else {
    for (int depth = 0; depth < 16; ++depth) {
      const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
      if (!tree) return false;
      if (tree->parent == w.root || tree->parent == XCB_NONE) break;
      top = tree->parent;
    }
    w.frames.emplace_back(ours, top);
  }
  if (w.under == top) return false;
  // Another top-level window: the root lists its children from the bottom up.
  if (!followed || !w.stackKnown) {
    const auto tree = XTake(xcb_query_tree_reply(c, xcb_query_tree(c, w.root), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    w.stack.assign(children, children + xcb_query_tree_children_length(tree.get()));
    w.stackKnown = true;
  }
  const auto oursAt = std::find(w.stack.begin(), w.stack.end(), top);
  const auto underAt = std::find(w.stack.begin(), w.stack.end(), w.under);
  return oursAt != w.stack.end() && underAt != w.stack.end() && underAt > oursAt;
}

// ---------------------------------------------------------------------------------------------
// A window's size, place and name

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

// ---------------------------------------------------------------------------------------------
// The see-through window

bool XShapesAvailable() {
  xcb_connection_t* c = XConnection();
  return c != nullptr && XHasShape(c);
}

bool XWindowHasAlpha(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  const auto geometry =
      XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, XWindowOf(window)), nullptr));
  return geometry && geometry->depth == 32;
}

void SetXWindowShape(QWindow* window, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !XHasShape(c)) return;
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(devicePixels.rectCount()));
  for (const QRect& r : devicePixels)
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  // The whole shape in one request: the X server works out again what the window covers for
  // every shape request, so a removal and an addition sent apart cost it more (measured).
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                       XWindowOf(window), 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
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
  xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XWindowOf(window), 0, 0, XCB_NONE);
  xcb_flush(c);
}

bool XCompositorRunning() {
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return false;
  char* host = nullptr;
  int display = 0, screen = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
  std::free(host);
  return SelectionOwned(c, XAtom("_NET_WM_CM_S" + QByteArray::number(screen)));
}

bool WatchXCompositor(QWindow* window, QObject* context, std::function<void(bool)> changed) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || context == nullptr) return false;
  const xcb_window_t root = RootOf(c, XWindowOf(window));
  if (root == XCB_NONE) return false;
  const xcb_atom_t selection = CompositorSelection(c, root);
  if (selection == XCB_NONE) return false;
  const bool events = XFixesVersion(c) > 0;
  if (events) {
    compositorEventWatch.selectionNotify =
        xcb_get_extension_data(c, &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    // Reports go to the window's root: the selection belongs to its screen.
    xcb_xfixes_select_selection_input(c, root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    compositorEventWatch.Install();
  }
  // Asked after the reports are wanted, so that no change falls between the two.
  const bool running = SelectionOwned(c, selection);
  compositorEventWatch.watches.push_back({context, selection, running, std::move(changed)});
  if (!events) {
    // Without XFixes the owner is asked again once a second.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [selection] {
      if (xcb_connection_t* now = XConnection())
        compositorEventWatch.Tell(selection, SelectionOwned(now, selection));
    });
    poll->start(1000);
  }
  return running;
}
