#!/usr/bin/env bash
# Runs a command on a fresh virtual X display with the openbox window manager and a solid blue
# desktop, then takes the display down again. Usage: xvfb-run.sh [--no-wm] command args...
set -uo pipefail
wm=1
if [ "${1:-}" = "--no-wm" ]; then wm=0; shift; fi
xvfb_args=${HIRFUT_XVFB_ARGS:-}

# Xvfb picks a free display number itself and writes it to fd 3 once it accepts clients, so
# that runs started at the same moment never share a display. -noreset: by default the server
# starts over whenever its last client leaves, which wipes the desktop colour and refuses a client
# that connects at that moment (openbox, while an xprop below is the only other client).
numfile=$(mktemp)
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset $xvfb_args 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
n=""
for _ in $(seq 1 200); do
  n=$(head -n1 "$numfile" 2>/dev/null)
  [ -n "$n" ] && break
  sleep 0.05
done
rm -f "$numfile"
if [ -z "$n" ]; then
  echo "xvfb-run.sh: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
display=":$n"
export DISPLAY="$display"
# For tests that take the display away on purpose.
export HIRFUT_XVFB_PID="$xvfb"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wmpid=""
if [ "$wm" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wmpid=$!
  # Wait until openbox owns the screen; the tests expect a window manager, so without one it is an
  # error, not a quiet run on a bare display.
  up=0
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.05
  done
  if [ "$up" = 0 ]; then
    echo "xvfb-run.sh: openbox did not start on $display" >&2
    kill "$wmpid" "$xvfb" 2>/dev/null
    wait 2>/dev/null
    exit 1
  fi
fi
# Openbox clears the root window as it starts, so the desktop colour comes after it.
xsetroot -solid "#3050a0" 2>/dev/null || true
"$@"
rc=$?
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null
exit $rc
