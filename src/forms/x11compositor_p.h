#pragma once
// The compositing manager of a screen, the owner of the screen's _NET_WM_CM_S<n> selection, and
// the alpha channel of a window, which only a compositing manager shows. A screen's number n is
// that of the root a window stands on; before the program has a window, that of the root of
// the connection's default screen, where Qt puts its windows. Off X each call answers false.

#include <functional>

class QObject;
class QWindow;

// Whether a compositing manager runs on the connection's default screen now (asked before a
// window is made, to choose its depth).
bool XCompositorRunning();
// Whether a native X window has an alpha channel (a 32-bit visual).
bool XWindowHasAlpha(QWindow* window);
// Follows the compositing manager of the window's screen: while `context` lives, `changed` is
// told true when one takes the screen and false when it goes. Returns whether one runs now.
bool WatchXCompositor(QWindow* window, QObject* context, std::function<void(bool running)> changed);
