#!/usr/bin/env bash
# The rooms of the component layer and their arrows: a room is a file pair with its private header
# (form.h, form.cpp; formwindow_p.h, formwindow.cpp), an arrow each include of another room's
# header. Every arrow points down: the graph holds no circle. Prints the arrows; fails on a circle,
# naming the rooms in it. Usage: include_graph.sh SRC/FORMS
set -u
dir=$1
edges=$(cd "$dir" && awk '
  function room(f) { sub(/^.*\//, "", f); sub(/\.[^.]*$/, "", f); sub(/_p$/, "", f); return f }
  match($0, /^[ \t]*#[ \t]*include[ \t]+"[^"]+"/) {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    if ((getline line < inc) < 0) next
    close(inc)
    if (room(FILENAME) != room(inc)) print room(FILENAME), room(inc)
  }' ./*.h ./*.cpp | LC_ALL=C sort -u)
[ -n "$edges" ] || { echo "FAIL: no includes found under $dir" >&2; exit 1; }
echo "$edges" | sed 's/ / -> /'
if ! loop=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "FAIL: the include graph of $dir holds a circle:" >&2
  echo "$loop" >&2
  exit 1
fi
echo "ok: $(echo "$edges" | wc -l) arrows between the rooms of $dir, no circle"
