#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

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
