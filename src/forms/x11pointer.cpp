#include "x11pointer_p.h"

#include "x11connection_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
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

// The pointer as the X events tell of it. Events of our own windows (XInput 2, which Qt asks for,
// or core) carry the pointer's place; the root window reports raw motion (every motion of a
// device, wherever the pointer is), motion and crossings over the bare desktop (a program moving
// the pointer sends no raw motion), and every change of a top-level window. Raw motion outside
// our windows says only that the pointer moved: it is then unasked for until the next question,
// so that a pointer moving far away costs at most one question per poll.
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

  // The pointer's crossings of a window manager's frame round one of our windows. A program that
  // moves the pointer (a warp) from the frame, its title bar or a part of it outside our window's
  // shape, into another program's window sends no raw motion, the root sees no crossing between
  // two of its children, and a frame that takes the motion itself (metacity's) keeps it from the
  // root: only the frame's own leave event tells that the pointer is no longer on it.
  void SelectFrame(xcb_window_t frame) {
    if (xinput == 0) return;
    struct {
      xcb_input_event_mask_t head;
      uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE};
    // The window manager may destroy the frame first.
    XDropError(connection, xcb_input_xi_select_events_checked(connection, frame, 1, &select.head));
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
    if (root == XCB_NONE) return false;
    if ((event.response_type & 0x7F) == XCB_GE_GENERIC) {
      // The frames' crossings (Qt knows no frame).
      const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
      if (xinput == 0 || ge.extension != xinput ||
          (ge.event_type != XCB_INPUT_ENTER && ge.event_type != XCB_INPUT_LEAVE))
        return false;
      const xcb_window_t window = reinterpret_cast<const xcb_input_enter_event_t&>(event).event;
      return std::any_of(frames.begin(), frames.end(),
                         [&](const auto& f) { return f.second == window && f.first != window; });
    }
    if (qtFollowsRootChildren) return false;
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

}  // namespace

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
    if (top != ours && followed) {
      w.SelectFrame(top);
      xcb_flush(c);
    }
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
