#!/usr/bin/env bash
# Runs a command on a fresh virtual X display with a window manager and a solid blue desktop, then
# takes the display down again. Usage: xvfb-run.sh [--no-wm] command args...
# HIRFUT_WM chooses the window manager: openbox (the default), fluxbox or metacity.
# xvfb-run.sh --wm-only starts that window manager on the display already in DISPLAY and runs it
# until it is sent SIGTERM, for tests that bring a window manager in after their window shows.
# The command runs in a session (and process group) of its own. Its status is this script's; if
# the script is sent SIGINT, SIGTERM or SIGHUP, or fails to bring the display up, the command,
# everything left in its group, the window manager and the server are ended (tools/children.sh).
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=children.sh disable=SC1091
. "$(dirname "$0")/children.sh"
mode=wm
case "${1:-}" in
  --no-wm) mode=none; shift ;;
  --wm-only) mode=only; shift ;;
esac
wmname=${HIRFUT_WM:-openbox}
case "$wmname" in
  openbox | fluxbox | metacity) ;;
  *)
    echo "xvfb-run.sh: unknown window manager \"$wmname\" (HIRFUT_WM: openbox, fluxbox or metacity)" >&2
    exit 2
    ;;
esac
blue="#3050a0"

wmpid=""
wmhome=""
numfile="" wmlog=""
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -f "$wmlog" "$numfile"; [ -z "$wmhome" ] || rm -rf "$wmhome"'
# The window manager's own messages, shown when it ends by itself before the run is over.
wmlog=$(mktemp)
# A window manager says it runs a moment before it answers the map requests of new windows: one
# mapped in that moment stays unmapped for good (openbox missed the first window mapped right
# after its start in 5 of 8 starts on a busy machine). A probe window is shown until the window
# manager has framed one, then closed.
wm_frames() {
  local end=$((SECONDS + 60)) probe w
  while [ "$SECONDS" -lt "$end" ]; do
    kill -0 "$wmpid" 2>/dev/null || return 1
    xmessage -name hirfut-probe -geometry +0+0 probe >/dev/null 2>&1 &
    probe=$!
    # Framed within a second or two when the window manager answers; else it is asked again.
    for _ in $(seq 1 30); do
      for w in $(xdotool search --classname '^hirfut-probe$' 2>/dev/null); do
        if xprop -id "$w" WM_STATE 2>/dev/null | grep -q Normal; then
          kill "$probe" 2>/dev/null
          wait "$probe" 2>/dev/null
          return 0
        fi
      done
      sleep 0.05
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
  done
  return 1
}
start_wm() {
  case "$wmname" in
    openbox)
      openbox >"$wmlog" 2>&1 &
      ;;
    fluxbox)
      # Fluxbox writes its default settings into ~/.fluxbox on the first start; each run gets a
      # fresh home of its own, so runs never share or keep those files. Its style would lay a
      # picture over the desktop colour: the overlay forbids that.
      wmhome=$(mktemp -d)
      mkdir -p "$wmhome/.fluxbox"
      echo "background: none" >"$wmhome/.fluxbox/overlay"
      HOME="$wmhome" fluxbox >"$wmlog" 2>&1 &
      ;;
    metacity)
      # It composites by default, as GNOME's classic session does; no session manager here.
      metacity --sm-disable >"$wmlog" 2>&1 &
      ;;
  esac
  wmpid=$!
  # Wait until the window manager owns the screen (a minute: two busy cores start it slowly).
  local up=0 end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.05
  done
  [ "$up" = 1 ] || return 1
  wm_frames || return 1
  # A window manager may clear the root window as it starts, so the desktop colour comes after
  # it. A compositing manager paints the desktop from the root's background pixmap
  # (_XROOTPMAP_ID), which xsetroot's solid colour does not set; hsetroot's does.
  if [ "$wmname" = metacity ]; then
    hsetroot -solid "$blue" >/dev/null 2>&1 || true
  else
    xsetroot -solid "$blue" 2>/dev/null || true
  fi
  return 0
}
stop_wm() {
  [ -n "$wmpid" ] || return 0
  if ! kill -0 "$wmpid" 2>/dev/null; then
    wait "$wmpid" 2>/dev/null
    echo "xvfb-run.sh: $wmname ended during the run (status $?):" >&2
    sed 's/^/  /' "$wmlog" >&2
  fi
  kill "$wmpid" 2>/dev/null
  # Fluxbox can hang in its own handler of the signal; it gets two seconds, then the hard way.
  for _ in $(seq 1 40); do
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$wmpid" 2>/dev/null
  { wait "$wmpid"; } 2>/dev/null
  wmpid=""
}

if [ "$mode" = only ]; then
  # SIGTERM is how the caller ends this mode: it is no failure.
  trap 'exit 0' TERM
  start_wm
  wait "$wmpid"
  exit 0
fi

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
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
rm -f "$numfile"
if [ -z "$n" ]; then
  echo "xvfb-run.sh: Xvfb did not start" >&2
  exit 1
fi
display=":$n"
export DISPLAY="$display"
# For tests that take the display away on purpose.
export HIRFUT_XVFB_PID="$xvfb"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
if [ "$mode" = wm ]; then
  # The tests expect a window manager: without one it is an error, not a quiet run on a bare
  # display.
  if ! start_wm; then
    echo "xvfb-run.sh: $wmname did not start on $display" >&2
    stop_wm
    exit 1
  fi
else
  xsetroot -solid "$blue" 2>/dev/null || true
fi
# In a session of its own, the command and all it starts form one process group, ended as one
# even where a program outlives the one that started it. (setsid starts no new process here:
# the background shell is no group leader, so the pid is the command's and the group's.) The
# command keeps this script's standard input and the SIGINT of a program in the foreground.
(
  trap - INT QUIT
  exec setsid "$@"
) 0<&0 &
command_pid=$!
child_group "$command_pid"
wait "$command_pid"
rc=$?
stop_wm
exit $rc
