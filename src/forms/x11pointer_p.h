#pragma once
// The pointer as X tells of it: its place from the X events that Qt receives (asked of the X
// server only when they do not tell it), and whether it rests on a window that lies above ours.
// Off X each call does nothing and answers false, or gives Qt's own answer.

#include <QPoint>

#include <functional>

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

// Whether the pointer rests on a window that lies above `window` (one of another program, say):
// the X server's own finding, which counts shapes, so over a see-through hole of ours the window
// beneath is found, and it lies below. While the events say the pointer is in `window` the answer
// is no without asking; the X server's answer is kept until the pointer moves or a top-level
// window changes (a change of another window's shape alone goes unseen). On XWayland, which knows
// the pointer only over X windows, the pointer is taken to be above something else whenever the
// events say it is not in `window`.
bool PointerOnWindowAbove(unsigned long window);
