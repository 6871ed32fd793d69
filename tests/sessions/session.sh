#!/usr/bin/env bash
# The program as a new user meets it on one of the desktops people run, each started headless
# here from its own packages with a fresh home and its own D-Bus session: over a magenta desktop
# (a window of ours below, which reports the clicks that reach it) the window keeps its frame,
# every hole shows the magenta exactly, no pixel is near the key colour, the text glides and is
# smoothed, a click on a free spot inside the settings frame stays with the window, one on a hole
# reaches the window below, and closing the window ends the program with status 0.
#   session.sh DESKTOP PROGRAM TARGET PIXELS SCREENGRAB CMOWNER (PIXELS: tests/harness/pixels_tool.cpp)
# DESKTOP: mutter-x11, kwin-x11, xfwm4 (on Xvfb); sway, kwin-wayland, gnome-wayland (headless
# Wayland, the program on Qt's Wayland platform); sway-xwayland, kwin-xwayland, gnome-xwayland
# (the same with XWayland on, the program choosing its platform itself).
# Exit status 77 (skipped) with the reason when the desktop cannot be started here. The
# screenshots and logs of a run are kept in HIRFUT_SESSIONS_OUT (default: the current folder),
# window.png the window cut out of the first.
# HIRFUT_SESSION_RUN="COMMAND" runs COMMAND on the desktop (over the window below, with the
# functions shot FILE and click X Y) in place of the program's run, for looking by hand.
set -u
desktop=$1 program=$2 target=$3 pixels=$4 screengrab=$5 cmowner=$6
here=$(cd "$(dirname "$0")" && pwd)
out=${HIRFUT_SESSIONS_OUT:-$PWD}/$desktop
backdrop=ff00ff
width=1280 height=800

# --- Helpers ---------------------------------------------------------------------------------
fail() {
  echo "FAIL ($desktop): $*" >&2
  [ -n "${wmlog:-}" ] && [ -s "$wmlog" ] && { echo "--- $desktop log (last lines):" >&2; tail -15 "$wmlog" >&2; }
  echo "screenshots and logs: $out" >&2
  exit 1
}
skip() {
  echo "skipped ($desktop): $*"
  exit 77
}
# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds, for SECONDS at most
# (a slow call counts: a desktop under load may answer late). The limits for a desktop's start
# fit two busy cores: a slow start gets the time rather than a skip.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
alive() { kill -0 "$1" 2>/dev/null; }

case "$desktop" in
  mutter-x11 | kwin-x11 | xfwm4) kind=x11 ;;
  sway | sway-xwayland | kwin-wayland | kwin-xwayland | gnome-wayland | gnome-xwayland) kind=wayland ;;
  *) echo "session.sh: unknown desktop \"$desktop\"" >&2; exit 2 ;;
esac
case "$desktop" in
  mutter-x11) need=mutter pkg=mutter ;;
  kwin-x11) need=kwin_x11 pkg=kwin-x11 ;;
  xfwm4) need=xfwm4 pkg=xfwm4 ;;
  sway*) need="sway grim swaymsg" pkg=sway ;;
  kwin-*) need=kwin_wayland pkg=kwin-wayland ;;
  gnome-*) need="gnome-shell gdbus" pkg=gnome-shell ;;
esac
for c in $need dbus-run-session /usr/bin/python3; do
  command -v "$c" >/dev/null || skip "$c is not installed"
done
# Debian's Python, with Debian's D-Bus bindings for the KDE and GNOME interfaces.
case "$desktop" in
  kwin-* | gnome-*) /usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed" ;;
esac
if [ "$kind" = x11 ]; then
  for c in Xvfb xdotool wmctrl xmessage; do
    command -v "$c" >/dev/null || skip "$c is not installed"
  done
fi
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || [ "$kind" = x11 ] ||
  skip "Qt's Wayland platform (qt6-wayland) is not installed"

# sway will not run as root: its runs go to an unprivileged user, who can read the build.
if [ "${desktop%%-*}" = sway ] && [ "$(id -u)" = 0 ]; then
  mkdir -p "$out" && chown nobody "$out"
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env PATH="$PATH" HIRFUT_SESSIONS_OUT="${HIRFUT_SESSIONS_OUT:-$PWD}" bash "$0" "$@"
fi
mkdir -p "$out" && find "$out" -mindepth 1 -delete
# A fresh home, made before the D-Bus session so that the services it starts see it too.
if [ -z "${HIRFUT_SESSION_WORK:-}" ]; then
  work=$(mktemp -d)
  export HIRFUT_SESSION_WORK=$work
else
  work=$HIRFUT_SESSION_WORK
