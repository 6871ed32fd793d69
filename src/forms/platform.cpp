#include "platform.h"

#include "startguard_p.h"
#include "x11display_p.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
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
    // Qt hands its picture to the X server through shared memory, and before it paints into a
    // part the server may not have read yet it waits for the server (a GetInputFocus round trip):
    // the gliding text repaints where it was shown the tick before, so that was a round trip on
    // every tick. Sent in the request instead, the picture is the server's at once; the few
    // kilobytes a tick repaints cost less than the wait. A choice of the user's stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    if (display.isEmpty()) FatalExit(title, QStringLiteral("no X display: DISPLAY is not set"));
    if (!XDisplayAccepts(display))
      FatalExit(
          title,
          QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display)));
  }
}

// Qt aborts, leaving a core dump, when no platform plugin can start: a Wayland display without
// Qt's Wayland plugin, say, or one that refuses the connection, or a platform it does not know.
// While the Qt application is made its messages are held back, and a fatal one ends the program
// with one line and status 1.
QString startTitle;
QList<std::pair<QtMsgType, QString>> startMessages;

// The platform names a QT_QPA_PLATFORM value asks for: a list separated by ';' of names, each
// perhaps with options after a ':'.
QStringList RequestedPlatforms(const QByteArray& value) {
  QStringList names;
  for (const QString& entry :
       QString::fromLocal8Bit(value).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    names.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
  return names;
}

// The platforms Qt has, as its fatal message lists them ("Available platform plugins are: a, b.");
// empty when it lists none.
QStringList AvailablePlatforms(const QString& fatal) {
  static const QLatin1String kList("Available platform plugins are:");
  const qsizetype at = fatal.indexOf(kList);
  if (at < 0) return {};
  QString list = fatal.mid(at + kList.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
  if (list.endsWith(QLatin1Char('.'))) list.chop(1);
  QStringList names;
  for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
    names.append(name.trimmed());
  names.sort();
  return names;
}

void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    startMessages.append({type, message});
    return;
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A platform name Qt has no plugin for is not a display that cannot be opened.
  const QStringList requested = RequestedPlatforms(platform);
  const QStringList available = AvailablePlatforms(message);
  if (!requested.isEmpty() && !available.isEmpty() &&
      std::none_of(requested.begin(), requested.end(),
                   [&](const QString& name) { return available.contains(name); })) {
    FatalExit(startTitle,
              QStringLiteral("no such platform \"%1\" (available: %2)")
                  .arg(requested.join(QLatin1Char(';')), available.join(QLatin1String(", "))));
  }
  QByteArray name = platform;
  if (platform.isEmpty() || platform.startsWith("wayland")) name = qgetenv("WAYLAND_DISPLAY");
  if (platform.startsWith("xcb")) name = qgetenv("DISPLAY");
  QString reason = startMessages.isEmpty() ? message : startMessages.first().second;
  reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
  FatalExit(startTitle, QStringLiteral("cannot open the display \"%1\" (%2)")
                            .arg(QString::fromLocal8Bit(name), reason));
}

// Qt looks into its runtime folder while it starts (for a sandbox's flatpak-info). Without
// XDG_RUNTIME_DIR it would warn and make a folder of its own in the temporary folder, which stays;
// the program keeps no files. So Qt starts with a private runtime folder, gone once it has started
// (or the start failed, or a signal ended it), and XDG_RUNTIME_DIR is unset again.
std::unique_ptr<TStartRuntime> startRuntime;

// The program takes no command-line arguments; Qt gets only the program's name.
int qtArgc = 1;
QByteArray qtArg0;
char* qtArgv[2] = {nullptr, nullptr};

}  // namespace

QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display) {
  if (!requested.isEmpty()) return requested;
  if (!display.isEmpty()) return QByteArrayLiteral("xcb");
  return QByteArray();
}

void FatalExit(const QString& title, const QString& message) {
  startRuntime.reset();
  std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
               message.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

std::unique_ptr<QApplication> StartToolkit(const QString& title, const QByteArray& programPath) {
  // Qt would start with a scale factor it cannot use, and show nothing or take a gigabyte.
  const QString scaleProblem = ScaleFactorProblem(qgetenv("QT_SCALE_FACTOR"));
  if (!scaleProblem.isEmpty()) FatalExit(title, scaleProblem);
  CheckDisplay(title);
  qtArg0 = programPath;
  qtArgv[0] = qtArg0.data();
  startTitle = title;
  const bool runtimeSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    startRuntime = std::make_unique<TStartRuntime>(title);
    if (!startRuntime->Path().isEmpty())
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(startRuntime->Path()));
    else
      startRuntime.reset();
  }
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
  auto app = std::make_unique<QApplication>(qtArgc, qtArgv);
  qInstallMessageHandler(previous);
  if (startRuntime) {
    if (runtimeSet)
      qputenv("XDG_RUNTIME_DIR", QByteArray());
    else
      qunsetenv("XDG_RUNTIME_DIR");
    startRuntime.reset();
  }
  for (const auto& [type, message] : startMessages) previous(type, QMessageLogContext(), message);
  startMessages.clear();
  return app;
}
