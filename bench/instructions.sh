#!/usr/bin/env bash
# Instructions per tick by where the text glides, counted by callgrind (the program and its
# threads, not the kernel or the X server): figures that stay put on a busy machine, for
# comparing one change with the next. Runs on a virtual display of its own.
#
#   bash bench/instructions.sh [ROUNDS]     (ROUNDS * 10 ticks per place; default 10)
# Whatever it started is ended when it ends, is interrupted or fails (tools/children.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=tools/children.sh disable=SC1091
. "$here/tools/children.sh"
build=$here/build
rounds=${1:-10}
command -v valgrind >/dev/null || { echo "bench/instructions.sh: valgrind is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$tmp"'
interruptible bash "$here/tools/xvfb-run.sh" valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" \
  "$build/bench/bench_tick" --instructions "$rounds" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
ticks=$((rounds * 10))
printf '%-14s %16s\n' place "instructions/tick"
for f in "$tmp"/cg.*; do
  [ -f "$f" ] || continue
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
  total=$(awk '/^(summary|totals):/ {print $2; exit}' "$f")
  [ -n "$name" ] && [ -n "$total" ] && printf '%-14s %16.0f\n' "$name" "$((total / ticks))"
done