fi
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_DATA_HOME/applications" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XDG_CURRENT_DESKTOP SESSION_MANAGER
# What the session's D-Bus started for the desktop outlives it: every process of this run
# carries the run's folder in its environment. end_marked [SIGNAL] ends them.
# (This shell's ancestors carry it too, and wait for it.)
end_marked() {
  local p a=$$ keep=" "
  while [ "$a" -gt 1 ]; do
    keep+="$a "
    a=$(awk '{print $4}' "/proc/$a/stat" 2>/dev/null || echo 1)
  done
  for p in /proc/[0-9]*; do
    case "$keep" in *" ${p#/proc/} "*) continue ;; esac
    grep -qsz "^HIRFUT_SESSION_WORK=$work\$" "$p/environ" && kill "-${1:-TERM}" "${p#/proc/}" 2>/dev/null
  done
}
# Every run in a D-Bus session of its own. The session and the run in it are this shell's
# children, ended with all they started when it ends, fails or is interrupted
# (tools/children.sh); the run ends its own first.
if [ -z "${HIRFUT_SESSION_BUS:-}" ]; then
  # shellcheck source-path=SCRIPTDIR/../.. source=tools/children.sh disable=SC1091
  . "$here/../../tools/children.sh"
  # shellcheck disable=SC2016 # expanded at the end
  at_exit 'end_marked KILL; rm -rf "$work"'
  # (Its daemon's notes on services it starts are left out.)
  exec 3> >(env -u HIRFUT_SESSION_WORK grep --line-buffered -v '^dbus-daemon\[' >&2)
  filter=$!
  HIRFUT_SESSION_BUS=1 interruptible dbus-run-session -- bash "$0" "$@" 2>&3
  status=$?
  exec 3>&-
  wait "$filter"
  exit $status
fi

# This stage starts the desktop and the programs: all are ended when it ends, fails or is
# interrupted (tools/xvfb.sh, tools/children.sh), then what the desktop's D-Bus started.
# shellcheck source-path=SCRIPTDIR/../.. source=tools/xvfb.sh disable=SC1091
. "$here/../../tools/xvfb.sh"
# shellcheck disable=SC2016 # expanded at the end
at_exit 'end_marked TERM; rm -rf "$work"'
wmlog=$out/desktop.log

