#pragma once
// The window manager's frame round a shaped window with an alpha channel (one made under a
// compositing manager that has since gone). A window manager that reparents a shaped window gives
// its frame the window's shape too (round its own decorations), but only once it has heard of the
// window's change, a moment after. Until then the pixels that left the window's shape still show
// inside the frame, with what lies beneath the window there: the frame's own background, which in
// a frame made with the window's visual (openbox) is transparent and shows black on a screen
// nobody composites. Followed from here, the frame takes the window's new shape in the same batch
// of requests: the pixels the window leaves leave the frame first, and right after the window has
// its new shape the frame takes it whole, its decorations (its shape outside the window, read once
// per frame and size) and the window's bounding shape at its place. Only such a frame, and only
// one that carries a bounding shape of its own (the window manager copies shapes), is followed;
// nothing else of it is touched, and the window manager's own copy, when it comes, changes nothing
// more. A frame without an alpha channel is left to the window manager: there a pixel that joined
// the window's shape shows a few milliseconds late now and then (a step's text torn), and
// following it would cost the X server about 40 % more a step.

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

// Whether the frame round `window` is followed; asked again once the frame changes.
bool XFrameShapeFollowed(xcb_connection_t* c, xcb_window_t window);
// Before `window` takes the bounding shape `next` (an XFixes region in its pixels): the pixels it
// is about to leave leave its frame first.
void ShrinkXFrameShape(xcb_connection_t* c, xcb_window_t window, xcb_xfixes_region_t next);
// After the window took it: its frame takes the window's whole new shape.
void FollowXFrameShape(xcb_connection_t* c, xcb_window_t window);
// The window's bounding shape is taken away, or the window goes: its frame is no longer followed.
void StopFollowingXFrameShape(xcb_connection_t* c, xcb_window_t window);
