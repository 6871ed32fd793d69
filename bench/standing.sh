#!/usr/bin/env bash
# The real program standing and gliding, each case measured for a number of seconds: gliding
# 5 px every 50 ms with the pointer off the window, standing with nothing focused (Stop
# clicked), and standing with the text cursor blinking at the end of the text field. Runs on a
# virtual display of its own (Xvfb + openbox), as bench/run.sh does.
#
#   bash bench/standing.sh [--cpu] [SECONDS] [PROGRAM]   (per case; default 10 s and build/src/hirfut)
#
# By default the program, the X server and the window manager each run under callgrind, and
# the figures are instructions per second of each (user space: not the kernel): figures that
# stay put on a busy machine, for comparing one change with the next. With --cpu nothing runs
# under valgrind and the figures are each one's CPU share of a core (user + system, all
# threads, from the scheduler's nanosecond counts), with a handful of wake-ups per second that
# callgrind does not see; give it 30 s or more, the shares are small.
# KEEP=PREFIX keeps the callgrind files as PREFIX.CASE (the program), PREFIX.CASE.xserver and
# PREFIX.CASE.wm, for callgrind_annotate.
# Whatever it started is ended when it ends, is interrupted or fails (tools/xvfb.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=tools/xvfb.sh disable=SC1091
. "$here/tools/xvfb.sh"
# Figures are printed with a decimal point whatever the locale: awk follows LC_NUMERIC.
awk() { LC_ALL=C command awk "$@"; }
mode=callgrind
if [ "${1:-}" = --cpu ]; then
  mode=cpu
  shift
