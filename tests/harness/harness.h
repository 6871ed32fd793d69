#pragma once
// What the tests on a real X display (and the benchmarks) do beside the program: run the X tools
// (xdotool, xwininfo, xprop), read where a window lies and the frame round it, click, and let the
// event loop settle. Links Qt Gui and xcb only, nothing of the program.

#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <optional>

namespace harness {

// Runs a program and waits for it (blocking this process's event loop); its standard output, or
// a null value (with a warning) when it did not start, timed out or ended with a non-zero status.
std::optional<QString> Run(const QString& program, const QStringList& args, int timeoutMs = 10000);

// The same while this process keeps handling its own events, as the program does while the user
// acts on its window (a drag of the frame, a window manager's request the window answers).
std::optional<QString> RunHandlingEvents(const QString& program, const QStringList& args,
                                         int timeoutMs = 10000);

// Ends a program started with QProcess, if it still runs: SIGTERM, and SIGKILL after graceMs.
void Stop(QProcess& program, int graceMs = 5000);

// xdotool with these arguments; false when it fails.
bool Xdo(const QStringList& args);
// A real click through the X server: the pointer moved to a screen point, then button pressed and
// released there.
bool Click(QPoint onScreen, int button = 1);

// What the X server says of a top-level window: its client rectangle on the screen and the frame
// the window manager announces round it (_NET_FRAME_EXTENTS; none while there is no frame).
struct XGeometry {
  QRect client;
  QMargins frame;
  QRect Outer() const { return client.marginsAdded(frame); }
};
// Of the window xwininfo finds with these arguments (-id ID, -name TITLE); a null value, without
// a warning, when there is no such window.
std::optional<XGeometry> ReadGeometry(const QStringList& xwininfoArgs);
std::optional<XGeometry> ReadGeometry(WId window);

// Lets the posted events run a few rounds: repaints, and the shape updates they cause.
void Settle();
// The same, then on X waits until the server has handled every request sent so far, so that its
// work is done (and counts in a caller's time).
void SettleWithServer();

}  // namespace harness
