#!/usr/bin/env bash
# Start-up beside the Qt floor on a virtual display of its own (Xvfb + openbox): the time from
# start to the mapped window (median of N interleaved starts, bench/mapwait), peak memory a
# second after the map, and the instructions from start to the map and to a second after it
# counted by callgrind (the program and its threads; figures that stay put on a busy machine).
# Then the aims beside their ratios to the floor.
#
#   bash bench/startup.sh [N] [PROGRAM]   (default 15 starts, build/src/hirfut)
# Whatever it started is ended when it ends, is interrupted or fails (tools/children.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=tools/children.sh disable=SC1091
. "$here/tools/children.sh"
# Figures are written and read with a decimal point whatever the locale: awk follows LC_NUMERIC.
awk() { LC_ALL=C command awk "$@"; }
build=$here/build
n=${1:-15}
program=${2:-$build/src/hirfut}
tmp=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$tmp"'
cat >"$tmp/inner.sh" <<'INNER'
set -uo pipefail
build=$1 tmp=$2 n=$3 program=$4
# mapwait_read, from bench/mapwait.sh.
. "$5"
# One start: "map_ms peak_kb"; with a wrapper (valgrind) in $5..., only waits.
one() {
  local out="$tmp/map.$RANDOM" pid="" mapped="" prog=$1
  shift
  "$build/bench/mapwait" "$out" "$@" "$prog" >/dev/null 2>&1 &
  local mw=$!
  mapwait_read "$out" 60
  pid=$map_pid mapped=$map_ms
  # Under callgrind: the counts up to the map go to a file of their own (OUT.1).
  [ $# -gt 0 ] && [ -n "$pid" ] && callgrind_control -d "$pid" >/dev/null 2>&1
  sleep 1
  local mem
  mem=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  kill "$pid" 2>/dev/null
  wait "$mw" 2>/dev/null
  echo "$mapped ${mem:-0}"
}
sleep 1
for i in $(seq 1 "$n"); do
  echo "qt_floor $(one "$build/bench/qt_floor")" >>"$tmp/rows"
  echo "hirfut $(one "$program")" >>"$tmp/rows"
done
if command -v valgrind >/dev/null; then
  one "$build/bench/qt_floor" valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.qt_floor" >/dev/null
  one "$program" valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.hirfut" >/dev/null
fi
exit 0
INNER
interruptible bash "$here/tools/xvfb-run.sh" bash "$tmp/inner.sh" "$build" "$tmp" "$n" "$program" "$here/bench/mapwait.sh" || exit 1
for name in qt_floor hirfut; do
  atmap=$(awk '/^(summary|totals):/ {print $2; exit}' "$tmp/cg.$name.1" 2>/dev/null)
  after=$(awk '/^(summary|totals):/ {print $2; exit}' "$tmp/cg.$name" 2>/dev/null)
  awk -v name="$name" -v atmap="${atmap:-0}" -v after="${after:-0}" '
    function median(arr, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (arr[j] < arr[i]) { t = arr[i]; arr[i] = arr[j]; arr[j] = t }
      return n % 2 ? arr[(n + 1) / 2] : (arr[n / 2] + arr[n / 2 + 1]) / 2
    }
    $1 == name { k++; m[k] = $2; p[k] = $3 }
    END { printf "%-10s map %7.1f ms  peak %6.1f MB  instructions to map %12.0f, to map + 1 s %12.0f\n", name, median(m, k), median(p, k) / 1024, atmap, atmap + after }' "$tmp/rows" | tee -a "$tmp/figures"
done
awk '
  { map[$1] = $3; peak[$1] = $6; ir[$1] = $11 + 0 }
  END {
    f = "qt_floor"; h = "hirfut"
    if (map[f] <= 0 || peak[f] <= 0) exit
    r = map[h] / map[f]
    printf "start to mapped window <= 1.1 x the Qt floor   %6.3f x  %s\n", r, r <= 1.1 ? "met" : "NOT MET"
    r = peak[h] / peak[f]
    printf "peak memory <= the Qt floor'"'"'s                 %6.3f x  %s\n", r, r <= 1 ? "met" : "NOT MET"
    if (ir[f] > 0) printf "(instructions to the map                       %6.3f x)\n", ir[h] / ir[f]
  }' "$tmp/figures"
