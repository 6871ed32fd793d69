#!/usr/bin/env bash
# Measures the ticker beside its two floors on a virtual X display of its own (Xvfb + openbox):
# per program its CPU share of one core (user + system), the X server's share in the same
# window, peak memory and the time from start to the mapped window; the ticker standing still;
# the spread of 50 ms tick intervals; the cost of one step and one tick by caption length.
# Programs run interleaved (A B C A B C ...) so that a noisy machine shifts them alike.
#
#   bash bench/run.sh [--quick] [--seconds N] [--repeats N] [--shots DIR] [--compositor NAME]
#
# Defaults: 30 s per measurement, 2 repeats; --quick is 5 s and 2 repeats. --shots saves a
# screenshot of each program's window as it is measured, to check what the measured run showed.
# --compositor xcompmgr or picom runs that compositing manager beside openbox (the ticker then
# takes its alpha path) and adds its CPU share in the same window as a column.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${HIRFUT_BUILD_DIR:-$here/build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
seconds=30
repeats=2
shots=""
compositor=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) seconds=5 ;;
    --seconds) seconds=$2; shift ;;
    --repeats) repeats=$2; shift ;;
    --shots) shots=$2; mkdir -p "$shots"; shift ;;
    --compositor) compositor=$2; shift ;;
    *)
      echo "usage: bench/run.sh [--quick] [--seconds N] [--repeats N] [--shots DIR] [--compositor xcompmgr|picom]" >&2
      exit 2
      ;;
  esac
  shift
done

if [ ! -x "$build/bench/mapwait" ] || [ ! -x "$build/tools/cmowner" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHIRFUT_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j2 >/dev/null || exit 1
fi

tmp=$(mktemp -d)
# A display of our own: the server picks a free number itself (-displayfd), so runs started at
# the same time by others never share it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "bench/run.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$tmp/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
wmpid=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xsetroot -solid "#3050a0" 2>/dev/null || true
cmpid=""
case "$compositor" in
  "") ;;
  xcompmgr) xcompmgr >/dev/null 2>&1 & cmpid=$! ;;
  # Xvfb has no GL: picom draws with XRender, and without a configuration file of the user's.
  picom) picom --backend xrender --config /dev/null >/dev/null 2>&1 & cmpid=$! ;;
  *) echo "bench/run.sh: unknown compositor $compositor (xcompmgr or picom)" >&2; exit 2 ;;
esac
trap 'kill $cmpid "$wmpid" "$xpid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
if [ -n "$cmpid" ]; then
  # The compositor is there once it owns the screen's compositing-manager selection.
  for _ in $(seq 1 100); do
    [ "$("$build/tools/cmowner" 2>/dev/null)" = owned ] && break
    sleep 0.05
  done
fi

hz=$(getconf CLK_TCK)

# user + system clock ticks of a process, threads included.
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
now_ns() { date +%s%N; }
# CPU % of one core between two tick counts over a wall time in nanoseconds.
pct() { awk -v a="$1" -v b="$2" -v ns="$3" -v hz="$hz" 'BEGIN {printf "%.3f", (b - a) / hz / (ns / 1e9) * 100}'; }

# Measures one CPU window of $seconds for pid $1: prints "own% xserver% compositor%" (the last
# 0 without a compositor).
measure() {
  local a xa ca=0 t0 b xb cb=0 t1
  a=$(ticks "$1"); xa=$(ticks "$xpid"); [ -n "$cmpid" ] && ca=$(ticks "$cmpid"); t0=$(now_ns)
  sleep "$seconds"
  b=$(ticks "$1"); xb=$(ticks "$xpid"); [ -n "$cmpid" ] && cb=$(ticks "$cmpid"); t1=$(now_ns)
  echo "$(pct "$a" "$b" $((t1 - t0))) $(pct "$xa" "$xb" $((t1 - t0))) $(pct "$ca" "$cb" $((t1 - t0)))"
}

# The ticker starts at 5 px every 500 ms: a click on each arrow of the speed control sets
# 5 px every 50 ms, as a user would. The stop button makes it stand (1000 ms ticks, blinking).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 mousemove 0 0; }
ticker_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }

shot() { [ -n "$shots" ] && "$build/tools/screengrab" "$shots/$1.png" 2>/dev/null; }

