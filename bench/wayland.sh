#!/usr/bin/env bash
# Measures the ticker on Qt's own Wayland platform beside its floors, in a headless compositor of
# its own (weston or sway, each drawing with pixman): per program its CPU share of one core (user
# + system, all threads, from the scheduler's nanosecond counts) while the text glides 5 px every
# 50 ms, and the compositor's share in the same window (with the helpers it started: weston's
# desktop shell, sway's background). Programs run interleaved (A B C A B C ...) so that a noisy
# machine shifts them alike; each figure is the median over the repeats [lowest–highest], and
# the aims are printed beside the ratios they are about.
#
#   bash bench/wayland.sh weston|sway [--seconds N] [--repeats N] [--shots DIR]
#
# Defaults: 30 s per measurement, 2 repeats. --shots DIR keeps two screenshots of each program
# (NAME-1.png, NAME-2.png, 1 s apart, from the first repeat), to see what was measured.
# The programs:
#   ticker          the program's own window (bench/bench_glide --no-focus: the form as the
#                   program makes it, set to 5 px every 50 ms through its speed field; the program
#                   itself starts at 500 ms, and a headless weston has no pointer to click with)
#   qt_argb         the Qt ARGB floor: a translucent QWidget whose QLabel is moved 5 px every
#                   50 ms (bench/floors/qt_argb_floor, else bench/floors/qt_wayland_label_floor)
#   subsurface      the same text as a surface of its own (a child QWindow: a wl_subsurface with
#                   its own buffer), painted once and moved by set_position, the window committed
#                   by a one-pixel repaint (bench/floors/qt_subsurface_floor); it shows beyond the
#                   window's edges where the text enters and leaves
#   subsurface_clip the same, kept inside the window (--clip: narrowed and repainted at the edges)
#   native_child    the text in a native child QWidget moved by QWidget::move (--native-widget):
#                   Qt gives it a subsurface but paints it into the window's own buffer
#   viewport        the subsurface cut to the window by a wp_viewport, both surfaces committed
#                   directly, nothing repainted (bench/floors/qt_viewport_floor, where it was
#                   built: it needs Qt's private headers and libwayland's); weston shows it
#                   right, sway's pixman renderer (wlroots 0.15) does not apply the source's
#                   offset, and shows the text's first part where its last should be
#   position_only   the subsurface floor's set_position without the window's commit
#                   (--no-commit): the text stands still on the screen; the program's own figure
#                   is what it would pay with a commit that cost nothing
# On sway the ticker's window is activated, and the text cursor blinks in its caption field
# (repaints of 10 x 16 pixels twice a second); on weston it is not. The floors have no cursor.
# On sway the ticker and the Qt ARGB floor are measured hidden too (moved to sway's scratchpad,
# where sway neither shows them nor sends them frame callbacks). weston's desktop shell minimises
# a window only when the program asks (xdg_toplevel.set_minimized) or from its keyboard and panel,
# none of which a headless run has: no hidden rows there.
# Whatever it starts is ended when it ends, is interrupted or fails (tools/children.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: bash bench/wayland.sh weston|sway [--seconds N] [--repeats N] [--shots DIR]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
compositor=$1
shift
seconds=30 repeats=2 shots=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --seconds) seconds=$2 ;;
    --repeats) repeats=$2 ;;
    --shots) shots=$2 ;;
    *) usage ;;
  esac
  shift 2
done
case "$compositor" in weston | sway) ;; *) usage ;; esac
case "$seconds$repeats" in *[!0-9]*) usage ;; esac
if [ "$seconds" -eq 0 ] || [ "$repeats" -eq 0 ]; then usage; fi
# Figures are written and read with a decimal point whatever the locale: awk follows LC_NUMERIC.
awk() { LC_ALL=C command awk "$@"; }

case "$compositor" in
  weston) need="weston" ;;
  sway) need="sway swaymsg" ;;
