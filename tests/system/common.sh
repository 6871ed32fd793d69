# shellcheck shell=bash
# Shared by the system tests: sourced, not run. What a test starts is ended when it ends, fails or
# is interrupted (tools/children.sh): a test adds its own last steps with at_exit.
# shellcheck source-path=SCRIPTDIR/../.. source=tools/children.sh disable=SC1091
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/children.sh"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# A session has its runtime folder; without one Qt warns on start.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$XDG_RUNTIME_DIR"'
# The ticker's window (its client window inside any frame), once it shows: wait_window PID
# It waits up to a minute: under strace, on two busy cores, the start alone took over ten seconds.
wait_window() {
  local w="" end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    w=$(xdotool search --all --pid "$1" --onlyvisible --name . 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
# Absolute geometry of a window as "x y w h".
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }'
}
