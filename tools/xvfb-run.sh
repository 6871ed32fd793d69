#!/usr/bin/env bash
# Runs a command on a fresh virtual X display with the openbox window manager and a solid blue
# desktop, then takes the display down again. Usage: xvfb-run.sh [--no-wm] command args...
set -uo pipefail
wm=1
if [ "${1:-}" = "--no-wm" ]; then wm=0; shift; fi
xvfb_args=${HIRFUT_XVFB_ARGS:-}

# A free display number.
n=90
while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
display=":$n"
# shellcheck disable=SC2086
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp $xvfb_args >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${n}" ] && break
  sleep 0.05
done
export DISPLAY="$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wmpid=""
if [ "$wm" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wmpid=$!
  # Wait until openbox owns the screen.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi
# Openbox clears the root window as it starts, so the desktop colour comes after it.
xsetroot -solid "#3050a0" 2>/dev/null || true
"$@"
rc=$?
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null
exit $rc
