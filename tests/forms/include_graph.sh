#!/usr/bin/env bash
# Checks the component layer's includes against its declared modules (layers.txt, bottom-up):
# every #include "..." of a file under the layer names a header in the same folder, of the file's
# own module or of a module listed earlier; every file belongs to a listed module and every listed
# module has a file; README's picture of the modules is what tools/modules.sh prints from the list.
#
# Usage: include_graph.sh DIR [LAYERS [README]]   check DIR (LAYERS defaults to DIR/layers.txt)
#        include_graph.sh --fixture DIR           DIR holds a layer with faults: the check must
#                                                 fail, naming each fault of DIR/expected.txt
set -u
here=$(cd "$(dirname "$0")" && pwd)
modules_sh=$here/../../tools/modules.sh

check() {
  local dir=$1 layers=$2 readme=${3:-}
  [ -d "$dir" ] || { echo "FAIL: no folder $dir" >&2; return 1; }
  [ -r "$layers" ] || { echo "FAIL: cannot read $layers" >&2; return 1; }
  layers=$(cd "$(dirname "$layers")" && pwd)/$(basename "$layers")
  local status=0
  # The files are handed over by name, relative to the folder, so that an include is looked up
  # among the folder's own files and nowhere else.
  (
    cd "$dir" || exit 1
    shopt -s nullglob
    files=(*.h *.cpp)
    [ ${#files[@]} -gt 0 ] || { echo "FAIL: no sources in $dir" >&2; exit 1; }
    awk -v layers="$layers" -v name="$(basename "$layers")" '
      function module(f) { sub(/\.[^.]*$/, "", f); sub(/_p$/, "", f); return f }
      function fail(message) { print "FAIL: " message > "/dev/stderr"; failed = 1 }
      BEGIN {
        while ((getline line < layers) > 0) {
          ++lineno
          if (line ~ /^[ \t]*(#|$)/ || line ~ /^\[.*\][ \t]*$/) continue
          split(line, word, /[ \t]+/)
          if (word[1] in rank) fail(name ":" lineno ": module " word[1] " listed twice")
          rank[word[1]] = ++modules
        }
        close(layers)
        if (modules == 0) fail("no modules listed in " name)
        for (i = 1; i < ARGC; ++i) {
          present[ARGV[i]] = 1
          r = module(ARGV[i])
          has[r] = 1
          if (!(r in rank)) fail(ARGV[i] ": module " r " is not listed in " name)
        }
        for (r in rank) if (!(r in has)) fail("module " r " is listed in " name " but has no file")
      }
      FNR == 1 { from = module(FILENAME) }
      /^[ \t]*#[ \t]*include[ \t]*"/ {
        inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
        where = FILENAME ":" FNR ": "
        if (inc ~ /\//) { fail(where "\"" inc "\" leaves the folder of the layer"); next }
        if (!(inc in present)) { fail(where "\"" inc "\" is not a file of the layer"); next }
        to = module(inc)
        ++includes
        if (to == from || !(to in rank) || !(from in rank)) next
        if (rank[to] > rank[from])
          fail(where "module " from " includes " inc ", of module " to \
               ", listed after it")
        else
          arrows[from " " to] = 1
      }
      END {
        n = 0
        for (a in arrows) ++n
        if (failed) exit 1
        printf "ok: %d files in %d modules, %d includes, %d arrows between modules, " \
               "all down the list\n", ARGC - 1, modules, includes, n
      }' "${files[@]}"
  ) || status=1
  if [ -n "$readme" ]; then
    local want have
    want=$(bash "$modules_sh" "$layers") || return 1
    # The picture is the fenced block after the line that names tools/modules.sh.
    have=$(awk '/<!-- .*tools\/modules\.sh/ { marker = 1; next }
                marker == 1 && /^```/ { marker = 2; next }
                marker == 2 && /^```/ { exit }
                marker == 2 { print }' "$readme")
    if [ "$want" != "$have" ]; then
      echo "FAIL: README's picture of the modules is not what tools/modules.sh prints from" \
      "$(basename "$layers"):" >&2
      diff <(echo "$have") <(echo "$want") | sed 's/^/  /' >&2
      echo "  (bash tools/modules.sh --readme puts it in README)" >&2
      status=1
    else
      echo "ok: README's picture of the modules matches $(basename "$layers")"
    fi
  fi
  return $status
}

if [ "${1:-}" = --fixture ]; then
  fixture=$2
  [ -r "$fixture/expected.txt" ] || { echo "FAIL: no $fixture/expected.txt" >&2; exit 1; }
  out=$(check "$fixture" "$fixture/layers.txt" "$fixture/README.md" 2>&1)
  status=$?
  echo "$out"
  [ $status -ne 0 ] || {
    echo "FAIL: the check passed a layer with faults ($fixture)" >&2
    exit 1
  }
  missing=0
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    grep -qxF -- "$line" <<<"$out" || { echo "FAIL: the check did not say: $line" >&2; missing=1; }
  done <"$fixture/expected.txt"
  [ $missing -eq 0 ] || exit 1
  echo "ok: the check failed on each fault of $fixture"
  exit 0
fi

if [ $# -lt 1 ]; then
  echo "usage: include_graph.sh DIR [LAYERS [README]] | --fixture DIR" >&2
  exit 2
fi
check "$1" "${2:-$1/layers.txt}" "${3:-}"
