#!/usr/bin/env bash
# Instructions per second of the real program, counted by callgrind (the program and its
# threads, not the kernel or the X server): gliding 5 px every 50 ms with the pointer off the
# window, standing with nothing focused (Stop clicked), and standing with the text cursor
# blinking at the end of the text field. Figures that stay put on a busy machine, for comparing
# one change with the next. Runs on a virtual display of its own, as bench/run.sh does.
#
#   bash bench/standing.sh [SECONDS] [PROGRAM]   (per case; default 10 s and build/src/hirfut)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
program=${2:-$here/build/src/hirfut}
command -v valgrind >/dev/null || { echo "bench/standing.sh: valgrind is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/inner.sh" <<'INNER'
set -uo pipefail
program=$1 tmp=$2 seconds=$3
# start NAME: the program under callgrind, its window in $win.
start() {
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$1" "$program" >"$tmp/log.$1" 2>&1 &
  vg=$!
  win=""
  for _ in $(seq 1 600); do
    win=$(xdotool search --onlyvisible --pid "$vg" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window" >&2; kill $vg; exit 1; }
  sleep 3
}
measure() {
  callgrind_control -z "$vg" >/dev/null
  sleep "$seconds"
  callgrind_control -d "$1" "$vg" >/dev/null
}
# As bench/run.sh does: the stop button (at 88,40 in the client area, 4 px inside the window)
# makes the text stand, the speed control's arrows (177,40) set 5 px every 50 ms; the pointer
# is parked on the bare desktop after each click. Standing is measured first, with the text
# where it starts (after a glide it stands at a random height, and its place decides the cost).
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 mousemove 0 0; }
start stand
click 104 55
sleep 3
measure standing
xdotool windowactivate --sync "$win" key Tab key End 2>/dev/null
sleep 3
measure cursor
kill $vg
wait $vg 2>/dev/null
start glide
click 186 54
click 199 54
sleep 2
measure gliding
kill $vg
wait $vg 2>/dev/null
exit 0
INNER
bash "$here/tools/xvfb-run.sh" bash "$tmp/inner.sh" "$program" "$tmp" "$seconds" || { cat "$tmp"/log.* >&2; exit 1; }
# Ticks: the calls of the timer's handler (under callgrind the program may fall behind its
# 50 ms, so the glide is also given per tick).
ticks() {
  awk '/^c?fn=/ { id = $0; sub(/^c?fn=/, "", id); key = id; sub(/ .*/, "", key)
                  if (id ~ / /) names[key] = id
                  if ($0 ~ /^cfn=/) cur = names[key]; next }
       /^calls=/ { if (cur ~ /Timer1Timer/) { split($1, c, "="); n += c[2] }; cur = ""; next }
       END { print n + 0 }' "$1"
}
printf '%-10s %16s %8s %16s\n' case "instructions/s" ticks "instructions/tick"
for f in "$tmp"/cg.*; do
  [ -f "$f" ] || continue
  name=$(sed -n "s/^desc: Trigger: dump //p" "$f" | head -1)
  total=$(awk '/^(summary|totals):/ {print $2; exit}' "$f")
  n=$(ticks "$f")
  [ -n "$name" ] && [ -n "$total" ] &&
    printf '%-10s %16.0f %8d %16.0f\n' "$name" "$((total / seconds))" "$n" "$((total / (n > 0 ? n : 1)))"
  [ -n "${KEEP:-}" ] && cp "$f" "$KEEP.$name"
done
