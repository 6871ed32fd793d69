#!/usr/bin/env bash
# Builds the ticker and runs it: on your display when there is one; otherwise on a virtual
# display for a few seconds, saving a screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/setup.sh
build=${HIRFUT_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/hirfut"
fi
mkdir -p out
shot="$here/out/screenshot.png"
seconds=${HIRFUT_RUN_SECONDS:-6}
bash tools/xvfb-run.sh bash -c "
  # The virtual pointer starts in the middle of the screen, on the text; it goes to a corner.
  xdotool mousemove 0 0 2>/dev/null || true
  '$build/src/hirfut' & pid=\$!
  sleep $seconds
  '$build/tools/screengrab' '$shot'
  kill \$pid; wait \$pid 2>/dev/null || true"
echo "No display here: ran the ticker on a virtual display for $seconds s."
echo "Screenshot: $shot"