esac
if [ -n "$shots" ]; then
  case "$compositor" in weston) need+=" weston-screenshooter" ;; sway) need+=" grim" ;; esac
fi
for c in $need; do
  command -v "$c" >/dev/null || { echo "bench/wayland.sh: $c is not installed" >&2; exit 1; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || {
  echo "bench/wayland.sh: Qt's Wayland platform (qt6-wayland) is not installed" >&2
  exit 1
}
build=$here/build
argb_floor=$build/bench/floors/qt_argb_floor
[ -x "$argb_floor" ] || argb_floor=$build/bench/qt_argb_floor
[ -x "$argb_floor" ] || argb_floor=$build/bench/qt_wayland_label_floor
for p in "$build/bench/bench_glide" "$argb_floor" "$build/bench/qt_subsurface_floor"; do
  [ -x "$p" ] || { echo "bench/wayland.sh: $p is missing: cmake --preset bench && cmake --build build" >&2; exit 1; }
done
if [ -n "$shots" ]; then
  mkdir -p "$shots" || exit 1
  shots=$(cd "$shots" && pwd)
fi

# sway will not run as root: the run goes to an unprivileged user, who can read the build (and
# write the screenshots).
if [ "$compositor" = sway ] && [ "$(id -u)" = 0 ]; then
  [ -n "$shots" ] && chown nobody "$shots"
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env PATH="$PATH" bash "$0" sway --seconds "$seconds" --repeats "$repeats" ${shots:+--shots "$shots"}
fi

# shellcheck source-path=SCRIPTDIR/.. source=tools/children.sh disable=SC1091
. "$here/tools/children.sh"
work=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$work"'
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM SWAYSOCK
log=$work/compositor.log

case "$compositor" in
  weston)
    cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff3050a0
panel-position=none
INI
    # --debug lets weston-screenshooter take the screen.
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket=wayland-bench \
      --debug --config="$work/weston.ini" >"$log" 2>&1 &
    cpid=$!
    ;;
  sway)
    # Every window floats at its own size, as the ticker does on a tiling desktop's rule.
    cat >"$work/sway.conf" <<CONF
output * bg #3050a0 solid_color
output * mode 1024x768
xwayland disable
for_window [title=".*"] floating enable
CONF
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
      sway --config "$work/sway.conf" >"$log" 2>&1 &
    cpid=$!
    ;;
esac
socket=""
for _ in $(seq 1 600); do
  for f in "$XDG_RUNTIME_DIR"/wayland-*; do
    case "$f" in *.lock) ;; *) [ -S "$f" ] && socket=${f##*/} ;; esac
  done
  [ -n "$socket" ] && break
  kill -0 "$cpid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$socket" ] || { echo "bench/wayland.sh: $compositor did not start: $(tail -3 "$log")" >&2; exit 1; }
export WAYLAND_DISPLAY=$socket
if [ "$compositor" = sway ]; then
  for f in "$XDG_RUNTIME_DIR"/sway-ipc.*; do export SWAYSOCK=$f; done
  for _ in $(seq 1 100); do
    swaymsg -t get_version >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
# The helpers the compositor started (its shell, its background) count as its own.
sleep 1
cpids=("$cpid")
for p in /proc/[0-9]*; do
  [ "$(awk '{print $4}' "$p/stat" 2>/dev/null)" = "$cpid" ] && cpids+=("${p#/proc/}")
done

