#pragma once
// Small helpers shared by the benchmarks that run a real ticker window.

#include "tests/harness/harness.h"

#include <QString>

// Runs the event loop's pending work (repaints, the mask update they cause) and, on X, waits
// until the server has handled every request sent, so its work counts in the caller's time too.
using harness::SettleWithServer;

// A caption of exactly n characters, the start caption repeated.
inline QString CaptionOfLength(int n) {
  const QString start = QStringLiteral("Ébresztő!  Még óra van!");
  QString s;
  s.reserve(n + start.size());
  while (s.size() < n) s += start;
  s.truncate(n);
  return s;
}
