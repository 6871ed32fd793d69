#!/usr/bin/env bash
# The scripts that start X servers, window managers and programs end all of it however they
# end: sent SIGTERM, SIGINT or SIGHUP while it runs, failing early, or after their command. Each
# case runs its script with a mark in its environment, which every process it starts inherits;
# once the script has ended, no process carrying the mark may be left, and its status is the
# one wanted (128 + the signal's number after a signal).
#   ends_children.sh SOURCE_DIR
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
run_id="$$.$RANDOM"
marks=()
# Whatever a failed case left is ended at the end, with the rest of this run.
# shellcheck disable=SC2317 # called at the end
cleanup() {
  local m p
  for m in "${marks[@]}"; do
    for p in $(marked "$m"); do kill -9 "$p" 2>/dev/null; done
  done
  rm -rf "$work"
}
at_exit cleanup

# marked MARK: the processes (pids) whose environment holds the mark; a process that has ended
# (a zombie) shows an empty environment.
marked() {
  grep -lsxzF "HIRFUT_CHECK_MARK=$1" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/||; s|/environ$||'
}
# described MARK: the same with their command lines, for a failure message.
described() {
  local p
  for p in $(marked "$1"); do
    printf '%s (%s) ' "$p" "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"
  done
}
# running_as MARK NAME...: whether processes with the mark run each NAME (their comm).
running_as() {
  local mark=$1 name p found
  shift
  for name in "$@"; do
    found=0
    for p in $(marked "$mark"); do
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$name" ] && found=1 && break
    done
    [ "$found" = 1 ] || return 1
  done
}

# check NAME SIGNAL STATUS READY COMMAND...: runs COMMAND with a mark of its own. With a SIGNAL
# (or - for none), sends it to COMMAND once READY holds (a file that exists, or "up:NAME,NAME" for
# marked processes running those programs). Then COMMAND's status must be STATUS and nothing with
# its mark may run.
check() {
  local name=$1 signal=$2 want=$3 ready=$4 mark pid status
  shift 4
  mark="$run_id.${#marks[@]}"
  marks+=("$mark")
  # As ctest starts a test: SIGINT not ignored, whatever this script was started with.
  (
    trap - INT QUIT
    exec env HIRFUT_CHECK_MARK="$mark" "$@" >"$work/out" 2>&1 </dev/null
  ) &
  pid=$!
  if [ "$signal" != - ]; then
    while kill -0 "$pid" 2>/dev/null; do
      case "$ready" in
        up:*) IFS=, read -r -a names <<<"${ready#up:}"; running_as "$mark" "${names[@]}" && break ;;
        *) [ -e "$ready" ] && break ;;
      esac
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null ||
      fail "$name: ended before it was ready to be sent SIG$signal: $(tail -n 5 "$work/out")"
    kill -s "$signal" "$pid"
    # (A script that hangs here is ended by the test's time limit; this says which.)
    echo "$name: sent SIG$signal, waiting for it to end"
  fi
  wait "$pid" 2>/dev/null
  status=$?
  # What was ended may still be on its way out (a compositor's own clients end after it): given
  # up to 5 s to go, whatever is still there then was left running.
  local left tries=0
  left=$(described "$mark")
  while [ -n "$left" ] && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
    left=$(described "$mark")
  done
  [ -z "$left" ] || fail "$name: left running: $left"
  [ "$status" = "$want" ] || fail "$name: status $status, wanted $want: $(tail -n 5 "$work/out")"
  echo "ok: $name: status $status, nothing left"
}

xvfb_run=$source_dir/tools/xvfb-run.sh
# The stand-in for a program that runs until it is ended: sleep under a name of its own, told
# apart from the scripts' own short sleeps.
mkdir -p "$work/bin"
cp "$(command -v sleep)" "$work/bin/standin"
standin=$work/bin/standin
# The command of xvfb-run.sh: it starts a program of its own, and one that leaves its parent
# (into the command's process group), then says it is up.
cat >"$work/command.sh" <<COMMAND
"$standin" 1000 &
("$standin" 1001 &)
touch "\$1"
wait
COMMAND
for signal in TERM INT HUP; do
  rm -f "$work/up"
  number=$(kill -l "$signal")
  check "xvfb-run.sh, SIG$signal while the command runs" "$signal" $((128 + number)) "$work/up" \
    bash "$xvfb_run" bash "$work/command.sh" "$work/up"
done
# shellcheck disable=SC2016 # the command's own
check "xvfb-run.sh, the command's status; what it left ends" - 5 - \
  bash "$xvfb_run" bash -c '("$1" 1002 &); exit 5' - "$standin"
