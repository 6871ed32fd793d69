#pragma once
// Whether the program's main X window can be seen: it is mapped (not minimised) and not wholly
// covered by other windows. Without a compositing manager the X server tells (VisibilityNotify);
// with one every window is drawn off screen and counts as unobscured, so the windows stacked
// above the window's frame are looked at too, whenever a top-level window changes: plain ones
// (neither shaped nor with an alpha channel nor made see-through by the compositing manager with
// _NET_WM_WINDOW_OPACITY, any of which could show the window through them) that together cover
// the frame hide it. Off X the window counts as seen.

#include <functional>

class QObject;
class QWindow;

// Follows `window`; `changed(seen)` runs from the event loop whenever the answer changes (a
// window starts seen). Replaces the window followed before; it ends with `context`.
void WatchXWindowSeen(QWindow* window, QObject* context, std::function<void(bool seen)> changed);
