#!/usr/bin/env bash
# Without XDG_RUNTIME_DIR (unset, or set and empty: su, a bare X session): the ticker starts
# without Qt's warning and leaves nothing in the temporary folder, while it runs and after, nor
# when a signal ends it while Qt starts; an old folder a SIGKILL left goes at the next start, and
# nothing else does. The screen grab (tools/run.sh) leaves nothing either.
# Run on xvfb-run.sh: runtime_dir.sh PROGRAM [SCREENGRAB]
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1 screengrab=${2:-}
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

# The screen grab tools/run.sh takes afterwards: no warning, nothing left either.
if [ -n "$screengrab" ]; then
  tmp=$work/tmp
  rm -rf "$tmp" && mkdir "$tmp"
  env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$screengrab" "$work/shot.png" >out 2>err ||
    fail "screengrab failed: $(cat err)"
  [ ! -s err ] || fail "screengrab without XDG_RUNTIME_DIR wrote to stderr: $(cat err)"
  left=$(ls -A "$tmp")
  [ -z "$left" ] || fail "screengrab without XDG_RUNTIME_DIR left: $left"
  echo "ok: screengrab without XDG_RUNTIME_DIR"
fi

# Killed while Qt starts, with the private runtime folder there: SIGTERM, SIGINT and SIGHUP take
# it away with the program. Each signal is sent as soon as the folder shows, several times;
# a start too quick to be caught with the folder there counts as not tried.
tmp=$work/tmp
for signal in TERM INT HUP; do
  caught=0
  for _ in 1 2 3 4 5 6; do
    rm -rf "$tmp" && mkdir "$tmp"
    # (A script's background job starts with SIGINT ignored: set back to its default, as a
    # program started from a terminal has it.)
    env --default-signal=INT,TERM,HUP -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$program" >out 2>err &
    pid=$!
    seen=0
    # Looking without starting a process, so as not to miss the moment.
    for _ in $(seq 1 20000); do
      for f in "$tmp"/hirfut-runtime-*; do [ -e "$f" ] && seen=1; done
      [ "$seen" = 1 ] && break
      kill -0 "$pid" 2>/dev/null || break
    done
    kill -s "$signal" "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -s KILL "$pid"
      fail "SIG$signal did not end the program within 10 s"
    fi
    wait "$pid" 2>/dev/null
    [ "$seen" = 1 ] && caught=$((caught + 1))
    left=$(ls -A "$tmp")
    # What the folder left holds says where the program was when the signal came.
    [ -z "$left" ] ||
      fail "SIG$signal while Qt starts: the temporary folder holds: $left ($(find "$tmp" -mindepth 1 -printf '%M %u %s %P; '))"
  done
  [ "$caught" -gt 0 ] || fail "SIG$signal: the folder was never seen, so no kill came while Qt starts"
  echo "ok: SIG$signal while Qt starts, $caught of 6 with the folder there: nothing left"
done

# An old folder of the program's own (its process gone, as after a SIGKILL) goes at the next
# start; whatever else is there stays: another name, another title, a link, a folder with
# something in it, one whose process lives, one of another user.
rm -rf "$tmp" && mkdir "$tmp"
sh -c 'exit 0' &
dead=$!
wait "$dead"
mkdir "$tmp/hirfut-runtime-$dead-AbC123" "$tmp/hirfut-runtime-$dead-xyz" \
  "$tmp/hirfut-runtime-x$dead-AbC123" "$tmp/other-runtime-$dead-AbC123" \
  "$tmp/hirfut-runtime-$$-AbC123" "$tmp/hirfut-runtime-$dead-Full12" "$work/target"
touch "$tmp/hirfut-runtime-$dead-Full12/kept"
ln -s "$work/target" "$tmp/hirfut-runtime-$dead-Link12"
stays="hirfut-runtime-$$-AbC123 hirfut-runtime-$dead-Full12 hirfut-runtime-$dead-Link12 hirfut-runtime-$dead-xyz hirfut-runtime-x$dead-AbC123 other-runtime-$dead-AbC123"
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  mkdir "$tmp/hirfut-runtime-$dead-Other1"
  chown nobody "$tmp/hirfut-runtime-$dead-Other1"
  stays="$stays hirfut-runtime-$dead-Other1"
fi
# A folder a SIGKILL left, the real way.
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$program" >out 2>err &
pid=$!
killed=""
for _ in $(seq 1 20000); do
  for f in "$tmp"/hirfut-runtime-"$pid"-*; do [ -e "$f" ] && killed=$(basename "$f"); done
  [ -n "$killed" ] && break
  kill -0 "$pid" 2>/dev/null || break
done
kill -s KILL "$pid"
wait "$pid" 2>/dev/null
[ -z "$killed" ] || [ -d "$tmp/$killed" ] || killed=""  # the start was past the folder
env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$program" >out 2>err &
pid=$!
wait_window "$pid" >/dev/null || fail "after the old folders: the window never showed; $(cat err)"
kill "$pid"
wait "$pid" 2>/dev/null
left=$(find "$tmp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
wanted=$(tr ' ' '\n' <<<"$stays" | sort | tr '\n' ' ')
[ "$left" = "$wanted" ] || fail "old folders: left '$left', wanted '$wanted'"
{ [ -e "$tmp/hirfut-runtime-$dead-Full12/kept" ] && [ -d "$work/target" ]; } ||
  fail "old folders: a folder's file or a link's target went"
echo "ok: an old folder of its own went${killed:+ (and $killed, left by a SIGKILL)}; $(wc -w <<<"$stays") others stayed"
