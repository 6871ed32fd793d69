#pragma once
// Small helpers shared by the benchmarks that run a real ticker window.

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>

// Runs the event loop's pending work (repaints, the mask update they cause) and, on X, waits
// until the server has handled every request sent, so its work counts in the caller's time too.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->connection() != nullptr) {
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
}

// A caption of exactly n characters, the start caption repeated.
inline QString CaptionOfLength(int n) {
  const QString start = QStringLiteral("Ébresztő!  Még óra van!");
  QString s;
  s.reserve(n + start.size());
  while (s.size() < n) s += start;
  s.truncate(n);
  return s;
}
