#include "x11compositor_p.h"

#include "x11connection_p.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <utility>
#include <vector>

// Last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// The root a window stands on; XCB_NONE when the window is gone.
xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  const auto geometry = XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  return geometry ? geometry->root : XCB_NONE;
}

// The root of the connection's default screen: the screen the display's name chose when Qt
// connected, where Qt puts its windows. Xlib keeps its number for Qt's display; without Xlib, the
// first screen's.
xcb_window_t DefaultRoot(xcb_connection_t* c) {
  if (Display* d = XLibDisplay()) return static_cast<xcb_window_t>(DefaultRootWindow(d));
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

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

// The compositing-manager selection of the screen whose root is `root`: _NET_WM_CM_S<n>, n being
// the screen's number.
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

}  // namespace

bool XWindowHasAlpha(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  const auto geometry =
      XTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, XWindowOf(window)), nullptr));
  return geometry && geometry->depth == 32;
}

bool XCompositorRunning() {
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return false;
  const xcb_atom_t selection = CompositorSelection(c, DefaultRoot(c));
  return selection != XCB_NONE && SelectionOwned(c, selection);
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
