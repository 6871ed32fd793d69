#!/usr/bin/env bash
# Without XDG_RUNTIME_DIR (unset, or set and empty: su, a bare X session): the ticker starts
# without Qt's warning and leaves nothing in the temporary folder, while it runs and after.
# Run on xvfb-run.sh.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
work=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$work"'
cd "$work" || fail "no work folder"
run() {  # name env...
  local name=$1
  shift
  local tmp="$work/tmp"
  rm -rf "$tmp" && mkdir "$tmp"
  env "$@" TMPDIR="$tmp" "$program" >out 2>err &
  local pid=$!
  wait_window "$pid" >/dev/null || fail "$name: the window never showed; stderr: $(cat err)"
  sleep 0.5
  local left
  left=$(ls -A "$tmp")
  [ -z "$left" ] || fail "$name: while it runs, the temporary folder holds: $left"
  kill "$pid"
  wait "$pid" 2>/dev/null
  [ ! -s err ] || fail "$name: wrote to stderr: $(cat err)"
  left=$(ls -A "$tmp")
  [ -z "$left" ] || fail "$name: after it ended, the temporary folder holds: $left"
  echo "ok: $name"
}
run "XDG_RUNTIME_DIR unset" -u XDG_RUNTIME_DIR
run "XDG_RUNTIME_DIR empty" XDG_RUNTIME_DIR=
