#!/usr/bin/env bash
# Installs what building and running the ticker needs (tools/packages-run.txt), builds the
# program into build/ and runs it: on your display when there is one; otherwise on a virtual
# display for a few seconds, saving a screenshot. Says how long the installing and building took.
# The virtual display and the ticker on it end with this script, however it ends
# (tools/children.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source=tools/children.sh disable=SC1091
. tools/children.sh
start=$(date +%s)
bash tools/setup.sh --run
installed=$(date +%s)
# The program and the screen grab only; tools/test.sh builds the rest in the same folder.
cmake --preset default >/dev/null
cmake --build --preset run -j"$(nproc)"
built=$(date +%s)
echo "Ready after $((built - start)) s: installing $((installed - start)) s, building $((built - installed)) s."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/hirfut
fi
mkdir -p out
shot="$here/out/screenshot.png"
seconds=${HIRFUT_RUN_SECONDS:-6}
interruptible bash tools/xvfb-run.sh bash -c "
  # The virtual pointer starts in the middle of the screen, on the text; it goes to a corner.
  xdotool mousemove 0 0 2>/dev/null || true
  build/src/hirfut & pid=\$!
  sleep $seconds
  build/tools/screengrab '$shot'
  kill \$pid; wait \$pid 2>/dev/null || true"
echo "No display here: ran the ticker on a virtual display for $seconds s."
echo "Screenshot: $shot"
