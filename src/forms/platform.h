#pragma once
// The platform under the program: which Qt platform to use, whether its display can be reached,
// and starting Qt on it. What the layer asks of X afterwards is in the x11*_p.h files.

#include <QByteArray>
#include <QString>

#include <memory>

class QApplication;

// The Qt platform the program runs on, from QT_QPA_PLATFORM and DISPLAY: the user's choice when
// set; else X ("xcb") whenever there is an X display, in a Wayland session too (XWayland): there
// the window is centred, framed by the desktop's own X side (GNOME's and KDE Plasma's title bars,
// where native Wayland gets no title bar from GNOME) and see-through, its holes letting the clicks
// through wherever the desktop allows it (sway keeps them on either platform); else empty, leaving
// Qt its own choice (Wayland).
QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display);

// Starts Qt's application on the chosen platform. A QT_SCALE_FACTOR Qt cannot use (zero,
// negative, not a number, too large for any window), a missing display, one that refuses the
// connection, a platform Qt does not know, or a platform plugin that cannot start ends the
// program with one line on standard error, prefixed with `title`, and exit status 1 (Qt itself
// would abort with a core dump, or idle for ever). Without XDG_RUNTIME_DIR Qt starts without a
// warning and leaves no folder behind, even when SIGTERM, SIGINT or SIGHUP ends it meanwhile.
std::unique_ptr<QApplication> StartToolkit(const QString& title, const QByteArray& programPath);

// Ends the program now: one line on standard error, prefixed with `title`, and exit status 1.
[[noreturn]] void FatalExit(const QString& title, const QString& message);
