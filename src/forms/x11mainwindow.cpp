/*
 * Tracks one main X window from outside events through a single file-level filter: WatchWindow
 * stores the window, the frame-extents atom and both callbacks, then installs the filter. Handle
 * runs them later through Later, and Forget clears the window and atom. XConfiguredSize reads a
 * window's new size from a ConfigureNotify.
 */
#include "x11mainwindow_p.h"

#include "x11connection_p.h"

#include <xcb/xcb.h>

#include <utility>

namespace {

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
    // Masking off the high bit treats an event sent by another client like one the server
    // generated.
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
          // Cleared before the callback is queued, so later events naming a reused id are ignored
          // and frameChanged stops.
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

}  // namespace

void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed) {
  xcb_connection_t* c = XConnection();
  // Off X the window stays XCB_NONE, so Handle drops every event; the callbacks are still
  // replaced.
  mainWindowWatch.window = c != nullptr ? static_cast<xcb_window_t>(window) : XCB_NONE;
  mainWindowWatch.frameChanged = std::move(frameChanged);
  mainWindowWatch.destroyed = std::move(destroyed);
  if (c == nullptr) return;
  mainWindowWatch.frameExtents = XAtom("_NET_FRAME_EXTENTS");
  mainWindowWatch.Install();
}

QSize XConfiguredSize(const QByteArray& eventType, void* message, unsigned long window) {
  // Any other native event type gives an invalid QSize.
  if (eventType != "xcb_generic_event_t") return QSize();
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return QSize();
  const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
  if (e->window != static_cast<xcb_window_t>(window)) return QSize();
  return QSize(e->width, e->height);
}
