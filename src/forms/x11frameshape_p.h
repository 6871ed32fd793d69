#pragma once
// The window manager's frame round a shaped window. A window manager that reparents a shaped
// window gives its frame the window's shape too (round its own decorations), but only once it has
// heard of the window's change, a moment after. Until then the pixels that left the window's shape
// still show inside the frame, with what lies beneath the window there (the frame's own
// background: black in a frame with an alpha channel), and those that joined it do not show yet (a
// step's text torn). Followed from here, the frame takes the window's new shape in the same batch
// of requests, right after the window: its decorations (its shape outside the window, read once
// per frame and size) and the window's bounding shape at its place. Only a frame that carries a
// bounding shape of its own is followed (the window manager copies shapes); nothing else of it is
// touched, and the window manager's own copy, when it comes, changes nothing more.

#include <xcb/xcb.h>

// After a new bounding shape of `window` was sent: its frame takes it too.
void FollowXFrameShape(xcb_connection_t* c, xcb_window_t window);
// The window's bounding shape is taken away, or the window goes: its frame is no longer followed.
void StopFollowingXFrameShape(xcb_connection_t* c, xcb_window_t window);
