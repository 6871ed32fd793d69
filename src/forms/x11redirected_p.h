#pragma once
// A window with an alpha channel on an X server without a compositing manager: the server keeps
// the window's picture in a pixmap of its own and copies it onto the screen itself. Drawing into
// the window reaches that pixmap only within the window's bounding shape, so a pixel that joins
// the shape shows whatever the pixmap held there before (black, or an old picture) until the new
// picture arrives, and the server may copy it onto the screen in between. Writing the joining
// pixels into the pixmap first closes that gap.

#include <QImage>
#include <QRegion>

class QWindow;

// Writes the pixels of `picture` (the window's whole picture, 32 bits a pixel, in device pixels)
// within `devicePixels` into the pixmap the X server keeps of the native window, wherever its
// shape lies. Returns false, and does nothing, where the window has no such pixmap (the server
// draws it straight onto the screen, or a compositing manager has not redirected it) or the
// picture is not 32 bits a pixel.
bool WriteIntoXWindowPixmap(QWindow* window, const QImage& picture, const QRegion& devicePixels);
