#!/usr/bin/env bash
# Prints the picture of the component layer's modules that README shows, from the list the include
# test checks the code against: the top level first, each module with what it holds. With
# --readme, puts the picture in README in place of the one after the line naming this script.
# Usage: modules.sh [LAYERS]              (default: src/forms/layers.txt of this tree)
#        modules.sh --readme [README [LAYERS]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
readme=
if [ "${1:-}" = --readme ]; then
  readme=${2:-$root/README.md}
  shift $(($# < 2 ? $# : 2))
fi
layers=${1:-$root/src/forms/layers.txt}
[ -r "$layers" ] || { echo "modules.sh: cannot read $layers" >&2; exit 1; }
picture=$(awk '
  /^[ \t]*(#|$)/ { next }
  /^\[.*\][ \t]*$/ { level = $0; sub(/^\[/, "", level); sub(/\][ \t]*$/, "", level)
                     levels[++nl] = level; next }
  {
    module = $1; text = $0; sub(/^[ \t]*[^ \t]+[ \t]*/, "", text)
    n = ++count[nl]; modules[nl, n] = module; texts[nl, n] = text
    if (length(module) > width) width = length(module)
  }
  END {
    for (l = nl; l >= 0; --l) {
      if (count[l] == 0) continue
      if (l > 0) print levels[l]
      for (i = count[l]; i >= 1; --i) printf "  %-*s  %s\n", width, modules[l, i], texts[l, i]
    }
  }' "$layers")
if [ -z "$readme" ]; then
  printf '%s\n' "$picture"
  exit 0
fi
grep -q '<!-- .*tools/modules\.sh' "$readme" || {
  echo "modules.sh: $readme has no line naming tools/modules.sh" >&2
  exit 1
}
new=$(mktemp "$readme.XXXXXX")
trap 'rm -f "$new"' EXIT
PICTURE=$picture awk '
  /<!-- .*tools\/modules\.sh/ { print; marker = 1; next }
  marker == 1 && /^```/ { print; print ENVIRON["PICTURE"]; marker = 2; next }
  marker == 2 && /^```/ { print; marker = 3; next }
  marker == 2 { next }
  { print }' "$readme" >"$new"
cat "$new" >"$readme"
