#pragma once
// The shapes of the see-through window: its bounding shape (where it is drawn and takes the
// pointer), and on the alpha path its input shape and that of the window manager's frame round
// it. Off X each call does nothing and answers false.

class QRegion;
class QWindow;

// Whether the X server can give windows a shape (the SHAPE extension).
bool XShapesAvailable();
// Sets the bounding shape of a native X window to a region of its device pixels: only there is it
// drawn, and only there does the pointer reach it. An empty region leaves nothing of it.
void SetXWindowShape(QWindow* window, const QRegion& devicePixels);
// Takes a native X window's bounding shape away: it is drawn whole.
void ResetXWindowShape(QWindow* window);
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
