#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Qt aborts the process when it cannot reach its display; the program says what is wrong and
// ends with status 1 instead.
void CheckDisplay(const QString& title) {
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
  const QByteArray platform = ChoosePlatform(requested, display);
  if (platform.isEmpty() && display.isEmpty() && wayland.isEmpty())
    FatalExit(title, QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set"));
  if (platform != requested) qputenv("QT_QPA_PLATFORM", platform);
  if (platform.startsWith("xcb")) {
    if (display.isEmpty()) FatalExit(title, QStringLiteral("no X display: DISPLAY is not set"));
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
      FatalExit(
          title,
          QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display)));
  }
}

// Qt aborts, leaving a core dump, when no platform plugin can start: a Wayland display without
// Qt's Wayland plugin, say, or one that refuses the connection. While the Qt application is
// made its messages are held back, and a fatal one ends the program with one line and status 1.
QString startTitle;
QList<std::pair<QtMsgType, QString>> startMessages;

void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    startMessages.append({type, message});
    return;
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  QByteArray name = platform;
  if (platform.isEmpty() || platform.startsWith("wayland")) name = qgetenv("WAYLAND_DISPLAY");
  if (platform.startsWith("xcb")) name = qgetenv("DISPLAY");
  QString reason = startMessages.isEmpty() ? message : startMessages.first().second;
  reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
  FatalExit(startTitle, QStringLiteral("cannot open the display \"%1\" (%2)")
                            .arg(QString::fromLocal8Bit(name), reason));
}

// The program takes no command-line arguments; Qt gets only the program's name.
int qtArgc = 1;
QByteArray qtArg0;
char* qtArgv[2] = {nullptr, nullptr};

xcb_connection_t* XConnection() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

class PointerEventWatch : public QAbstractNativeEventFilter {
 public:
  std::function<void()> changed;
  xcb_window_t window = XCB_NONE;
  xcb_atom_t frameExtents = XCB_NONE;
  std::function<void()> frameChanged;
  std::function<void()> destroyed;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_MOTION_NOTIFY:
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY:
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_CONFIGURE_NOTIFY:
        if (changed) changed();
        break;
      case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
        // Qt reads the new extents only once it has handled this event itself.
        if (e->window == window && window != XCB_NONE && e->atom == frameExtents)
          Later(frameChanged);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (e->window == window && window != XCB_NONE) {
          window = XCB_NONE;
          Later(destroyed);
        }
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  static void Later(const std::function<void()>& call) {
    if (call) QTimer::singleShot(0, qApp, call);
  }
};
PointerEventWatch pointerEventWatch;
// The Qt application the watch is installed in; a new one gets it again.
QPointer<QCoreApplication> watchedApplication;

}  // namespace

QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display) {
  if (!requested.isEmpty()) return requested;
  if (!display.isEmpty()) return QByteArrayLiteral("xcb");
  return QByteArray();
}

void FatalExit(const QString& title, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
               message.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

std::unique_ptr<QApplication> StartToolkit(const QString& title, const QByteArray& programPath) {
  CheckDisplay(title);
  qtArg0 = programPath;
  qtArgv[0] = qtArg0.data();
  startTitle = title;
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
  auto app = std::make_unique<QApplication>(qtArgc, qtArgv);
  qInstallMessageHandler(previous);
  for (const auto& [type, message] : startMessages) previous(type, QMessageLogContext(), message);
  startMessages.clear();
  return app;
}

namespace {
void InstallWatch() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || watchedApplication == app) return;
  watchedApplication = app;
  app->installNativeEventFilter(&pointerEventWatch);
}
}  // namespace

void WatchPointerEvents(std::function<void()> changed) {
  pointerEventWatch.changed = std::move(changed);
  InstallWatch();
}

void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed) {
  xcb_connection_t* c = XConnection();
  pointerEventWatch.window = c != nullptr ? static_cast<xcb_window_t>(window) : XCB_NONE;
  pointerEventWatch.frameChanged = std::move(frameChanged);
  pointerEventWatch.destroyed = std::move(destroyed);
  if (c == nullptr) return;
  if (pointerEventWatch.frameExtents == XCB_NONE) {
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (atom != nullptr) pointerEventWatch.frameExtents = atom->atom;
    free(atom);
  }
  InstallWatch();
}