fi
seconds=${1:-10}
program=${2:-$here/build/src/hirfut}
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "bench/standing.sh: $tool is not installed" >&2; exit 1; }
done
[ "$mode" = cpu ] || command -v valgrind >/dev/null ||
  { echo "bench/standing.sh: valgrind is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
xpid="" wmpid="" vg=""
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$tmp"'
# Under callgrind a program takes a while to end: it writes its counts first.
[ "$mode" = cpu ] || HIRFUT_CHILDREN_GRACE=${HIRFUT_CHILDREN_GRACE:-10}

# under NAME COMMAND... &: the command, under callgrind (its output $tmp/cg.NAME) unless --cpu,
# in place of the background shell, so that $! is its pid.
under() {
  local name=$1
  shift
  if [ "$mode" = cpu ]; then
    exec "$@"
  else
    exec valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.$name" "$@"
  fi
}

# A display of our own with openbox (tools/xvfb.sh), each under callgrind unless --cpu, their
# output $tmp/cg.xserver and $tmp/cg.wm.
if [ "$mode" != cpu ]; then
  xvfb_wrap=(valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.xserver")
  wm_wrap=(valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.wm")
fi
xvfb_start || { echo "bench/standing.sh: Xvfb did not start" >&2; exit 1; }
wm_start openbox "$tmp/log.wm" || { echo "bench/standing.sh: openbox did not start" >&2; exit 1; }
xpid=$xvfb_pid wmpid=$wm_pid
# The pointer off the window from the start: resting on it, it brings up a hint, a second
# window of the program's that the search for its window below could find instead.
xdotool mousemove 0 0

# CPU time: cpu_ns PID (tools/xvfb.sh), nanoseconds.
now_ns() { date +%s%N; }

# start NAME: the program, its window in $win.
start() {
  under "$1" "$program" >"$tmp/log.$1" 2>&1 &
  vg=$!
  wait_window "$vg" >/dev/null || { echo "bench/standing.sh: no window" >&2; cat "$tmp/log.$1" >&2; exit 1; }
  win=$found_window
  interruptible sleep 3
}
# measure CASE: one case of $seconds.
measure() {
  if [ "$mode" = cpu ]; then
    local a x w t0 b y v t1
    a=$(cpu_ns "$vg"); x=$(cpu_ns "$xpid"); w=$(cpu_ns "$wmpid"); t0=$(now_ns)
    interruptible sleep "$seconds"
    b=$(cpu_ns "$vg"); y=$(cpu_ns "$xpid"); v=$(cpu_ns "$wmpid"); t1=$(now_ns)
    echo "$1 $((b - a)) $((y - x)) $((v - w)) $((t1 - t0))" >>"$tmp/cpu"
  else
    local p
    for p in "$vg" "$xpid" "$wmpid"; do callgrind_control -z "$p" >/dev/null 2>&1; done
    interruptible sleep "$seconds"
    for p in "$vg" "$xpid" "$wmpid"; do callgrind_control -d "$1" "$p" >/dev/null 2>&1; done
  fi
}
# As bench/run.sh does: the stop button (at 88,40 in the client area, 4 px inside the window)
# makes the text stand, the speed control's arrows (177,40) set 5 px every 50 ms; the pointer
# is parked on the bare desktop after each click. Standing is measured first, with the text
# where it starts (after a glide it stands at a random height, and its place decides the cost).
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 mousemove 0 0; }
start stand
click 104 55
interruptible sleep 3
measure standing
xdotool windowactivate --sync "$win" key Tab key End 2>/dev/null
interruptible sleep 3
measure cursor
stop "$vg"
start glide
click 186 54
click 199 54
interruptible sleep 2
measure gliding
stop "$vg"
vg=""

if [ "$mode" = cpu ]; then
  printf '%-10s %12s %12s %12s\n' case "CPU %" "X server %" "openbox %"
  awk '{ printf "%-10s %12.3f %12.3f %12.3f\n", $1, $2 / $5 * 100, $3 / $5 * 100, $4 / $5 * 100 }' \
    "$tmp/cpu"
  exit 0
fi

# Ticks: the calls of the timer's handler (under callgrind the program may fall behind its
# 50 ms, so the glide is also given per tick).
ticks() {
  awk '/^c?fn=/ { id = $0; sub(/^c?fn=/, "", id); key = id; sub(/ .*/, "", key)
                  if (id ~ / /) names[key] = id
                  if ($0 ~ /^cfn=/) cur = names[key]; next }
       /^calls=/ { if (cur ~ /Timer1Timer/) { split($1, c, "="); n += c[2] }; cur = ""; next }
       END { print n + 0 }' "$1"
}
# The callgrind file of a dump: the tool numbers its dumps (NAME.1, NAME.2, ...).
dumped() {
  grep -l "^desc: Trigger: dump $2\$" "$tmp/cg.$1"* 2>/dev/null | head -1
}
total() { [ -n "$1" ] && awk '/^(summary|totals):/ {print $2; exit}' "$1"; }
# Standing, the timer ticks once a second; more ticks mean the stop button's click was missed.
missed() {
  [ "$1" != gliding ] && [ "$2" -gt $((seconds * 3 / 2 + 1)) ] &&
    echo "bench/standing.sh: $1 ticked $2 times in $seconds s: the text did not stand" >&2
}
printf '%-10s %16s %8s %16s %16s %16s\n' case "instructions/s" ticks "instructions/tick" \
  "X server inst/s" "openbox inst/s"
for name in standing cursor gliding; do
  case $name in standing | cursor) prog=stand ;; *) prog=glide ;; esac
  f=$(dumped "$prog" "$name")
  xf=$(dumped xserver "$name")
  wf=$(dumped wm "$name")
  [ -n "$f" ] || continue
  own=$(total "$f")
  n=$(ticks "$f")
  missed "$name" "$n"
  xs=$(total "$xf")
  wm=$(total "$wf")
  printf '%-10s %16.0f %8d %16.0f %16.0f %16.0f\n' "$name" "$((own / seconds))" "$n" \
    "$((own / (n > 0 ? n : 1)))" "$((${xs:-0} / seconds))" "$((${wm:-0} / seconds))"
  if [ -n "${KEEP:-}" ]; then
    cp "$f" "$KEEP.$name"
    [ -n "$xf" ] && cp "$xf" "$KEEP.$name.xserver"
    [ -n "$wf" ] && cp "$wf" "$KEEP.$name.wm"
  fi
done
