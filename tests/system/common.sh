# shellcheck shell=bash
# Shared by the system tests: sourced, not run. What a test starts is ended when it ends, fails or
# is interrupted (tools/xvfb.sh): a test adds its own last steps with at_exit.
# shellcheck source-path=SCRIPTDIR/../.. source=tools/xvfb.sh disable=SC1091
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"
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
# (tools/xvfb.sh) waits up to a minute: under strace, on two busy cores, the start alone took
# over ten seconds. window_geometry WINDOW gives its place and size (tools/xvfb.sh).
