// The key colour and stray black on screen over a scripted session (session.h), one row of
// screen captures every 5 ms for each part of it. Prints the rows; the aim is zero on each.
//   keywatch [--length X] [--every MS] [--picom-rounds N] [--save PREFIX] [--no-compositors]
//   [--no-shape-path]
//            [--no-wm]
// Run on a display with a window manager (tools/xvfb-run.sh keywatch ...).
#include "session.h"

#include "hirfut1.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  KeySessionOptions o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
      o.length = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--picom-rounds") == 0 && i + 1 < argc)
      o.picomRounds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
      o.savePrefix = QString::fromLocal8Bit(argv[++i]);
    else if (std::strcmp(argv[i], "--no-compositors") == 0)
      o.compositors = false;
    else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
      o.everyMs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--no-shape-path") == 0)
      o.shapePath = false;
    else if (std::strcmp(argv[i], "--no-wm") == 0)
      o.windowManagers = false;
    else {
      std::fprintf(stderr,
                   "usage: keywatch [--length X] [--every MS] [--picom-rounds N] [--save PREFIX] "
                   "[--no-compositors] [--no-shape-path] [--no-wm]\n");
      return 2;
    }
  }
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  Application->Initialize();
  const std::vector<KeyWatchRow> rows = RunKeySession(o);
  if (rows.empty()) return 1;
  std::fputs(qPrintable(KeySessionTable(rows)), stdout);
  long dirty = 0;
  for (const KeyWatchRow& r : rows) dirty += r.Clean() ? 0 : 1;
  std::printf("keywatch: %ld of %zu rows with the key colour or stray black\n", dirty, rows.size());
  std::fflush(stdout);
  return 0;
}
