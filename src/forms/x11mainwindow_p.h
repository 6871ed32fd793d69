#pragma once
// What is done to the program's main X window from outside: the window manager announcing its
// frame's extents, the X server or the window manager setting its size, another program
// destroying it. Off X nothing is watched and nothing is found.

#include <QByteArray>
#include <QSize>

#include <functional>

// Watches one X window of the program: `frameChanged` runs when the window manager announces new
// extents for its frame (on framing it, early or late, and on every later change), `destroyed`
// when the window is destroyed. Both run from the event loop after Qt has seen the event. A new
// call replaces the window and the callbacks; 0 watches none.
void WatchWindow(unsigned long window, std::function<void()> frameChanged,
                 std::function<void()> destroyed);

// The size a native event reports for the X window `window` (a ConfigureNotify: the X server or
// the window manager set it), in device pixels; an invalid size for any other event.
QSize XConfiguredSize(const QByteArray& eventType, void* message, unsigned long window);
