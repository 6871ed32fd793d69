# shellcheck shell=bash
# Sourced (not run) by the scripts that bring up a virtual X display of their own: tools/,
# tests/ and bench/. It sources tools/children.sh, so whatever it starts is ended when the script
# ends, fails or is interrupted (EXIT, INT, TERM, HUP); the script adds its own last steps with
# at_exit and sets no EXIT trap of its own.
#
#   xvfb_start [WxH] [ARG...]   Xvfb on a free display (-displayfd: the server picks the number,
#                               so runs started at the same moment never share one), with
#                               -noreset and without TCP; exports DISPLAY, sets xvfb_pid, and
#                               unsets WAYLAND_DISPLAY and QT_QPA_PLATFORM. The screen is WxH
#                               (default 1280x1024) at 24 bits; ARGs go to Xvfb. The array
#                               xvfb_wrap (set after sourcing) goes before Xvfb (valgrind). Status 1 when
#                               it did not start (within 30 s).
#   wm_start NAME [LOG]         the window manager NAME (openbox, fluxbox or metacity), its
#                               messages to LOG (default /dev/null); sets wm_pid. Returns once it
#                               owns the screen and has framed a probe window (wm_frames), after
#                               which the desktop is painted $xvfb_blue. Status 1 when it did not.
#                               The array wm_wrap goes before the window manager in the same way.
#   wm_frames PID               waits until the window manager PID frames a probe window
#   wait_window PID [SECONDS]   prints the id of the first visible window of process PID once it
#                               shows (default a minute), and leaves it in found_window; status 1
#                               when none did. Called as win=$(wait_window ...) it would hold
#                               back the caller's traps (a SIGTERM) until it returns: read
#                               found_window instead.
#   window_geometry WINDOW      prints the window's place on the screen and size: "x y w h"
#   wait_gone PID [SECONDS]     waits until process PID has ended (default 5 s); status 1 if not
#   cpu_count                   the number of CPUs this process may run on
#   cpu_ns PID                  the nanoseconds process PID has run on a CPU, all its threads (the
#                               scheduler's own count, not the 10 ms clock ticks of
#                               /proc/PID/stat, which at small shares would round most of it away)
#   xvfb_blue                   the desktop colour

# shellcheck source-path=SCRIPTDIR source=children.sh disable=SC1091
. "$(dirname "${BASH_SOURCE[0]}")/children.sh"

xvfb_blue="#3050a0"
xvfb_wrap=()
wm_wrap=()
xvfb_pid=""
wm_pid=""
wm_home=""
_xvfb_numfile=""
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -f "$_xvfb_numfile"; [ -z "$wm_home" ] || rm -rf "$wm_home"'

# shellcheck disable=SC2120 # its arguments are optional
xvfb_start() {
  local size=1280x1024 n="" end
  case "${1:-}" in [0-9]*x[0-9]*) size=$1; shift ;; esac
  # -noreset: by default the server starts over whenever its last client leaves, which wipes the
  # desktop colour and refuses a client that connects at that moment (a window manager, while an
  # xprop is the only other client).
  _xvfb_numfile=$(mktemp)
  "${xvfb_wrap[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" \
    3>"$_xvfb_numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    n=$(head -n1 "$_xvfb_numfile" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$_xvfb_numfile"
  [ -n "$n" ] || return 1
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  return 0
}

# A window manager says it runs a moment before it answers the map requests of new windows: one
# mapped in that moment stays unmapped for good (openbox missed the first window mapped right
# after its start in 5 of 8 starts on a busy machine). A probe window is shown until the window
# manager has framed one, then closed.
wm_frames() {
  local end=$((SECONDS + 60)) probe w
  while [ "$SECONDS" -lt "$end" ]; do
    kill -0 "$1" 2>/dev/null || return 1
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

wm_start() {
  local name=$1 log=${2:-/dev/null} up=0 end
  case "$name" in
    openbox)
      "${wm_wrap[@]}" openbox >"$log" 2>&1 &
      ;;
    fluxbox)
      # Fluxbox writes its default settings into ~/.fluxbox on the first start; each run gets a
      # fresh home of its own, so runs never share or keep those files. Its style would lay a
      # picture over the desktop colour: the overlay forbids that.
      wm_home=$(mktemp -d)
      mkdir -p "$wm_home/.fluxbox"
      echo "background: none" >"$wm_home/.fluxbox/overlay"
      HOME="$wm_home" "${wm_wrap[@]}" fluxbox >"$log" 2>&1 &
      ;;
    metacity)
      # It composites by default, as GNOME's classic session does; no session manager here.
      "${wm_wrap[@]}" metacity --sm-disable >"$log" 2>&1 &
      ;;
    *) return 1 ;;
  esac
  wm_pid=$!
  # Until the window manager owns the screen (a minute: two busy cores start it slowly).
  end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { up=1; break; }
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ "$up" = 1 ] || return 1
  wm_frames "$wm_pid" || return 1
  # A window manager may clear the root window as it starts, so the desktop colour comes after
  # it. A compositing manager paints the desktop from the root's background pixmap
  # (_XROOTPMAP_ID), which xsetroot's solid colour does not set; hsetroot's does.
  if [ "$name" = metacity ]; then
    hsetroot -solid "$xvfb_blue" >/dev/null 2>&1 || true
  else
    xsetroot -solid "$xvfb_blue" 2>/dev/null || true
  fi
  return 0
}

wait_window() {
  local end=$((SECONDS + ${2:-60}))
  found_window=""
  while [ "$SECONDS" -lt "$end" ]; do
    found_window=$(xdotool search --all --pid "$1" --onlyvisible --name . 2>/dev/null | head -n 1)
    [ -n "$found_window" ] && { echo "$found_window"; return 0; }
    sleep 0.05
  done
  return 1
}

window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }'
}

wait_gone() {
  local end=$((SECONDS + ${2:-5}))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
  return 0
}

cpu_count() { nproc; }

cpu_ns() {
  local t=0 a f
  for f in /proc/"$1"/task/*/schedstat; do
    read -r a _ <"$f" 2>/dev/null && t=$((t + a))
  done
  echo "$t"
}
