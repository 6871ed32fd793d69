#pragma once
// A scripted session with a real ticker window on the X display in DISPLAY, watched by KeyWatch:
// the text glides, a caption is typed key by key, the size stepped, the colour changed, the
// pointer rests on the text, the text stands and blinks, it passes beneath the settings, a
// compositing manager comes and goes (the ticker started with one and without), and the window
// manager is replaced. Each of these is one row of captures. The text is never black, so that a
// black pixel outside the settings panel is a hole shown black or a stale copy.
//
// Needs a window manager running (openbox, as tools/xvfb-run.sh starts it), xcompmgr, picom and
// metacity on the PATH; rows whose program is missing are left out. Application->Initialize()
// must have run.

#include "keywatch.h"

#include <QString>

#include <vector>

struct KeySessionOptions {
  // How long each row lasts, as a multiple of the short run (about 40 s in all).
  double length = 1.0;
  // How many times picom comes and goes over a ticker started without a compositing manager.
  int picomRounds = 3;
  // Milliseconds between two captures.
  int everyMs = 5;
  // Where captures with a finding are saved (empty: none).
  QString savePrefix;
  // The part with the ticker made without a compositing manager, and the part with one.
  bool shapePath = true;
  bool compositors = true;
  bool windowManagers = true;
};

std::vector<KeyWatchRow> RunKeySession(const KeySessionOptions& options);
// The rows as a table, one line each.
QString KeySessionTable(const std::vector<KeyWatchRow>& rows);