# --- Starting the desktop --------------------------------------------------------------------
start_xvfb() {
  xvfb_start "${width}x${height}" || skip "Xvfb did not start"
  # The services the desktop has D-Bus start (KDE's, Xfce's settings) want the display too.
  dbus-update-activation-environment DISPLAY XDG_SESSION_TYPE=x11 >/dev/null 2>&1
}
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && [ "$("$cmowner")" = owned ]
}
start_x11_desktop() {
  start_xvfb
  export XDG_SESSION_TYPE=x11
  case "$desktop" in
    mutter-x11) mutter --x11 --replace >"$wmlog" 2>&1 & ;;
    kwin-x11) kwin_x11 --replace >"$wmlog" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=on >"$wmlog" 2>&1 & ;;
  esac
  wm=$!
  wait_for 120 wm_ready || {
    alive $wm || skip "$need ended at start: $(grep -v '^$' "$wmlog" | tail -1)"
    skip "$need did not take the screen with a compositing manager within 120 s"
  }
  wm_frames "$wm" || skip "$need framed no window within a minute"
}
start_sway() {
  local xw=disable
  [ "$desktop" = sway-xwayland ] && xw=enable
  cat >"$work/sway.conf" <<CONF
output * bg #$backdrop solid_color
output * mode ${width}x${height}
xwayland $xw
for_window [title="^target\$"] border none
for_window [title="^Hírfutár\$"] floating enable
CONF
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway --config "$work/sway.conf" >"$wmlog" 2>&1 &
  wm=$!
  wait_for 120 sh -c "ls '$XDG_RUNTIME_DIR'/wayland-* | grep -v lock" ||
    skip "sway did not start: $(grep -v '^$' "$wmlog" | tail -1)"
  local f
  for f in "$XDG_RUNTIME_DIR"/wayland-*; do
    case "$f" in *.lock) ;; *) WAYLAND_DISPLAY=${f##*/}; break ;; esac
  done
  for f in "$XDG_RUNTIME_DIR"/sway-ipc.*; do SWAYSOCK=$f; break; done
  export WAYLAND_DISPLAY SWAYSOCK
  if [ "$xw" = enable ]; then
    swaymsg exec "printenv DISPLAY > $work/display" >/dev/null
    wait_for 60 test -s "$work/display" || skip "sway gave no X display"
    DISPLAY=$(cat "$work/display")
    export DISPLAY
  fi
}
start_kwin_wayland() {
  # The packaged binary carries a file capability that a container may refuse; a copy has none.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  local args=(--virtual --width "$width" --height "$height" --socket wayland-hirfut)
  # With XWayland, KWin starts a program of ours that tells which X display it got.
  if [ "$desktop" = kwin-xwayland ]; then
    printf '#!/bin/sh\nprintenv DISPLAY > %s/display\n' "$work" >"$work/tell-display"
    chmod +x "$work/tell-display"
    args+=(--xwayland "$work/tell-display")
  fi
  KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    QT_QPA_PLATFORM=wayland-org.kde.kwin.qpa "$work/kwin_wayland" "${args[@]}" >"$wmlog" 2>&1 &
  wm=$!
  wait_for 120 test -S "$XDG_RUNTIME_DIR/wayland-hirfut" ||
    skip "kwin_wayland did not start: $(grep -v '^$' "$wmlog" | tail -1)"
  export WAYLAND_DISPLAY=wayland-hirfut
  dbus-update-activation-environment WAYLAND_DISPLAY >/dev/null 2>&1
  wait_for 120 gdbus introspect --session --dest org.kde.KWin --object-path /org/kde/KWin/ScreenShot2 ||
    skip "kwin_wayland offers no screenshots on D-Bus"
  if [ "$desktop" = kwin-xwayland ]; then
    wait_for 60 test -s "$work/display" || skip "kwin_wayland started no XWayland"
    DISPLAY=$(cat "$work/display")
    export DISPLAY
  fi
}
start_gnome() {
  # GNOME wants a system bus: a private one.
  dbus-daemon --config-file=/usr/share/dbus-1/session.conf --address="unix:path=$work/system_bus" \
    --nofork --nopidfile >/dev/null 2>&1 &
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus
  wait_for 10 test -S "$work/system_bus" || skip "no private system bus"
  local args=(--wayland --headless --virtual-monitor "${width}x${height}" --wayland-display wayland-hirfut)
  [ "$desktop" = gnome-wayland ] && args+=(--no-x11)
  XDG_SESSION_TYPE=wayland gnome-shell "${args[@]}" >"$wmlog" 2>&1 &
  wm=$!
  wait_for 240 /usr/bin/python3 "$here/gnome.py" ready || {
    alive $wm || skip "gnome-shell ended at start: $(grep -v '^$' "$wmlog" | tail -1)"
    skip "gnome-shell did not come up within 240 s"
  }
  export WAYLAND_DISPLAY=wayland-hirfut
  dbus-update-activation-environment WAYLAND_DISPLAY >/dev/null 2>&1
  # It opens in the overview.
  wait_for 60 /usr/bin/python3 "$here/gnome.py" overview-off || skip "gnome-shell stays in its overview"
  if [ "$desktop" = gnome-xwayland ]; then
    wait_for 120 grep -q 'Using public X11 display' "$wmlog" || skip "gnome-shell started no XWayland"
    DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$wmlog" | head -1)
    export DISPLAY
    # Its XWayland wants the key it gave the programs it starts.
    local keys=("$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)
    XAUTHORITY=${keys[0]}
    [ -f "$XAUTHORITY" ] || skip "gnome-shell gave its XWayland no key"
    export XAUTHORITY
  fi
}

# --- Looking and acting, per desktop -----------------------------------------------------------
shot() {  # shot FILE
  case "$desktop" in
    mutter-x11 | kwin-x11 | xfwm4) "$screengrab" "$1" ;;
    sway*) grim "$1" ;;
    kwin-*) /usr/bin/python3 "$here/kwin.py" shot "$1" ;;
    gnome-*) /usr/bin/python3 "$here/gnome.py" shot "$1" ;;
  esac
}
click() {  # click X Y
  case "$kind:$desktop" in
    x11:*) xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool click 1 ;;
    *:sway* | *:kwin-*) /usr/bin/python3 "$here/wlinput.py" move "$1" "$2" $width $height && sleep 0.3 &&
      /usr/bin/python3 "$here/wlinput.py" click "$1" "$2" $width $height ;;
    *:gnome-*) /usr/bin/python3 "$here/gnome.py" click "$1" "$2" ;;
  esac
}
close_window() {
  case "$kind:$desktop" in
    x11:*) wmctrl -i -c "$win" ;;
    *:sway*) swaymsg '[title="^Hírfutár$"] kill' >/dev/null ;;
    *:kwin-*) /usr/bin/python3 "$here/kwin.py" close Hírfutár ;;
    # Alt+F4 for the window with the focus: after a click through the hole that is the window
    # below, raised over ours, and Alt+Tab goes back to ours; else a click on our title bar.
    *:gnome-*)
      if [ "$through" = yes ]; then
        /usr/bin/python3 "$here/gnome.py" key 56 15
      else
        /usr/bin/python3 "$here/gnome.py" click $((cx + 100)) $((cy - 10))
      fi
      sleep 0.5
      /usr/bin/python3 "$here/gnome.py" close ;;
  esac
}
# Sets cx cy cw ch (the client area on the screen) and top (the frame above it), and win on X.
find_window() {
  # sway tells where its windows are, X and Wayland alike (its XWayland side sets no frame
  # extents). Elsewhere an X window (on XWayland too, where the program may have chosen X), once
  # its window manager has given it frame extents.
  case "$desktop" in sway*) find_wayland_window; return ;; esac
  if [ "$kind" = x11 ] || { [ -n "${DISPLAY:-}" ] && [ -n "$(xdotool search --pid "$hirfut" 2>/dev/null)" ]; }; then
    find_x_window
    return
  fi
  find_wayland_window
}
find_x_window() {
  win=$(xdotool search --onlyvisible --pid "$hirfut" 2>/dev/null | head -1)
  [ -n "$win" ] || return 1
  local extents
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r _ _ top _ <<<"$extents"
  read -r cx cy cw ch < <(window_geometry "$win")
  return 0
}
find_wayland_window() {
  case "$desktop" in
    sway*)
      local found
      found=$(swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "Hírfutár" and n.get("pid"):
        r, w = n["rect"], n["window_rect"]
        print("%d %d %d %d %d" % (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], w["y"] + n["deco_rect"]["height"]))
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)') || return 1
      read -r cx cy cw ch top <<<"$found" ;;
    *)
      # Found by its settings panel; the window is the program's own size, the title bar above.
      # (GNOME goes back to its overview once it has started up.)
      case "$desktop" in gnome-*) /usr/bin/python3 "$here/gnome.py" overview-off >/dev/null 2>&1 ;; esac
      shot "$work/find.png" || return 1
      local found
      found=$("$pixels" find "$work/find.png") || return 1
      IFS=' =' read -r _ cx _ cy <<<"$found"
      cw=418 ch=249 top=20 ;;
  esac
}

