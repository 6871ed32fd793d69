#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QList>
#include <QPointer>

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

class PointerEventWatch : public QAbstractNativeEventFilter {
 public:
  std::function<void()> changed;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !changed) return false;
    switch (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7F) {
      case XCB_MOTION_NOTIFY:
      case XCB_ENTER_NOTIFY:
      case XCB_LEAVE_NOTIFY:
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_CONFIGURE_NOTIFY:
        changed();
        break;
      default:
        break;
    }
    return false;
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

void WatchPointerEvents(std::function<void()> changed) {
  pointerEventWatch.changed = std::move(changed);
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || watchedApplication == app) return;
  watchedApplication = app;
  app->installNativeEventFilter(&pointerEventWatch);
}
