/*
 * Runs the X tools as child processes and turns what they print into Qt values. Run blocks until
 * the child ends, while RunHandlingEvents spins a local event loop so this process keeps answering
 * its own events meanwhile. Both hand the result to Finished, which turns any failure into a null
 * value and kills a child that is still running. ReadGeometry chains xwininfo, for the client
 * rectangle and the window id, with xprop, for the frame extents. Settle drains posted events, and
 * SettleWithServer adds a round trip so the X server has finished every earlier request.
 */
#include "tests/harness/harness.h"

#include "tests/harness/xcb.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace harness {

namespace {

std::optional<QString> Finished(QProcess& p, const QString& program, const QStringList& args,
                                bool done, bool warn = true) {
  // A failure is any of three cases: the wait ended early (a timeout or a failed start), the child
  // crashed, or it exited with a non-zero code. Each one gives a null value.
  if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (warn)
      qWarning("%s %s failed: %s %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
               qPrintable(p.errorString()), p.readAllStandardError().constData());
    // After a timeout the child still runs, so it is killed here and waited for (up to one second)
    // so that it does not outlive this call.
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(1000);
    }
    return std::nullopt;
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A number after "LABEL:" in xwininfo's report; -1 when there is none.
int Field(const QString& text, const QString& label) {
  // The escape makes the label match literally. For example, "Width" against the report line "
  // Width: 640" captures 640.
  const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Run without the warning: for questions a failure answers (no such window yet).
std::optional<QString> Ask(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  const bool done = p.waitForFinished(10000);
  return Finished(p, program, args, done, false);
}

}  // namespace

std::optional<QString> Run(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  p.start(program, args);
  const bool done = p.waitForFinished(timeoutMs);
  return Finished(p, program, args, done);
}

std::optional<QString> RunHandlingEvents(const QString& program, const QStringList& args,
                                         int timeoutMs) {
  QProcess p;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  // Three events end the loop: the child finishing, the child failing, or the time limit running
  // out.
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  p.start(program, args);
  bool done = false;
  if (p.waitForStarted()) {
    // A child that already ended during waitForStarted would send no further signal to quit the
    // loop, so the loop only runs while the child still runs.
    if (p.state() != QProcess::NotRunning) {
      limit.start(timeoutMs);
      loop.exec();
    }
    // After a timeout the child is still running, so done stays false and Finished kills it.
    done = p.state() == QProcess::NotRunning;
  }
  return Finished(p, program, args, done);
}

void Stop(QProcess& program, int graceMs) {
  if (program.state() == QProcess::NotRunning) return;
  program.terminate();
  if (!program.waitForFinished(graceMs)) program.kill();
  // The second wait collects the child after the kill.
  program.waitForFinished(graceMs);
}

bool Xdo(const QStringList& args) {
  return Run(QStringLiteral("xdotool"), args).has_value();
}

bool Click(QPoint onScreen, int button) {
  return Xdo({QStringLiteral("mousemove"), QString::number(onScreen.x()),
              QString::number(onScreen.y()), QStringLiteral("click"), QString::number(button)});
}

std::optional<XGeometry> ReadGeometry(const QStringList& xwininfoArgs) {
  const auto info = Ask(QStringLiteral("xwininfo"), xwininfoArgs);
  if (!info) return std::nullopt;
  XGeometry g;
  // Field gives -1 for a missing label, so a partial report yields a rectangle with -1 parts
  // rather than a null value.
  g.client = QRect(Field(*info, QStringLiteral("Absolute upper-left X")),
                   Field(*info, QStringLiteral("Absolute upper-left Y")),
                   Field(*info, QStringLiteral("Width")), Field(*info, QStringLiteral("Height")));
  // The hexadecimal id is what xprop needs to name the same window.
  const auto id = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(*info);
  if (!id.hasMatch()) return std::nullopt;
  const auto extents = Ask(QStringLiteral("xprop"), {QStringLiteral("-id"), id.captured(1),
                                                     QStringLiteral("_NET_FRAME_EXTENTS")});
  if (!extents) return std::nullopt;
  // _NET_FRAME_EXTENTS is left, right, top, bottom.
  const auto m =
      QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(*extents);
  // With no match (no frame announced yet) the frame stays zero margins.
  if (m.hasMatch())
    g.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                       m.captured(4).toInt());
  return g;
}

std::optional<XGeometry> ReadGeometry(WId window) {
  return ReadGeometry({QStringLiteral("-id"), QString::number(window)});
}

void Settle() {
  // Several rounds let events posted while one round is handled run in the next.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

void SettleWithServer() {
  Settle();
  // The GetInputFocus reply comes only after the server has handled every earlier request. Hold
  // frees the reply at once.
  if (xcb_connection_t* c = xcb::Connection())
    xcb::Hold(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace harness
