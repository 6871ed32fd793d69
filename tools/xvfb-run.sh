#!/usr/bin/env bash
# Runs a command on a fresh virtual X display with a window manager and a solid blue desktop, then
# takes the display down again. Usage: xvfb-run.sh [--no-wm] command args...
# HIRFUT_WM chooses the window manager: openbox (the default), fluxbox or metacity.
# xvfb-run.sh --wm-only starts that window manager on the display already in DISPLAY and runs it
# until it is sent SIGTERM, for tests that bring a window manager in after their window shows.
# HIRFUT_XVFB_ARGS holds more arguments for Xvfb (split at blanks).
# The command runs in a session (and process group) of its own. Its status is this script's; if
# the script is sent SIGINT, SIGTERM or SIGHUP, or fails to bring the display up, the command,
# everything left in its group, the window manager and the server are ended (tools/xvfb.sh).
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=xvfb.sh disable=SC1091
. "$(dirname "$0")/xvfb.sh"
mode=wm
case "${1:-}" in
  --no-wm) mode=none; shift ;;
  --wm-only) mode=only; shift ;;
esac
wmname=${HIRFUT_WM:-openbox}
case "$wmname" in
  openbox | fluxbox | metacity) ;;
  *)
    echo "xvfb-run.sh: unknown window manager \"$wmname\" (HIRFUT_WM: openbox, fluxbox or metacity)" >&2
    exit 2
    ;;
esac

# The window manager's own messages, shown when it ends by itself before the run is over.
wmlog=$(mktemp)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -f "$wmlog"'
stop_wm() {
  [ -n "$wm_pid" ] || return 0
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    wait "$wm_pid" 2>/dev/null
    echo "xvfb-run.sh: $wmname ended during the run (status $?):" >&2
    sed 's/^/  /' "$wmlog" >&2
  fi
  kill "$wm_pid" 2>/dev/null
  # Fluxbox can hang in its own handler of the signal; it gets two seconds, then the hard way.
  for _ in $(seq 1 40); do
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$wm_pid" 2>/dev/null
  { wait "$wm_pid"; } 2>/dev/null
  wm_pid=""
}

if [ "$mode" = only ]; then
  # SIGTERM is how the caller ends this mode: it is no failure.
  trap 'exit 0' TERM
  wm_start "$wmname" "$wmlog"
  wait "$wm_pid"
  exit 0
fi

read -r -a xvfb_args <<<"${HIRFUT_XVFB_ARGS:-}"
if ! xvfb_start "${xvfb_args[@]}"; then
  echo "xvfb-run.sh: Xvfb did not start" >&2
  exit 1
fi
# For tests that take the display away on purpose.
export HIRFUT_XVFB_PID="$xvfb_pid"
if [ "$mode" = wm ]; then
  # The tests expect a window manager: without one it is an error, not a quiet run on a bare
  # display.
  if ! wm_start "$wmname" "$wmlog"; then
    echo "xvfb-run.sh: $wmname did not start on $DISPLAY" >&2
    stop_wm
    exit 1
  fi
else
  xsetroot -solid "$xvfb_blue" 2>/dev/null || true
fi
# In a session of its own, the command and all it starts form one process group, ended as one
# even where a program outlives the one that started it. (setsid starts no new process here:
# the background shell is no group leader, so the pid is the command's and the group's.) The
# command keeps this script's standard input and the SIGINT of a program in the foreground.
(
  trap - INT QUIT
  exec setsid "$@"
) 0<&0 &
command_pid=$!
child_group "$command_pid"
wait "$command_pid"
rc=$?
stop_wm
exit $rc
