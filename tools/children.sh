# shellcheck shell=bash
# Sourced (not run) by the scripts that start programs in the background: X servers, window and
# compositing managers, D-Bus, the program under test. Whatever such a script started is ended
# when the script ends, however it ends: after its last line, at an exit on a failure, or on
# SIGINT, SIGTERM or SIGHUP, after which the script dies of that same signal (or, where the signal
# was ignored when the script started, exits with 128 + its number).
#
# What is ended: every process below this shell at that moment (found through /proc by parent,
# so a program's own helpers go too), and every process group handed to child_group, for what
# has left the tree (a test's program whose test died first). Each gets SIGTERM, then SIGKILL
# after the grace (2 s, HIRFUT_CHILDREN_GRACE). A process is only signalled while it is the one
# that was found (same pid and start time): nothing that took over a freed pid is touched.
#
#   child_group PGID     the group (a program started with setsid) is ended too
#   at_exit COMMAND      COMMAND (one string) runs at the end, after the programs are ended; the
#                        script must not set an EXIT trap of its own
#   interruptible CMD... runs CMD (a program or a function) in the background and waits for it,
#                        with its status: bash handles a signal only once the command in the
#                        foreground has finished, a wait it breaks at once
#   end_children         ends them all now (the end does it again)

_children_groups=()
_children_found=()
_children_hooks=()
_children_signal=""

child_group() { _children_groups+=("$@"); }
at_exit() { _children_hooks+=("$1"); }

interruptible() {
  # An asynchronous command ignores SIGINT unless told otherwise, and reads no standard input.
  (
    trap - INT QUIT
    "$@"
  ) 0<&0 &
  wait "$!"
}

# Prints "PID START" for every process below this shell: /proc/PID/stat holds the parent (4th
# field) and the start time (22nd); the name (2nd) may hold blanks, so fields count after its ")".
_children_below() {
  local f s pid ppid i
  local -a fields queue
  local -A kids=() start=()
  for f in /proc/[0-9]*/stat; do
    read -r s 2>/dev/null <"$f" || continue
    pid=${f#/proc/}
    pid=${pid%/stat}
    read -r -a fields <<<"${s##*) }"
    ppid=${fields[1]}
    kids[$ppid]+=" $pid"
    start[$pid]=${fields[19]}
  done
  queue=($$)
  for ((i = 0; i < ${#queue[@]}; i++)); do
    for pid in ${kids[${queue[i]}]:-}; do
      queue+=("$pid")
      echo "$pid ${start[$pid]}"
    done
  done
}

# Whether PID START is still that process and not yet ended (a zombie has ended).
_children_running() {
  local s
  local -a fields
  read -r s 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${s##*) }"
  [ "${fields[19]}" = "$2" ] && [ "${fields[0]}" != Z ]
}

# Whether anything found (or in a group) is still running.
_children_left() {
  local entry pid start g
  for entry in "${_children_found[@]}"; do
    read -r pid start <<<"$entry"
    if _children_running "$pid" "$start"; then return 0; fi
  done
  for g in "${_children_groups[@]}"; do
    if kill -0 -- "-$g" 2>/dev/null; then return 0; fi
  done
  return 1
}

# _children_signal_all SIGNAL: to everything found that still runs, and to the groups.
_children_signal_all() {
  local entry pid start g
  for g in "${_children_groups[@]}"; do
    kill "-$1" -- "-$g" 2>/dev/null || true
  done
  for entry in "${_children_found[@]}"; do
    read -r pid start <<<"$entry"
    if _children_running "$pid" "$start"; then kill "-$1" "$pid" 2>/dev/null || true; fi
  done
}

end_children() {
  local grace=${HIRFUT_CHILDREN_GRACE:-2} n
  _children_found=()
  mapfile -t _children_found < <(_children_below)
  _children_signal_all TERM
  for ((n = 0; n < grace * 20; n++)); do
    _children_left || break
    sleep 0.05
  done
  if _children_left; then
    _children_signal_all KILL
    # Gone at once but for one stuck in the kernel: a few seconds at most.
    for ((n = 0; n < 100; n++)); do
      _children_left || break
      sleep 0.05
    done
  fi
  # This shell's own children: taken, so that none outlives the script as a zombie.
  wait 2>/dev/null || true
}

_children_exit() {
  local status=$? hook
  trap '' INT TERM HUP
  end_children
  for hook in "${_children_hooks[@]}"; do
    eval "$hook" || true
  done
  if [ -n "$_children_signal" ]; then
    trap - "$_children_signal" EXIT
    kill -s "$_children_signal" "$$"
  fi
  exit "$status"
}
trap _children_exit EXIT
trap '_children_signal=HUP; exit 129' HUP
trap '_children_signal=INT; exit 130' INT
trap '_children_signal=TERM; exit 143' TERM
