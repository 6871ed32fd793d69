#!/usr/bin/env bash
# The display goes away while the ticker runs: the program ends within seconds with a message
# and a non-zero status (not a signal), rather than hanging or crashing. Run on xvfb-run.sh.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
cd "$XDG_RUNTIME_DIR" || fail "no runtime folder"
"$program" 2>err &
pid=$!
wait_window "$pid" >/dev/null || fail "the window never showed"
sleep 1
# The server's process: from xvfb-run.sh, else from the display's lock file (a server started
# with -displayfd may have none).
server=${HIRFUT_XVFB_PID:-}
if [ -z "$server" ]; then
  n=${DISPLAY#:}
  n=${n%%.*}
  server=$(tr -d ' ' <"/tmp/.X${n}-lock" 2>/dev/null)
fi
[ -n "$server" ] || fail "no X server found for $DISPLAY"
kill "$server"
if ! wait_gone "$pid" 5; then
  kill -9 "$pid"
  fail "still running 5 s after the display went away"
fi
wait "$pid"
status=$?
[ "$status" -ne 0 ] || fail "exit status 0 after losing the display"
[ "$status" -lt 128 ] || fail "killed by signal $((status - 128)); stderr: $(cat err)"
[ -s err ] || fail "ended without a message"
echo "ok: status $status: $(cat err)"
