#!/usr/bin/env bash
# What the running ticker asks of the system (run on xvfb-run.sh): under strace for a few
# seconds it opens no socket but the X display's, starts no program and writes no file. Qt's
# accessibility bridge asks the session bus (when one is named) whether a screen reader is on:
# that connection is allowed, and only that one.
set -u
. "$(dirname "$0")/common.sh"
program=$1
cd "$XDG_RUNTIME_DIR"
n=${DISPLAY#:}
n=${n%%.*}
x_socket="/tmp/.X11-unix/X$n"

trace() {  # name session-bus-socket (or "")
  local name=$1 bus=$2
  if [ -n "$bus" ]; then
    set -- DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
  else
    set -- -u DBUS_SESSION_BUS_ADDRESS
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
