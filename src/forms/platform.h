#pragma once
// The platform under the program: which Qt platform to use, whether its display can be reached,
// starting Qt on it, and watching the X events that matter to the pointer tracking.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QApplication;

// The Qt platform the program runs on, from QT_QPA_PLATFORM and DISPLAY: the user's choice when
// set; else X ("xcb") whenever there is an X display, in a Wayland session too (XWayland), since
// the see-through window needs X shapes; else empty, leaving Qt its own choice (Wayland).
QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display);

// Starts Qt's application on the chosen platform. A missing display, one that refuses the
// connection, or a platform plugin that cannot start ends the program with one line on standard
// error, prefixed with `title`, and exit status 1 (Qt itself would abort with a core dump).
std::unique_ptr<QApplication> StartToolkit(const QString& title, const QByteArray& programPath);

// Calls `changed` for every pointer or configure event of the program's X windows: the control
// under the pointer may have changed.
void WatchPointerEvents(std::function<void()> changed);

// Ends the program now: one line on standard error, prefixed with `title`, and exit status 1.
[[noreturn]] void FatalExit(const QString& title, const QString& message);
