#!/usr/bin/env bash
# Soak: the real ticker on its own Xvfb with openbox, gliding 5 px every 50 ms for a long while
# with its text changed every few seconds through the keyboard. Prints peak and resident memory
# at 1, 5 and 10 minutes (or at the end of a shorter run) and the CPU time used in every minute.
# It prints figures only; nothing here passes or fails on a number.
#
#   bench/soak/soak.sh [--short] [PROGRAM]
#     PROGRAM                 the ticker (default: build/src/hirfut)
#     --short                 a 30-second run sampled every 10 s (a smoke run of this script)
#     HIRFUT_SOAK_SECONDS     run length in seconds (default 600)
#     HIRFUT_SOAK_EVERY       seconds between text changes (default 3; 0: nobody types, the
#                             text only glides)
# Whatever it started is ended when it ends, is interrupted or fails (tools/children.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# Figures are written and read with a decimal point whatever the locale: awk follows LC_NUMERIC.
awk() { LC_ALL=C command awk "$@"; }
seconds=${HIRFUT_SOAK_SECONDS:-600}
sample=60
if [ "${1:-}" = "--short" ]; then
  seconds=30
  sample=10
  shift
fi
program=${1:-$here/build/src/hirfut}
every=${HIRFUT_SOAK_EVERY:-3}

if [ "${HIRFUT_SOAK_INNER:-}" != 1 ]; then
  for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is missing (tools/packages-run.txt)" >&2; exit 2; }
  done
  [ -x "$program" ] || { echo "soak: no program at $program (build first)" >&2; exit 2; }
  short=()
  [ "$sample" = 10 ] && short=(--short)
  HIRFUT_SOAK_INNER=1 HIRFUT_SOAK_SECONDS=$seconds exec bash "$here/tools/xvfb-run.sh" \
    bash "$0" "${short[@]}" "$program"
fi

# --- on the virtual display from here on ---
# shellcheck source-path=SCRIPTDIR/../.. source=tools/children.sh disable=SC1091
. "$here/tools/children.sh"
ticks=$(getconf CLK_TCK)
# A session has its runtime folder; without one Qt warns on every start.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "${TMPDIR:-/tmp}/soak-stderr.$$" "$XDG_RUNTIME_DIR"'
"$program" 2>"${TMPDIR:-/tmp}/soak-stderr.$$" &
pid=$!
win=""
for _ in $(seq 1 200); do
  win=$(xdotool search --all --pid "$pid" --onlyvisible --name . 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.05
done
if [ -z "$win" ]; then
  echo "soak: the ticker never showed its window" >&2
  exit 1
fi
interruptible sleep 1

# The text field has the focus from the start (the first tab stop), and the window's
# see-through background lets clicks through to the desktop, so the keyboard does the work.
xdotool windowactivate --sync "$win" 2>/dev/null
# Speed field (three tab stops on): -5 typed in, so the text glides 5 px every 50 ms from here on.
xdotool key --clearmodifiers Tab Tab Tab ctrl+a
xdotool type --delay 20 -- "-5"
xdotool key --clearmodifiers shift+Tab shift+Tab shift+Tab

# xdotool types only what the virtual keyboard map holds, so the texts keep to ASCII.
texts=("Hirfutar" "Ebreszto!  Meg ora van!" "Rovid" "Ez egy hosszabb szoveg, ami lassan vegiguszik az ablakon"
       "&Gyorsan" "Arvizturo tukorfurogep" "x" "A hir: minden rendben van, a gep fut tovabb.")
cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$pid/stat"; }
# shellcheck disable=SC2317 # called in the sampling loop below
mem() { awk '/^VmHWM|^VmRSS/ { printf "%s %s kB  ", $1, $2 }' "/proc/$pid/status"; }

if [ "$every" -gt 0 ]; then
  printf 'soak: %s s, text changed every %s s, sampled every %s s\n' "$seconds" "$every" "$sample"
else
  printf 'soak: %s s, nobody typing, sampled every %s s\n' "$seconds" "$sample"
fi
printf '%8s %14s %14s %12s %12s %8s\n' "time/s" "VmHWM/kB" "VmRSS/kB" "CPU total/s" "CPU span/s" "CPU %"
start=$(date +%s)
next_sample=$((start + sample))
next_text=$((start + every))
last_cpu=$(cpu)
first_rss=""
changes=0
i=0
status=0
while :; do
  now=$(date +%s)
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "soak: the ticker ended early" >&2
    status=1
    break
  fi
  if [ "$every" -gt 0 ] && [ "$now" -ge "$next_text" ]; then
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 5 -- "${texts[i % ${#texts[@]}]} $changes"
    i=$((i + 1))
    changes=$((changes + 1))
    next_text=$((next_text + every))
  fi
  if [ "$now" -ge "$next_sample" ]; then
    c=$(cpu)
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    span=$(awk -v a="$c" -v b="$last_cpu" 'BEGIN { printf "%.2f", a - b }')
    pct=$(awk -v s="$span" -v d="$sample" 'BEGIN { printf "%.1f", 100 * s / d }')
    printf '%8d %14s %14s %12s %12s %8s\n' $((now - start)) "$hwm" "$rss" "$c" "$span" "$pct"
    [ -z "$first_rss" ] && first_rss=$rss && first_time=$((now - start))
    last_rss=$rss
    last_time=$((now - start))
    last_cpu=$c
    next_sample=$((next_sample + sample))
    [ $((now - start)) -ge "$seconds" ] && break
  fi
  sleep 0.2
done
echo "soak: $changes text changes"
if [ -n "$first_rss" ] && [ "$last_time" -gt "$first_time" ]; then
  awk -v a="$first_rss" -v b="$last_rss" -v t0="$first_time" -v t1="$last_time" 'BEGIN {
    printf "soak: VmRSS %+d kB from %d s to %d s (%+.1f kB a minute)\n", b - a, t0, t1, 60 * (b - a) / (t1 - t0) }'
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ -s "${TMPDIR:-/tmp}/soak-stderr.$$" ]; then
  echo "soak: the ticker wrote to standard error:"
  head -n 20 "${TMPDIR:-/tmp}/soak-stderr.$$"
fi
exit $status
