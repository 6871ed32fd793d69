/*
 * Keeps one Connection record for the Qt application running now. XConnection compares the stored
 * application with the running one and, on a change, clears the record and calls Reset on every
 * registered XState before it fetches Qt's xcb connection and Xlib display. Atoms, the SHAPE
 * answer and the XFixes and Composite versions are cached in that record only when asked about
 * that same connection; any other connection is queried on each call. XState objects join a static
 * list when constructed and leave it when destroyed, which is how XEventFilter loses its installed
 * flag and its cached data in a new application.
 */
#include "x11connection_p.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>

namespace {

// What is known of the connection of the Qt application running now.
struct Connection {
  QPointer<QCoreApplication> app;  // the application it belongs to
  xcb_connection_t* c = nullptr;   // found once Qt runs on X
  _XDisplay* display = nullptr;
  QHash<QByteArray, xcb_atom_t> atoms;
  bool shapeKnown = false, shape = false;
  bool fixesKnown = false;
  int fixes = 0;
  bool compositeKnown = false;
  int composite = -1;
};
Connection connection;

// Every XState of the program (each X file keeps a few, made before main).
std::vector<XState*>& States() {
  // A function-local static, so XState objects built during static initialisation of other files
  // find the list already constructed.
  static std::vector<XState*> states;
  return states;
}

bool Present(xcb_connection_t* c, xcb_extension_t* extension) {
  // A null answer, from a query that failed, counts as absent.
  const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, extension);
  return e != nullptr && e->present != 0;
}

}  // namespace

xcb_connection_t* XConnection() {
  QCoreApplication* app = QCoreApplication::instance();
  // The QPointer turns null when its application is destroyed, so a later application differs from
  // it even at the old address.
  if (connection.app != app) {
    connection = Connection();
    connection.app = app;
    // A copy: a reset may not end a state, but it is no place to rely on that.
    const std::vector<XState*> states = States();
    for (XState* s : states) s->Reset();
  }
  // Until found, the connection is looked for again on every call; off X it stays null.
  if (connection.c == nullptr && qGuiApp != nullptr &&
      QGuiApplication::platformName() == QLatin1String("xcb")) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection.c = x11 != nullptr ? x11->connection() : nullptr;
    connection.display = x11 != nullptr ? x11->display() : nullptr;
  }
  return connection.c;
}

_XDisplay* XLibDisplay() {
  return XConnection() != nullptr ? connection.display : nullptr;
}

bool XStateIsCurrent() {
  return !connection.app.isNull() && connection.app == QCoreApplication::instance();
}

xcb_window_t XWindowOf(QWindow* window) {
  return window != nullptr ? static_cast<xcb_window_t>(window->winId()) : XCB_NONE;
}

xcb_atom_t XAtom(const QByteArray& name) {
  const std::vector<xcb_atom_t> atoms = XAtoms({name});
  return atoms.empty() ? xcb_atom_t{XCB_NONE} : atoms.front();
}

std::vector<xcb_atom_t> XAtoms(const std::vector<QByteArray>& names) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return {};
  // The questions go out together, the answers are read after.
  std::vector<xcb_intern_atom_cookie_t> cookies(names.size());
  // Names already cached send no request and keep a zero cookie.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!connection.atoms.contains(names[i]))
      cookies[i] =
          xcb_intern_atom(c, 0, static_cast<uint16_t>(names[i].size()), names[i].constData());
  std::vector<xcb_atom_t> atoms;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto known = connection.atoms.constFind(names[i]);
    if (known != connection.atoms.cend()) {
      // A name twice in the list: asked for twice, answered once.
      if (cookies[i].sequence != 0) xcb_discard_reply(c, cookies[i].sequence);
    } else {
      const auto atom = XTake(xcb_intern_atom_reply(c, cookies[i], nullptr));
      // A failed reply is not cached, so the name is asked again on a later call, and the result
      // then holds fewer entries than `names`.
      if (!atom) continue;
      known = connection.atoms.insert(names[i], atom->atom);
    }
    atoms.push_back(*known);
  }
  return atoms;
}

bool XHasShape(xcb_connection_t* c) {
  if (c == nullptr) return false;
  // Another connection's answer is never cached.
  if (c != connection.c) return Present(c, &xcb_shape_id);
  if (!connection.shapeKnown) {
    connection.shape = Present(c, &xcb_shape_id);
    connection.shapeKnown = true;
  }
  return connection.shape;
}

int XFixesVersion(xcb_connection_t* c) {
  if (c == nullptr) return 0;
  if (c == connection.c && connection.fixesKnown) return connection.fixes;
  int version = 0;
  if (Present(c, &xcb_xfixes_id)) {
    const auto reply = XTake(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    // Only the major version is kept: 2 for a 2.x server.
    if (reply) version = static_cast<int>(reply->major_version);
  }
  if (c == connection.c) {
    connection.fixes = version;
    connection.fixesKnown = true;
  }
  return version;
}

int XCompositeVersion(xcb_connection_t* c) {
  if (c == nullptr) return -1;
  if (c == connection.c && connection.compositeKnown) return connection.composite;
  int version = -1;
  if (Present(c, &xcb_composite_id)) {
    const auto reply = XTake(xcb_composite_query_version_reply(
        c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    // A major version other than 0 counts as no Composite, giving -1.
    if (reply && reply->major_version == 0) version = static_cast<int>(reply->minor_version);
  }
  if (c == connection.c) {
    connection.composite = version;
    connection.compositeKnown = true;
  }
  return version;
}

std::vector<xcb_rectangle_t> XRectangles(const QRegion& region) {
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(region.rectCount()));
  for (const QRect& r : region)
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  return rects;
}

void XSetRegion(xcb_connection_t* c, uint32_t region, const QRegion& rects) {
  if (c == nullptr) return;
  const std::vector<xcb_rectangle_t> r = XRectangles(rects);
  xcb_xfixes_set_region(c, region, static_cast<uint32_t>(r.size()), r.data());
}

void XWaitForServer(xcb_connection_t* c) {
  // GetInputFocus serves as the cheapest request with a reply; the reply is freed at once.
  if (c != nullptr) XTake(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void XDropError(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  // A checked request's error goes to its cookie, not the event queue, so discarding the sequence
  // drops it.
  xcb_discard_reply(c, cookie.sequence);
}

XState::XState() {
  States().push_back(this);
}

XState::~XState() {
  std::vector<XState*>& states = States();
  // Removes this one entry, leaving the others in order.
  states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

void XEventFilter::Install() {
  // Called first so that a Reset for a new application clears installed_ before it is checked
  // here.
  XConnection();  // forgets the application before, if it is gone
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || installed_) return;
  installed_ = true;
  app->installNativeEventFilter(this);
}

bool XEventFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
  Handle(event);
  // True keeps the event from Qt; by default every event passes on.
  return OursAlone(event);
}

void XEventFilter::Reset() {
  // The application the filter was installed in is gone, the filter with it.
  installed_ = false;
  Forget();
}

void XEventFilter::Later(const std::function<void()>& call) {
  // With qApp as the context, the call is dropped if the application is destroyed before the event
  // loop runs it.
  if (call) QTimer::singleShot(0, qApp, call);
}