# check SHOT: the figures of the client area in SHOT (pixels check), in its fixed order, into exact
# total near blended flat title holex holey.
check() {
  IFS=' =' read -r _ exact _ total _ near _ blended _ flat _ title _ holex _ holey < <(
    "$pixels" check "$1" $backdrop "$cx" "$cy" "$cw" "$ch" "$top")
}

# --- The run -----------------------------------------------------------------------------------
case "$desktop" in
  mutter-x11 | kwin-x11 | xfwm4) start_x11_desktop ;;
  sway*) start_sway ;;
  kwin-*) start_kwin_wayland ;;
  gnome-*) start_gnome ;;
esac
echo "$desktop up: ${need%% *} $(dpkg-query -W -f='${Version}' "${pkg}" 2>/dev/null), DISPLAY=${DISPLAY:-} WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}"

# The window below: on Wayland without XWayland it is a Wayland window; in sway it is tiled.
targetenv=()
[ "$kind" = wayland ] && targetenv=(QT_QPA_PLATFORM=wayland)
case "$desktop" in sway*) targetenv+=(HIRFUT_TARGET_TILED=1) ;; esac
env "${targetenv[@]}" "$target" $backdrop >"$out/target.out" 2>"$out/target.err" &
wait_for 10 grep -q shown "$out/target.out" || fail "the window below did not show: $(head -3 "$out/target.err")"
sleep 1
# For looking into a desktop by hand: a command run there in place of the program's run.
if [ -n "${HIRFUT_SESSION_RUN:-}" ]; then
  export desktop kind here out screengrab pixels width height
  export -f shot click wait_for
  bash -c "$HIRFUT_SESSION_RUN"
  exit $?
fi
# The pointer rests away from the window (on its text it would strike it through).
case "$desktop" in
  mutter-x11 | kwin-x11 | xfwm4) xdotool mousemove 5 5 ;;
  sway* | kwin-*) /usr/bin/python3 "$here/wlinput.py" move 5 5 $width $height ;;
  gnome-*) /usr/bin/python3 "$here/gnome.py" move 5 $((height - 5)) ;;
