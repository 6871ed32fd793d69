#!/usr/bin/env bash
# How the window looks on a desktop, from a grab of the whole screen (run on xvfb-run.sh; the
# desktop is one solid colour): look.sh MODE PROGRAM PIXELS SCREENGRAB
#   frame       openbox: the desktop shows through the client area, the frame stays
#   no-wm       no window manager (xvfb-run.sh --no-wm): the same, without a frame
#   compositor  openbox with xcompmgr compositing: the same as with openbox alone
#   no-shape    an X server without SHAPE: the green background shows, nothing is reported
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
mode=$1 program=$2 pixels=$3 screengrab=$4
cd "$XDG_RUNTIME_DIR" || fail "no runtime folder"
xsetroot -solid "$xvfb_blue" 2>/dev/null
if [ "$mode" = compositor ]; then
  xcompmgr >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    xprop -root _NET_WM_CM_S0 >/dev/null 2>&1 && break
    xdpyinfo 2>/dev/null | grep -q Composite && sleep 0.5 && break
    sleep 0.05
  done
fi
"$program" 2>err &
pid=$!
wait_window "$pid" >/dev/null || fail "the window never showed"
win=$found_window
read -r x y w h < <(window_geometry "$win")

# Painting and the window's shape follow the first frames: look until the picture settles.
verdict=""
for _ in $(seq 1 50); do
  sleep 0.2
  "$screengrab" shot.png || fail "no screen grab"
  # The fields in their fixed order: key desktop other total.
  counts=$("$pixels" area shot.png "$x" "$y" "$w" "$h")
  IFS=' =' read -r _ key _ desktop _ other _ total <<<"$counts"
  above=$("$pixels" area shot.png "$x" $((y - 8)) "$w" 6)
  IFS=' =' read -r _ _ _ desk_above _ _ _ total_above <<<"$above"
  case $mode in
    no-shape)
      # The key colour fills most of the window; no holes.
      if [ $((key * 2)) -gt "$total" ] && [ "$desktop" -lt $((total / 100)) ]; then verdict=ok; break; fi
      ;;
    *)
      if [ "$key" = 0 ] && [ $((desktop * 2)) -gt "$total" ] && [ "$other" -gt 500 ]; then
        verdict=ok
        break
      fi
      ;;
  esac
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$verdict" = ok ] || fail "$mode: window $x,$y ${w}x$h shows $counts"
case $mode in
  no-wm) [ "$desk_above" = "$total_above" ] || fail "$mode: something above the window: $above" ;;
  no-shape) ;;
  *) [ $((desk_above * 5)) -lt "$total_above" ] || fail "$mode: no frame above the window: $above" ;;
esac
[ ! -s err ] || fail "$mode: the program reported: $(head -c 500 err)"
echo "ok: $mode: window $x,$y ${w}x$h: $counts; above: $above"
