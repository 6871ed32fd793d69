# shellcheck shell=bash
# Sourced by the benchmarks that start a program under bench/mapwait, which writes "pid PID" into
# its file OUT at once and "mapped_ms MS" once the program's first window is mapped.
#   mapwait_read OUT SECONDS   waits up to SECONDS for the map; sets map_pid and map_ms (map_ms
#                              empty, status 1, when no window was mapped in time)
# shellcheck disable=SC2034 # map_pid and map_ms are read by the scripts that source this
mapwait_read() {
  local end=$((SECONDS + $2))
  map_pid="" map_ms=""
  while :; do
    map_pid=$(awk '$1 == "pid" {print $2}' "$1" 2>/dev/null)
    map_ms=$(awk '$1 == "mapped_ms" {print $2}' "$1" 2>/dev/null)
    [ -n "$map_ms" ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.025
  done
}