check "xvfb-run.sh --no-wm, SIGTERM while the command runs" TERM 143 up:Xvfb,standin \
  bash "$xvfb_run" --no-wm "$standin" 1003
# A window manager that does not start: the server it was to run on goes too.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/openbox"
chmod +x "$work/bin/openbox"
check "xvfb-run.sh, the window manager fails" - 1 - \
  env PATH="$work/bin:$PATH" bash "$xvfb_run" true

# bench/run.sh in a copy of the tree whose build holds stand-ins: mapwait names itself as the
# program and waits (no window comes), cmowner says the compositor is there.
tree=$work/tree
mkdir -p "$tree/bench" "$tree/tools" "$tree/build/bench" "$tree/build/tools"
cp "$source_dir/bench/run.sh" "$source_dir/bench/standing.sh" "$source_dir/bench/mapwait.sh" "$tree/bench/"
cp "$source_dir/tools/children.sh" "$source_dir/tools/xvfb.sh" "$tree/tools/"
# shellcheck disable=SC2016 # the stand-in's own
printf '#!/bin/sh\necho "pid $$" >"$1"\nexec "%s" 1004\n' "$standin" >"$tree/build/bench/mapwait"
printf '#!/bin/sh\necho owned\n' >"$tree/build/tools/cmowner"
mkdir -p "$tree/build/bench/keywatch"
printf '#!/bin/sh\nexit 0\n' >"$tree/build/bench/keywatch/keywatch"
chmod +x "$tree/build/bench/mapwait" "$tree/build/tools/cmowner" "$tree/build/bench/keywatch/keywatch"
check "bench/run.sh, an unknown compositor" - 2 - bash "$tree/bench/run.sh" --compositor foo
check "bench/run.sh, SIGTERM while a program runs" TERM 143 up:Xvfb,openbox,standin \
  bash "$tree/bench/run.sh" --seconds 1
if command -v xcompmgr >/dev/null; then
  check "bench/run.sh --compositor xcompmgr, SIGTERM while a program runs" TERM 143 \
    up:Xvfb,openbox,xcompmgr,standin bash "$tree/bench/run.sh" --compositor xcompmgr --seconds 1
fi
# bench/standing.sh with a program that shows no window.
printf '#!/bin/sh\nexec "%s" 1005\n' "$standin" >"$work/program"
chmod +x "$work/program"
check "bench/standing.sh --cpu, SIGTERM while it waits for the window" TERM 143 \
  up:Xvfb,openbox,standin bash "$tree/bench/standing.sh" --cpu 1 "$work/program"

# bench/wayland.sh in the same copy, its programs stand-ins that show no window: sent SIGTERM
# while one runs, it ends weston (and weston's shell) with it.
if command -v weston >/dev/null && ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  cp "$source_dir/bench/wayland.sh" "$tree/bench/"
  for p in bench_glide qt_wayland_label_floor qt_subsurface_floor; do
    printf '#!/bin/sh\nexec "%s" 1006\n' "$standin" >"$tree/build/bench/$p"
    chmod +x "$tree/build/bench/$p"
  done
  check "bench/wayland.sh, an unknown compositor" - 2 - bash "$tree/bench/wayland.sh" mutter
  check "bench/wayland.sh weston, SIGTERM while a program runs" TERM 143 up:weston,standin \
    bash "$tree/bench/wayland.sh" weston --seconds 1 --repeats 1
fi

# tests/system/look.sh on its own (its display's xvfb-run.sh is not the one that ends it): sent
# SIGTERM while it waits for the window, it ends its compositing manager and the program. The
# command below starts it with a mark of its own and reports what of it is left.
inner_mark="$run_id.look"
marks+=("$inner_mark")
{
  declare -f marked described running_as
  cat <<LOOK
(
  trap - INT QUIT
  exec env HIRFUT_CHECK_MARK=$inner_mark bash "$source_dir/tests/system/look.sh" compositor \
    "$work/program" /bin/true /bin/true
) &
look=\$!
until running_as $inner_mark xcompmgr standin; do
  kill -0 \$look 2>/dev/null || { echo "look.sh ended early"; exit 1; }
  sleep 0.1
done
kill -TERM \$look
wait \$look
echo "status \$?"
left=\$(described $inner_mark)
[ -z "\$left" ] || { echo "left running: \$left"; exit 1; }
LOOK
} >"$work/look-command.sh"
check "look.sh under xvfb-run.sh, look.sh sent SIGTERM" - 0 - \
  bash "$xvfb_run" --no-wm bash "$work/look-command.sh"
grep -qx "status 143" "$work/out" || fail "look.sh sent SIGTERM: $(cat "$work/out")"
echo "ok: look.sh ended its compositing manager and program"