# cpu_ns PID...: the nanoseconds these processes have run on a CPU, all their threads (the
# scheduler's own count, not the 10 ms clock ticks of /proc/PID/stat).
cpu_ns() {
  local t=0 a p f
  for p in "$@"; do
    for f in /proc/"$p"/task/*/schedstat; do
      read -r a _ <"$f" 2>/dev/null && t=$((t + a))
    done
  done
  echo "$t"
}
now_ns() { date +%s%N; }
pct() { awk -v a="$1" -v b="$2" -v ns="$3" 'BEGIN {printf "%.3f", (b - a) / ns * 100}'; }
# measure PID: "own% compositor%" over a window of $seconds.
measure() {
  local a ca t0 b cb t1
  a=$(cpu_ns "$1"); ca=$(cpu_ns "${cpids[@]}"); t0=$(now_ns)
  sleep "$seconds"
  b=$(cpu_ns "$1"); cb=$(cpu_ns "${cpids[@]}"); t1=$(now_ns)
  echo "$(pct "$a" "$b" $((t1 - t0))) $(pct "$ca" "$cb" $((t1 - t0)))"
}
measure_into() {
  interruptible measure "$2" >"$work/measured"
  printf -v "$1" '%s' "$(cat "$work/measured")"
}
shot() {
  case "$compositor" in
    sway) grim "$1" 2>/dev/null ;;
    weston)
      (cd "$work" && rm -f wayland-screenshot*.png && weston-screenshooter >/dev/null 2>&1) &&
        mv "$work"/wayland-screenshot*.png "$1" 2>/dev/null ;;
  esac
}
# sway's window of a program: whether it has one.
sway_has() {
  swaymsg -t get_tree 2>/dev/null | grep -q "\"pid\": $1,"
}

# run NAME REPEAT PROGRAM [ARGS...]: one run, appending "name own% compositor%" to the rows, on
# sway also "name_hidden ..." for the ticker and the Qt ARGB floor.
run() {
  local name=$1 repeat=$2 pid figures n
  shift 2
  env QT_QPA_PLATFORM=wayland "$@" >"$work/$name.out" 2>&1 &
  pid=$!
  # The window is there once sway lists it; weston tells nothing, and gets the time.
  if [ "$compositor" = sway ]; then
    for ((n = 0; n < 100; n++)); do
      sway_has "$pid" && break
      sleep 0.1
    done
  fi
  interruptible sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name ended early: $(tail -3 "$work/$name.out")" >&2
    return
  fi
  if [ -n "$shots" ] && [ "$repeat" = 1 ]; then
    shot "$shots/$name-1.png"
    interruptible sleep 1
    shot "$shots/$name-2.png"
  fi
  measure_into figures "$pid"
  echo "$name $figures" >>"$work/rows"
  if [ "$compositor" = sway ] && { [ "$name" = ticker ] || [ "$name" = qt_argb ]; }; then
    swaymsg "[pid=$pid] move scratchpad" >/dev/null
    interruptible sleep 2
    measure_into figures "$pid"
    echo "${name}_hidden $figures" >>"$work/rows"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

echo "Hírfutár on Wayland: $compositor headless (pixman), ${seconds} s per window, repeats: $repeats"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); Qt ARGB floor: ${argb_floor##*/}"
: >"$work/rows"
for ((r = 1; r <= repeats; r++)); do
  run ticker "$r" "$build/bench/bench_glide" --no-focus
  run qt_argb "$r" "$argb_floor"
  run subsurface "$r" "$build/bench/qt_subsurface_floor"
  run subsurface_clip "$r" "$build/bench/qt_subsurface_floor" --clip
  run native_child "$r" "$build/bench/qt_subsurface_floor" --native-widget
  [ -x "$build/bench/qt_viewport_floor" ] && run viewport "$r" "$build/bench/qt_viewport_floor"
  run position_only "$r" "$build/bench/qt_subsurface_floor" --no-commit
done

