#pragma once
// Qt's X connection and what every X file of the layer shares about it: the replies of the X
// server held in one way, atoms and the SHAPE and XFixes extensions asked for once per connection,
// regions turned into rectangles, requests on other programs' windows whose errors are dropped,
// and the base of the native event filters that follow X events. All of it belongs to one Qt
// application (tests make several in turn): the first call in a new application resets it, and
// every filter and module state with it, in one place (XConnection).

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

class QWindow;
struct _XDisplay;  // Xlib's Display

// Qt's X connection while a Qt application runs on X; nullptr off X. The first call in a new Qt
// application resets what the X files keep about the connection before (XState::Reset).
xcb_connection_t* XConnection();
// Xlib's display on the same connection (Qt opens the connection through Xlib); nullptr off X
// and where Qt was built without Xlib.
_XDisplay* XLibDisplay();
// Whether what the X files keep belongs to the Qt application running now. Asks Qt nothing: for
// questions asked on every idle moment.
bool XStateIsCurrent();

// A reply (or an error) that xcb hands over for the caller to free: held here, freed with it.
struct XReplyFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XReply = std::unique_ptr<T, XReplyFree>;
template <typename T>
XReply<T> XTake(T* reply) {
  return XReply<T>(reply);
}

// The native X window of a Qt window; XCB_NONE for none.
xcb_window_t XWindowOf(QWindow* window);

// An atom of the connection, asked for once; XCB_NONE when the server does not answer.
xcb_atom_t XAtom(const QByteArray& name);
// Several at once, in one round trip for those not yet known; the unanswered are left out.
std::vector<xcb_atom_t> XAtoms(const std::vector<QByteArray>& names);

// Whether the X server can give windows a shape (the SHAPE extension).
bool XHasShape(xcb_connection_t* c);
// The major version of the X server's XFixes extension, asked for once; 0 without it. Version 2
// keeps regions for the program (sent once, set as the shape of windows, used as a clip).
int XFixesVersion(xcb_connection_t* c);

// The minor version of the X server's Composite extension (0.x), asked for once; -1 without it.
// The server answers a client's other Composite requests only once it has asked.
int XCompositeVersion(xcb_connection_t* c);

// A region as the rectangles X requests take (QRegion keeps them y-x banded).
std::vector<xcb_rectangle_t> XRectangles(const QRegion& region);
// Sets the XFixes region `region` of the server to `rects`.
void XSetRegion(xcb_connection_t* c, uint32_t region, const QRegion& rects);

// Waits until the X server has done every request sent before (one round trip): what it reads
// from memory shared with it (MIT-SHM) is then read.
void XWaitForServer(xcb_connection_t* c);

// A checked request on a window of another program (the window manager's frame), which may be
// destroyed at any moment: an error about it is dropped rather than reported.
void XDropError(xcb_connection_t* c, xcb_void_cookie_t cookie);

// What an X file keeps about Qt's connection: forgotten in one go when a new Qt application runs
// (Reset is called then, before anything else of the file runs in it).
class XState {
 public:
  XState();
  virtual ~XState();
  XState(const XState&) = delete;
  XState& operator=(const XState&) = delete;
  virtual void Reset() = 0;
};

// A filter of the X events Qt receives, installed at most once in each Qt application.
class XEventFilter : public QAbstractNativeEventFilter, public XState {
 public:
  // Installs the filter in the Qt application running now, unless it is there already.
  void Install();
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) final;
  void Reset() final;

 protected:
  virtual void Handle(const xcb_generic_event_t& event) = 0;
  // An event that only the filter's own selection brought: Qt never asked for it and is not
  // shown it.
  virtual bool OursAlone(const xcb_generic_event_t&) const { return false; }
  // What the filter keeps about the connection, forgotten for a new Qt application.
  virtual void Forget() = 0;
  // Runs `call` from the event loop, once Qt has handled the event itself.
  static void Later(const std::function<void()>& call);

 private:
  bool installed_ = false;
};
