#pragma once
// The platform under the program: which Qt platform to use, whether its display can be reached,
// starting Qt on it, watching the X events that matter to the pointer tracking, and what the
// see-through window needs of X: shapes, a window's alpha channel, and the compositing manager.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QApplication;
class QObject;
class QRegion;
class QWindow;

// The Qt platform the program runs on, from QT_QPA_PLATFORM and DISPLAY: the user's choice when
// set; else X ("xcb") whenever there is an X display, in a Wayland session too (XWayland), since
// there the window is centred and see-through with or without a compositing manager; else empty,
// leaving Qt its own choice (Wayland).
QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display);

// Starts Qt's application on the chosen platform. A missing display, one that refuses the
// connection, or a platform plugin that cannot start ends the program with one line on standard
// error, prefixed with `title`, and exit status 1 (Qt itself would abort with a core dump).
std::unique_ptr<QApplication> StartToolkit(const QString& title, const QByteArray& programPath);

// Calls `changed` for every pointer or configure event of the program's X windows: the control
// under the pointer may have changed.
void WatchPointerEvents(std::function<void()> changed);

// Watches one X window of the program for what is done to it from outside: `frameChanged` runs
// when the window manager announces new extents for its frame (on framing it, early or late, and
// on every later change), `destroyed` when the window is destroyed. Both run from the event loop
// after Qt has seen the event. A new call replaces the window and the callbacks; 0 watches none.
void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed);

// Whether the pointer rests on a window that lies above `window` (one of another program, say):
// the X server's own finding, which counts shapes, so over a see-through hole of ours the window
// beneath is found, and it lies below.
bool PointerOnWindowAbove(unsigned long window);

// Ends the program now: one line on standard error, prefixed with `title`, and exit status 1.
[[noreturn]] void FatalExit(const QString& title, const QString& message);

// --- The see-through window on X (all of it false, or doing nothing, off X) ---

// Whether the X server can give windows a shape (the SHAPE extension).
bool XShapesAvailable();
// Whether a native X window has an alpha channel (a 32-bit visual).
bool XWindowHasAlpha(QWindow* window);
// Sets the bounding shape of a native X window to a region of its device pixels: only there is it
// drawn, and only there does the pointer reach it. An empty region leaves nothing of it.
void SetXWindowShape(QWindow* window, const QRegion& devicePixels);
// Follows the compositing manager of the window's screen, the owner of the screen's
// _NET_WM_CM_S<n> selection: while `context` lives, `changed` is told true when one takes the
// screen and false when it goes. Returns whether one runs now.
bool WatchXCompositor(QWindow* window, QObject* context, std::function<void(bool running)> changed);