awk -v compositor="$compositor" '
  function median(arr, n,   i, j, t, s) {
    for (i = 1; i <= n; i++) s[i] = arr[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  # "median [lowest–highest]" of column c of a program.
  function figure(name, c,   k, a, lo, hi) {
    lo = 1e9; hi = -1
    for (k = 1; k <= n[name]; k++) {
      a[k] = v[name, k, c]
      if (a[k] < lo) lo = a[k]
      if (a[k] > hi) hi = a[k]
    }
    M[name, c] = median(a, n[name])
    return sprintf("%.3f [%.3f–%.3f]", M[name, c], lo, hi)
  }
  # printf pads by bytes: a label with accents gets one more for each byte after a first.
  function pad(s, w,   t) {
    t = s
    return sprintf("%-" (w + gsub(/[\200-\277]/, "", t)) "s", s)
  }
  function ratio(what, a, b, limit) {
    if (b <= 0) { printf "  %s      –   (no floor figure)\n", pad(what, 56); return }
    if (limit == "") printf "  %s %7.2f ×\n", pad(what, 56), a / b
    else printf "  %s %7.2f ×  aim <= %.1f ×  %s\n", pad(what, 56), a / b, limit, a / b <= limit ? "met" : "NOT MET"
  }
  { n[$1]++; v[$1, n[$1], 1] = $2; v[$1, n[$1], 2] = $3 }
  END {
    split("ticker qt_argb subsurface subsurface_clip native_child viewport position_only ticker_hidden qt_argb_hidden", names, " ")
    label["ticker"] = "Hírfutár"; label["qt_argb"] = "Qt ARGB floor"
    label["subsurface"] = "subsurface floor"; label["subsurface_clip"] = "subsurface floor, clipped"
    label["native_child"] = "native child QWidget"; label["position_only"] = "set_position only (still)"
    label["viewport"] = "subsurface, viewport crop"
    label["ticker_hidden"] = "Hírfutár, hidden"; label["qt_argb_hidden"] = "Qt ARGB floor, hidden"
    printf "\n%s %s %s\n", pad("program", 26), pad("own CPU % [range]", 24), compositor " CPU % [range]"
    for (p = 1; p <= 9; p++) {
      name = names[p]
      if (n[name] == 0) continue
      own = figure(name, 1); comp = figure(name, 2)
      printf "%s %s %s\n", pad(label[name], 26), pad(own, 24), comp
    }
    if (n["ticker_hidden"] == 0) printf "(no hidden rows: %s cannot hide a window headless)\n", compositor
    printf "\nratios (medians)\n"
    ratio("Hírfutár own CPU / the Qt ARGB floor'"'"'s", M["ticker", 1], M["qt_argb", 1], 0.6)
    ratio(compositor " CPU, Hírfutár / the Qt ARGB floor", M["ticker", 2], M["qt_argb", 2], 1.0)
    ratio("subsurface floor own CPU / the Qt ARGB floor'"'"'s", M["subsurface", 1], M["qt_argb", 1])
    ratio(compositor " CPU, subsurface floor / Qt ARGB floor", M["subsurface", 2], M["qt_argb", 2])
    ratio("clipped subsurface own CPU / the Qt ARGB floor'"'"'s", M["subsurface_clip", 1], M["qt_argb", 1])
    ratio(compositor " CPU, clipped subsurface / Qt ARGB floor", M["subsurface_clip", 2], M["qt_argb", 2])
    ratio("native child own CPU / the Qt ARGB floor'"'"'s", M["native_child", 1], M["qt_argb", 1])
    ratio(compositor " CPU, native child / Qt ARGB floor", M["native_child", 2], M["qt_argb", 2])
    if (n["viewport"] > 0) {
      ratio("viewport crop own CPU / the Qt ARGB floor'"'"'s", M["viewport", 1], M["qt_argb", 1])
      ratio(compositor " CPU, viewport crop / Qt ARGB floor", M["viewport", 2], M["qt_argb", 2])
    }
    ratio("set_position only own CPU / the Qt ARGB floor'"'"'s", M["position_only", 1], M["qt_argb", 1])
    if (n["ticker_hidden"] > 0) {
      ratio("Hírfutár hidden own CPU / the hidden Qt ARGB floor'"'"'s", M["ticker_hidden", 1], M["qt_argb_hidden", 1])
      ratio("Hírfutár hidden own CPU / visible", M["ticker_hidden", 1], M["ticker", 1])
    }
  }' "$work/rows"
