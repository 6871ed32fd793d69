#!/usr/bin/env bash
# Prints the picture of the component layer's modules that README shows, from the list the include
# test checks the code against: the top level first, each module with what it holds.
# Usage: modules.sh [LAYERS]   (default: src/forms/layers.txt beside this script's tree)
set -eu
layers=${1:-$(dirname "$0")/../src/forms/layers.txt}
[ -r "$layers" ] || { echo "modules.sh: cannot read $layers" >&2; exit 1; }
awk '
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
  }' "$layers"