bool PointerOnWindowAbove(unsigned long window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == 0) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The top-level window under the pointer, as the X server finds it.
  xcb_query_pointer_reply_t* pointer =
      xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  const xcb_window_t under = pointer != nullptr ? pointer->child : XCB_NONE;
  free(pointer);
  if (under == XCB_NONE) return false;
  // Ours: the window itself, or the frame the window manager put it in.
  xcb_window_t ours = static_cast<xcb_window_t>(window);
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, ours), nullptr);
    if (tree == nullptr) return false;
    const xcb_window_t parent = tree->parent;
    free(tree);
    if (parent == root || parent == XCB_NONE) break;
    ours = parent;
  }
  if (under == ours) return false;
  // Another top-level window: the root lists its children from the bottom up.
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (tree == nullptr) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  const int n = xcb_query_tree_children_length(tree);
  int oursAt = -1, underAt = -1;
  for (int i = 0; i < n; ++i) {
    if (children[i] == ours) oursAt = i;
    if (children[i] == under) underAt = i;
  }
  free(tree);
  return oursAt >= 0 && underAt > oursAt;
}

// ---------------------------------------------------------------------------------------------
// The see-through window on X

namespace {


xcb_window_t XWindow(QWindow* window) {
  return window != nullptr ? static_cast<xcb_window_t>(window->winId()) : XCB_NONE;
}

struct Reply {
  void operator()(void* p) const { std::free(p); }
};

bool Present(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, extension);
  return e != nullptr && e->present != 0;
}

// The screen's compositing-manager selection, _NET_WM_CM_S<n>, n being the number of the
// window's screen (the one whose root it stands on).
xcb_atom_t CompositorSelection(xcb_connection_t* c, xcb_window_t window) {
  std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return XCB_NONE;
  int n = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it), ++n)
    if (it.data->root == geometry->root) break;
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(n);
  std::unique_ptr<xcb_intern_atom_reply_t, Reply> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
  return atom ? atom->atom : XCB_NONE;
}

bool SelectionOwned(xcb_connection_t* c, xcb_atom_t selection) {
  std::unique_ptr<xcb_get_selection_owner_reply_t, Reply> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return owner && owner->owner != XCB_NONE;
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

class CompositorEvents : public QAbstractNativeEventFilter {
 public:
  std::vector<CompositorWatch> watches;
  uint8_t selectionNotify = 0;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != selectionNotify) return false;
    const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e);
    Tell(n->selection, n->owner != XCB_NONE);
    return false;
  }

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
};
CompositorEvents compositorEvents;
QPointer<QCoreApplication> compositorApplication;

}  // namespace

bool XShapesAvailable() {
  xcb_connection_t* c = XConnection();
  return c != nullptr && Present(c, &xcb_shape_id);
}

bool XWindowHasAlpha(QWindow* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr) return false;
  std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, XWindow(window)), nullptr));
  return geometry && geometry->depth == 32;
}

void SetXWindowShape(QWindow* window, const QRegion& devicePixels) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || !Present(c, &xcb_shape_id)) return;
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<std::size_t>(devicePixels.rectCount()));
  for (const QRect& r : devicePixels)
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  // The whole shape in one request: the X server works out again what the window covers for
  // every shape request, so a removal and an addition sent apart cost it more (measured).
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                       XWindow(window), 0, 0, static_cast<uint32_t>(rects.size()), rects.data());
  xcb_flush(c);
}

bool WatchXCompositor(QWindow* window, QObject* context, std::function<void(bool)> changed) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || window == nullptr || context == nullptr) return false;
  const xcb_atom_t selection = CompositorSelection(c, XWindow(window));
  if (selection == XCB_NONE) return false;
  bool events = false;
  if (Present(c, &xcb_xfixes_id)) {
    std::unique_ptr<xcb_xfixes_query_version_reply_t, Reply> version(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    events = version != nullptr;
  }
  if (events) {
    compositorEvents.selectionNotify =
        xcb_get_extension_data(c, &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    // Reports go to the window's root: the selection belongs to its screen.
    std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, XWindow(window)), nullptr));
    if (geometry)
      xcb_xfixes_select_selection_input(
          c, geometry->root, selection,
          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    if (compositorApplication != QCoreApplication::instance()) {
      compositorApplication = QCoreApplication::instance();
      QCoreApplication::instance()->installNativeEventFilter(&compositorEvents);
    }
  }
  // Asked after the reports are wanted, so that no change falls between the two.
  const bool running = SelectionOwned(c, selection);
  compositorEvents.watches.push_back({context, selection, running, std::move(changed)});
  if (!events) {
    // Without XFixes the owner is asked again once a second.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [c, selection] {
      compositorEvents.Tell(selection, SelectionOwned(c, selection));
    });
    poll->start(1000);
  }
  return running;
}
