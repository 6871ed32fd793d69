#!/usr/bin/env bash
# No display, a display that refuses the connection, a Wayland display Qt cannot start on, a
# platform Qt does not know: one line naming the display (or the platform) on standard error, exit
# status 1, no core dump.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
cd "$XDG_RUNTIME_DIR" || fail "no runtime folder"
ulimit -c unlimited 2>/dev/null
check() {  # name expected-text env...
  local name=$1 expected=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$program" >out 2>err
  local status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, wanted 1; stderr: $(head -c 500 err)"
  [ "$(wc -l <err)" = 1 ] || fail "$name: wanted one line on stderr, got: $(cat err)"
  grep -qF -- "$expected" err || fail "$name: stderr does not name $expected: $(cat err)"
  [ ! -s out ] || fail "$name: wrote to stdout: $(cat out)"
  ls core* >/dev/null 2>&1 && fail "$name: left a core dump"
  echo "ok: $name: $(cat err)"
}
check "no display" "DISPLAY" 
check "refused X display" '":987"' DISPLAY=:987
check "X display by platform, refused" '":987"' QT_QPA_PLATFORM=xcb DISPLAY=:987
check "malformed X display" '"no-such-host:0x"' DISPLAY=no-such-host:0x
check "Wayland display only" '"wayland-987"' WAYLAND_DISPLAY=wayland-987
# A platform Qt has no plugin for is named as such, with the ones it has: it is no display.
check "unknown platform" 'no such platform "nowhere" (available: ' QT_QPA_PLATFORM=nowhere
check "unknown platform with options" 'no such platform "nowhere" (' QT_QPA_PLATFORM=nowhere:size=9
check "unknown platforms, a list" 'no such platform "bogus;nowhere" (' 'QT_QPA_PLATFORM=bogus;nowhere'
