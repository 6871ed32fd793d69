#!/usr/bin/env bash
# The program on Qt's own Wayland platform, in weston's headless compositor over a solid blue
# background: the window is see-through (nothing of the key colour shows, the blue does), its
# text is smoothed, and its input region is set from the painted pixels (so the pointer passes
# through the holes; weston's headless backend has no pointer a test could move), and its app id
# names the desktop entry.
#   wayland.sh PROGRAM PIXELS     exit status 77: weston or Qt's Wayland platform is missing
#   (PIXELS: the pixels tool, tests/harness/pixels_tool.cpp)
set -u
program=$1 pixels=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null; then
  echo "skipped: weston is not installed"
  exit 77
fi
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || {
  echo "skipped: Qt's Wayland platform (qt6-wayland) is not installed"
  exit 77
}
# Whatever starts from here (weston, the program) is ended when the script ends, fails or is
# interrupted (tools/children.sh), and the folder goes.
# shellcheck source-path=SCRIPTDIR/../.. source=tools/children.sh disable=SC1091
. "$(dirname "$0")/../../tools/children.sh"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# shellcheck disable=SC2016 # expanded at the end
at_exit 'cd / && rm -rf "$XDG_RUNTIME_DIR"'
chmod 700 "$XDG_RUNTIME_DIR"
cd "$XDG_RUNTIME_DIR" || fail "no runtime folder"
socket=hirfut-$$
cat >weston.ini <<INI
[core]
idle-time=0
[shell]
background-color=0xff3050a0
panel-position=none
INI
# --debug lets weston-screenshooter take the screen.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
  --debug --config="$XDG_RUNTIME_DIR/weston.ini" >weston.log 2>&1 &
for _ in $(seq 1 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(tail -5 weston.log)"
export WAYLAND_DISPLAY=$socket
# The protocol log shows the input region the window sets, and its app id. The program runs from
# a copy of another name: the app id names the desktop entry, whatever the file is called (Qt's
# own guess would be the file's name).
cp "$program" ticker
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client ./ticker >out 2>protocol &
hirfut=$!

# Look until the window shows with its text and its first see-through picture.
counts=""
for _ in $(seq 1 50); do
  sleep 0.2
  rm -f wayland-screenshot*.png
  weston-screenshooter >/dev/null 2>&1 || continue
  shots=(wayland-screenshot*.png)
  shot=${shots[0]}
  [ -f "$shot" ] || continue
  counts=$("$pixels" screen "$shot") || fail "cannot read the screenshot"
  # Its fields in their fixed order: key near desktop dark blended total colour.
  IFS=' =' read -r _ key _ near _ desktop _ dark _ blended _ total _ <<<"$counts"
  [ "$dark" -gt 300 ] && [ "$blended" -gt 300 ] && [ "$near" = 0 ] && break
done
kill -0 "$hirfut" 2>/dev/null || fail "the program ended: $(grep -v '^\[' protocol | head -5)"
[ -n "$counts" ] || fail "no screenshot"
# The program is the one window: nearly all of the screen is the blue, through its holes too.
{ [ "$key" = 0 ] && [ "$near" = 0 ]; } || fail "key colour shows: $counts"
[ $((desktop * 100)) -gt $((total * 90)) ] || fail "the background does not show through: $counts"
[ "$dark" -gt 300 ] || fail "no text: $counts"
[ "$blended" -gt 300 ] || fail "the text is not smoothed: $counts"
inputs=$(grep -c 'wl_surface@[0-9]*\.set_input_region(wl_region@' protocol)
adds=$(grep -c 'wl_region@[0-9]*\.add(' protocol)
{ [ "$inputs" -gt 0 ] && [ "$adds" -gt 50 ]; } ||
  fail "no input region from the painted pixels ($inputs regions set, $adds rectangles)"
# The app id links the window to the installed desktop entry (hirfut.desktop) and its icon.
app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' protocol | tail -1)
[ "$app_id" = hirfut ] || fail "the window's app id is '$app_id', not hirfut"
echo "ok: $counts; $inputs input regions set, $adds rectangles; app id $app_id"