# run NAME PROGRAM: one run; appends "name cpu xcpu ccpu mem_kb map_ms [stand_cpu stand_xcpu
# stand_ccpu]".
run() {
  local name=$1 prog=$2 out="$tmp/map.$RANDOM" pid="" mapped="" i
  "$build/bench/mapwait" "$out" "$prog" >/dev/null 2>&1 &
  local mw=$!
  for i in $(seq 1 400); do
    pid=$(awk '$1 == "pid" {print $2}' "$out" 2>/dev/null)
    mapped=$(awk '$1 == "mapped_ms" {print $2}' "$out" 2>/dev/null)
    [ -n "$mapped" ] && break
    sleep 0.025
  done
  if [ -z "$mapped" ]; then
    echo "$name: no window appeared" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wait "$mw" 2>/dev/null
    return
  fi
  sleep 1.5
  local extra=""
  if [ "$name" = hirfut ]; then
    local win
    win=$(ticker_window "$pid")
    # The speed control lies at 177,40 (24 x 21) in the client area, 4 px inside the window.
    click "$win" 186 54
    click "$win" 199 54
    sleep 1
  fi
  local glide
  glide=$(measure "$pid")
  shot "$name"
  if [ "$name" = hirfut ]; then
    # The stop button lies at 88,40 (25 x 22).
    click "$win" 104 55
    sleep 2
    extra=$(measure "$pid")
    shot "$name-standing"
  fi
  local mem
  mem=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null
  wait "$mw" 2>/dev/null
  echo "$name $glide $mem $mapped $extra" >>"$tmp/rows"
}

echo "Hírfutár benchmark: ${seconds} s per window, ${repeats} repeats, Xvfb + openbox${compositor:+ + $compositor} on $DISPLAY"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$repeats"); do
  run xlib_floor "$build/bench/xlib_floor"
  run qt_floor "$build/bench/qt_floor"
  run hirfut "$build/src/hirfut"
done

awk -v repeats="$repeats" '
  function median(arr, n,   i, j, t, s) {
    for (i = 1; i <= n; i++) s[i] = arr[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  {
    n[$1]++; k = n[$1]
    cpu[$1, k] = $2; xc[$1, k] = $3; cc[$1, k] = $4; mem[$1, k] = $5; map[$1, k] = $6
    if (NF >= 9) { st[$1, k] = $7; sx[$1, k] = $8; sc[$1, k] = $9 }
  }
  END {
    split("xlib_floor qt_floor hirfut", names, " ")
    printf "\n%-12s %9s %9s %9s %10s %10s %9s\n", "program", "CPU %", "X srv %", "comp %", "peak MB", "map ms", "spread"
    for (p = 1; p <= 3; p++) {
      name = names[p]; m = n[name]
      if (m == 0) { printf "%-12s (no figures)\n", name; continue }
      lo = 1e9; hi = -1
      for (k = 1; k <= m; k++) {
        a[k] = cpu[name, k]; b[k] = xc[name, k]; c[k] = mem[name, k]; d[k] = map[name, k]; e[k] = cc[name, k]
        if (a[k] < lo) lo = a[k]; if (a[k] > hi) hi = a[k]
      }
      C[name] = median(a, m); X[name] = median(b, m); M[name] = median(c, m) / 1024; T[name] = median(d, m)
      K[name] = median(e, m)
      spread = C[name] > 0 ? (hi - lo) / C[name] * 100 : 0
      printf "%-12s %9.3f %9.3f %9.3f %10.1f %10.1f %8.0f%%\n", name, C[name], X[name], K[name], M[name], T[name], spread
    }
    if (n["hirfut"] > 0) {
      m = n["hirfut"]
      for (k = 1; k <= m; k++) { a[k] = st["hirfut", k]; b[k] = sx["hirfut", k]; e[k] = sc["hirfut", k] }
      printf "%-12s %9.3f %9.3f %9.3f %10s %10s\n", "hirfut stand", median(a, m), median(b, m), median(e, m), "", ""
      printf "\nratios of hirfut to the floors (aim in brackets)\n"
      if (C["xlib_floor"] > 0) printf "  CPU / Xlib floor CPU          %6.2f  (<= 3)\n", C["hirfut"] / C["xlib_floor"]
      if (X["xlib_floor"] > 0) printf "  X server / Xlib floor        %6.2f  (<= 1)\n", X["hirfut"] / X["xlib_floor"]
      if (K["xlib_floor"] > 0) printf "  compositor / Xlib floor      %6.2f\n", K["hirfut"] / K["xlib_floor"]
      if (C["qt_floor"] > 0)   printf "  CPU / Qt floor CPU            %6.2f\n", C["hirfut"] / C["qt_floor"]
      if (M["qt_floor"] > 0)   printf "  peak memory / Qt floor       %6.2f  (<= 1.1)\n", M["hirfut"] / M["qt_floor"]
      if (T["qt_floor"] > 0)   printf "  time to map / Qt floor       %6.2f  (<= 1.2)\n", T["hirfut"] / T["qt_floor"]
      printf "  standing CPU %% of a core      %6.3f  (<= 0.1)\n", median(a, m)
    }
    printf "(spread: CPU %% range between the %d repeats, relative to the median)\n", repeats
  }' "$tmp/rows"

echo
"$build/bench/bench_interval" "$((seconds < 20 ? seconds : 20))" 2>/dev/null
echo
"$build/bench/bench_tick" 2>/dev/null
echo
QT_QPA_PLATFORM=offscreen "$build/bench/bench_motion" 2>/dev/null
