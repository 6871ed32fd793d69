#pragma once
// What a window asks of the window manager through the ICCCM's and the EWMH's properties and
// requests: a new size, a new place, its name. Off X each call does nothing and answers false.

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>

class QWindow;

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
