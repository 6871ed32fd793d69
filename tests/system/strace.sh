#!/usr/bin/env bash
# What the running ticker asks of the system (run on xvfb-run.sh): under strace for a few
# seconds it opens no socket but the X display's, starts no program and writes no file. Qt's
# accessibility bridge asks the session bus (when one is named) whether a screen reader is on:
# that connection is allowed, and only that one.
# Without a bus address, D-Bus starts a session bus of its own through dbus-launch where dbus-x11
# is installed; that bus is the desktop's, not the program's, and it outlives the program (so
# strace -f would wait for it). The case without a session bus names an address that cannot
# start one instead.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
cd "$XDG_RUNTIME_DIR" || fail "no runtime folder"
n=${DISPLAY#:}
n=${n%%.*}
x_socket="/tmp/.X11-unix/X$n"

trace() {  # name session-bus-socket (or "")
  local name=$1 bus=$2
  if [ -n "$bus" ]; then
    set -- DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
  else
    set -- DBUS_SESSION_BUS_ADDRESS=disabled:
  fi
  env "$@" strace -f -qq -s 256 -o log \
    -e trace=network,execve,execveat,open,openat,creat,mkdir,rename,unlink "$program" 2>err &
  local tracer=$! pid=""
  for _ in $(seq 1 200); do
    pid=$(pgrep -P "$tracer" | head -n 1)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "$name: the program did not start"
  wait_window "$pid" >/dev/null || fail "$name: the window never showed"
  sleep 3
  kill "$pid"
  # strace -f follows every process the program started, and ends when the last one does: one
  # that outlives the program is a fault of its own, and must not hang the test.
  if ! wait_gone "$tracer" 10; then
    local left p
    local -a traced
    mapfile -t traced < <(awk '{print $1}' log | sort -un)
    left=$(for p in "${traced[@]}"; do
      [ "$p" != "$pid" ] && ps -o pid=,args= -p "$p" 2>/dev/null
    done)
    # They are the program's own, and go with it; then strace ends by itself.
    for p in "${traced[@]}"; do kill "$p" 2>/dev/null; done
    wait_gone "$tracer" 5 || kill -9 "$tracer" 2>/dev/null
    wait "$tracer"
    fail "$name: processes started under the program outlive it: $left"
  fi
  wait "$tracer"

  local execs
  execs=$(grep -E ' execve(at)?\(' log | grep -c ' = 0$')
  [ "$execs" = 1 ] || fail "$name: $execs programs started: $(grep -E ' execve' log)"
  local other_sockets
  other_sockets=$(grep -E ' socket\(' log | grep -v 'socket(AF_UNIX' || true)
  [ -z "$other_sockets" ] || fail "$name: sockets other than local ones: $other_sockets"
  local connect path allowed=("$x_socket")
  [ -n "$bus" ] && allowed+=("$bus")
  while IFS= read -r connect; do
    path=$(echo "$connect" | sed -E 's/.*sun_path=@?"([^"]*)".*/\1/')
    local ok=0
    for a in "${allowed[@]}"; do [ "$path" = "$a" ] && ok=1; done
    [ "$ok" = 1 ] || fail "$name: connected to $path: $connect"
  done < <(grep -E ' connect\(' log)
  local writes
  writes=$(grep -E ' (open|openat|creat)\(' log | grep -E 'O_WRONLY|O_RDWR|O_CREAT|creat\(' |
    grep -v ' = -1 ' | grep -v '"/dev/null"' || true)
  [ -z "$writes" ] || fail "$name: files opened for writing: $writes"
  local made
  made=$(grep -E ' (mkdir|rename|unlink)\(' log | grep -v ' = -1 ' || true)
  [ -z "$made" ] || fail "$name: files made or removed: $made"
  echo "ok: $name: $(grep -c ' connect(' log) connections ($(grep ' connect(' log |
    sed -E 's/.*sun_path=(@?"[^"]*").*= (.*)/\1 \2/' | sort -u | tr '\n' ';')), $(grep -cE ' open(at)?\(' log) files opened for reading"
}

trace "no session bus" ""
trace "a session bus named" "$XDG_RUNTIME_DIR/bus"
