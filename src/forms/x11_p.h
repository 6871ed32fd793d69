#pragma once
// Everything the layer asks of the X server, in one room: the start-up check, the X events that the
// pointer tracking and the main window follow, the requests for a window's size, place, name and
// shape, and the compositing manager's selection. All of it goes through Qt's own X connection
// (the start-up check alone, made before Qt, opens one of its own); off X, where there is none,
// each call does nothing and answers false, and each event decoder finds nothing.

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QObject;
class QRegion;
class QWindow;

// --- Start-up ---

// Whether the X display `display` accepts a connection; asked before Qt starts.
bool XDisplayAccepts(const QByteArray& display);

// --- Events from X ---

// Follows the pointer from X events: `changed` runs after every event after which the control
// under the pointer may differ (the pointer moved to a place the event tells, a window of ours
// moved or changed size, a top-level window was mapped, unmapped, moved or restacked). Where the
// X server reports every motion of the pointer (XInput 2 raw motion, which comes whatever window
// the pointer is over, see-through holes of ours included), returns true: the pointer's place is
// then known between events without asking (XPointerPlaceKnown), and a motion the events do not
// place makes it unknown until XPointerPlace asks. False without XInput 2 and off X: the caller
// asks for the place itself.
bool FollowXPointer(std::function<void()> changed);
// Whether the pointer's place is known from the X events without asking the X server.
bool XPointerPlaceKnown();
// The pointer's place on the screen in logical pixels: the one the events told when known and
// `fresh` is false, else asked of the X server (a round trip), which also has the next motion
// reported again. Off X, Qt's own answer.
QPoint XPointerPlace(bool fresh);

// Watches one X window of the program for what is done to it from outside: `frameChanged` runs
// when the window manager announces new extents for its frame (on framing it, early or late, and
// on every later change), `destroyed` when the window is destroyed. Both run from the event loop
// after Qt has seen the event. A new call replaces the window and the callbacks; 0 watches none.
void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed);

// The size a native event reports for the X window `window` (a ConfigureNotify: the X server or
// the window manager set it), in device pixels; an invalid size for any other event.
QSize XConfiguredSize(const QByteArray& eventType, void* message, unsigned long window);

// Whether the pointer rests on a window that lies above `window` (one of another program, say):
// the X server's own finding, which counts shapes, so over a see-through hole of ours the window
// beneath is found, and it lies below. While the events say the pointer is in `window` the answer
// is no without asking; the X server's answer is kept until the pointer moves or a top-level
// window changes (a change of another window's shape alone goes unseen). On XWayland, which knows
// the pointer only over X windows, the pointer is taken to be above something else whenever the
// events say it is not in `window`.
bool PointerOnWindowAbove(unsigned long window);

// --- A window's size, place and name ---

// Asks the X server for a new size of a native window (in logical pixels) and leaves its place
// alone; `which` names the sides asked for, the others stay as the window manager has them.
// False off X, where the caller asks Qt instead.
bool XRequestClientSize(QWindow* window, QSize size, Qt::Orientations which);
// Asks for the frame's corner and the native window's size in one request; `frame` is the frame's
// extents around the native window. False off X.
bool XRequestFrameGeometry(QWindow* window, QPoint corner, QSize size, QMargins frame);
// Sets WM_NAME as the ICCCM wants it whatever the locale: Latin-1 (STRING) when the name fits in
// it, else COMPOUND_TEXT. Qt writes the locale's bytes there, UTF-8 under any locale; it is
// called after Qt has set the title.
void SetXWindowName(QWindow* window, const QString& name);

// --- The see-through window ---

// Whether the X server can give windows a shape (the SHAPE extension).
bool XShapesAvailable();
// Whether a compositing manager runs on the display's default screen now (asked before a window
// is made, to choose its depth).
bool XCompositorRunning();
// Whether a native X window has an alpha channel (a 32-bit visual).
bool XWindowHasAlpha(QWindow* window);
// Sets the bounding shape of a native X window to a region of its device pixels: only there is it
// drawn, and only there does the pointer reach it. An empty region leaves nothing of it.
void SetXWindowShape(QWindow* window, const QRegion& devicePixels);
// The alpha path's input shape: the pointer reaches a native X window only within `devicePixels`
// (its device pixels), apart from what is drawn; the window carries no bounding shape (some
// window managers take the frame away from a window that has one). The window manager's frame,
// the window's top-level ancestor, takes the pointer wherever it lies under the window, so its
// input shape is cut the same way: the frame less the window, plus the region. It is cut again
// whenever the window is framed anew or the frame changes size, and only while it is the window's
// ancestor; nothing else of the frame is touched.
void SetXWindowInputShape(QWindow* window, const QRegion& devicePixels);
// The window and its frame take the pointer again wherever they are (or, the window, wherever
// its bounding shape says): the alpha path was left.
void ResetXWindowInputShape(QWindow* window);
// Takes a native X window's bounding shape away: it is drawn whole.
void ResetXWindowShape(QWindow* window);
// Follows the compositing manager of the window's screen, the owner of the screen's
// _NET_WM_CM_S<n> selection: while `context` lives, `changed` is told true when one takes the
// screen and false when it goes. Returns whether one runs now.
bool WatchXCompositor(QWindow* window, QObject* context, std::function<void(bool running)> changed);