esac
# The program: with XWayland on it chooses its platform itself.
progenv=()
case "$desktop" in sway | kwin-wayland | gnome-wayland) progenv=(QT_QPA_PLATFORM=wayland) ;; esac
[ "$kind" = wayland ] && progenv+=(WAYLAND_DEBUG=client)
env "${progenv[@]}" "$program" >"$out/program.out" 2>"$out/program.err" &
hirfut=$!
wait_for 60 find_window || fail "the window did not show (or has no frame extents)"
echo "client area ${cw}x${ch} at $cx,$cy, frame top $top"
# Let it settle: the first glide steps, the compositor's first frames, the fit to the frame. On a
# busy machine the first picture and the fit can come late: look until the window shows something
# and its place and size read the same twice, for 15 s at most.
sleep 1.5
placed=""
for _ in $(seq 1 30); do
  find_window || true
  shot "$out/1.png" || fail "no screenshot"
  check "$out/1.png"
  if [ $((exact * 100)) -lt $((total * 99)) ] && [ "$placed" = "$cx,$cy,$cw,$ch,$top" ]; then break; fi
  placed="$cx,$cy,$cw,$ch,$top"
  sleep 0.5
done
echo "settled: client area ${cw}x${ch} at $cx,$cy, frame top $top"
sleep 1.2
shot "$out/2.png" || fail "no second screenshot"
alive $hirfut || fail "the program ended: $(head -3 "$out/program.err")"
# The window with its frame and a little of the desktop round it (the README's pictures).
"$pixels" crop "$out/1.png" $((cx - 16)) $((cy - top - 16)) $((cw + 32)) $((ch + top + 32)) "$out/window.png"

check "$out/1.png"
echo "figures: exact=$exact total=$total near=$near blended=$blended flat=$flat title=$title‰"
IFS='=' read -r _ changed < <("$pixels" diff "$out/1.png" "$out/2.png" "$cx" "$cy" "$cw" "$ch")
problems=()
[ "$top" -gt 0 ] || problems+=("no frame: the frame extents are 0")
[ "$title" -ge 800 ] || problems+=("no title bar above the window ($title‰ of it is not the backdrop)")
[ $((exact * 100)) -ge $((total * 80)) ] || problems+=("the holes do not show the backdrop ($exact of $total pixels are exactly it)")
[ "$flat" -le 20 ] || problems+=("the holes are dimmed ($flat pixels of an evenly darkened backdrop)")
[ "$near" = 0 ] || problems+=("$near pixels within 12 levels of the key colour")
[ "$blended" -ge 100 ] || problems+=("the text is not smoothed ($blended blended pixels)")
[ "$changed" -gt 100 ] || problems+=("the text does not glide ($changed pixels changed in 1.2 s)")
pressed() { [ "$(grep -c press "$out/target.out")" -gt "$1" ]; }
# A free spot inside the settings frame (115,67 of the client area, inside the 4-pixel border)
# takes the pointer: the click stays with the window. (First: a click on the window below may
# raise it over ours.)
click $((cx + 4 + 115)) $((cy + 4 + 67))
sleep 0.5
# Beside the window: the pointer input of the run itself must reach the window below.
click 20 $((height - 20))
wait_for 3 pressed 0 || fail "a click beside the window did not reach the window below"
[ "$(grep -c press "$out/target.out")" = 1 ] ||
  problems+=("a click on a free spot inside the settings frame reached the window below")
through=no
if [ "$holex" -ge 0 ]; then
  click "$holex" "$holey"
  if wait_for 3 pressed 1; then
    through=yes
  else
    case "$desktop" in
      # sway sends a click on a floating window's hole to no window: not to the window below,
      # and natively not to the program either (its protocol log has no wl_pointer.button for
      # it). Nothing on our side lets it through (said in the README).
      sway*) echo "note: under sway the click on the hole at $holex,$holey reached no window below (it never does)" ;;
      *) problems+=("a click on the hole at $holex,$holey did not reach the window below") ;;
    esac
  fi
else
  problems+=("no hole found to click on")
fi
if [ "$kind" = wayland ]; then
  grep -E -i 'invalid|protocol error|warning' "$wmlog" | grep -i -E 'xdg_surface|wl_surface|geometry' >"$out/warnings" &&
    problems+=("the compositor warns: $(head -1 "$out/warnings")")
fi
close_window
for _ in $(seq 1 50); do alive $hirfut || break; sleep 0.1; done
if alive $hirfut; then
  problems+=("closing the window did not end the program")
else
  wait $hirfut
  rc=$?
  [ "$rc" = 0 ] || problems+=("the program ended with status $rc")
fi
if [ ${#problems[@]} -gt 0 ]; then
  printf '  - %s\n' "${problems[@]}" >&2
  fail "${#problems[@]} problem(s)"
fi
echo "ok ($desktop)"
