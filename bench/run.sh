#!/usr/bin/env bash
# Measures the ticker beside its floors on a virtual X display of its own (Xvfb + openbox): per
# program its CPU share of one core (user + system, all threads, from the scheduler's nanosecond
# counts), the X server's share in the same window, peak memory and the time from start to the
# mapped window; the ticker's CPU in each 5-second window of its glide; the ticker standing still,
# also with the text cursor blinking in its text field; the spread of 50 ms tick intervals; the
# cost of one step and one tick by caption length; the window manager's share too, and the
# ticker gliding a 32,767-character text and its 22-character start caption (bench_glide, the
# same driver for both); last, screen captures every 5 ms of a red gliding text that count black
# left between two ticks (bench/ghost), without a compositing manager, through one starting, and
# with it. Programs run interleaved (A B C A B C ...) so that
# a noisy machine shifts them alike. At the end every aim is printed beside its figure.
#
# The floors (bench/floors) show the same gliding line by one path each: the Xlib and Qt shape
# floors; under a compositing manager the ARGB floor (Xft on a 32-bit window whose input shape
# is set once), the same with its input shape set every step, the moved-child floor and the Qt
# ARGB floor; on every path the wake-up floors (a 50 ms timer drawing nothing, in Qt and in bare
# Xlib) and a focused QLineEdit with its cursor blinking. The ticker is measured gliding, then
# minimised and fully covered by another window (the hidden rows, against the Qt wake-up floor;
# the X server's and the compositor's shares beside them should be near zero, at most 0.1 % of a
# core), then standing.
#
#   bash bench/run.sh [--quick] [--seconds N] [--repeats N] [--shots DIR] [--compositor NAME]
#   bash bench/run.sh [--quick] [--seconds N] [--repeats N] --wayland NAME
#
# Defaults: 30 s per measurement, 2 repeats; --quick is 10 s and 2 repeats. --shots saves a
# screenshot of each program's window as it is measured, to check what the measured run showed.
# --compositor xcompmgr or picom runs that compositing manager beside openbox (the ticker then
# takes its alpha path) and adds its CPU share in the same window as a column.
# --wayland weston or sway measures on that compositor, headless, instead of on X: it runs
# bench/wayland.sh NAME --seconds N --repeats N, whose rows it prints.
# Where tickr (Debian's GTK feed ticker) is installed, it runs too, gliding a line 5 px every
# 50 ms, as the desktop ticker without see-through to compare with.
# Whatever it started is ended when it ends, is interrupted or fails (tools/xvfb.sh).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=tools/xvfb.sh disable=SC1091
. "$here/tools/xvfb.sh"
# shellcheck source-path=SCRIPTDIR source=mapwait.sh disable=SC1091
. "$here/bench/mapwait.sh"
# Figures are written and read with a decimal point whatever the locale: awk follows LC_NUMERIC.
awk() { LC_ALL=C command awk "$@"; }
build=$here/build
seconds=30
repeats=2
shots=""
compositor=""
wayland=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) seconds=10 ;;
    --seconds) seconds=$2; shift ;;
    --repeats) repeats=$2; shift ;;
    --shots) shots=$2; mkdir -p "$shots"; shift ;;
    --compositor) compositor=$2; shift ;;
    --wayland) wayland=$2; shift ;;
    *)
      echo "usage: bench/run.sh [--quick] [--seconds N] [--repeats N] [--shots DIR] [--compositor xcompmgr|picom | --wayland weston|sway]" >&2
      exit 2
      ;;
  esac
  shift
done
case "$compositor" in
  "" | xcompmgr | picom) ;;
  *) echo "bench/run.sh: unknown compositor $compositor (xcompmgr or picom)" >&2; exit 2 ;;
esac
case "$wayland" in
  "") ;;
  weston | sway)
    [ -z "$compositor" ] || { echo "bench/run.sh: --wayland and --compositor exclude each other" >&2; exit 2; }
    # The Wayland rows come from a script of their own, with the same lengths; it ends what it
    # starts. exec: a signal reaches it, not a shell waiting for it.
    if [ ! -f "$here/bench/wayland.sh" ]; then
      echo "bench/run.sh: bench/wayland.sh is not there: no Wayland rows" >&2
      exit 1
    fi
    exec bash "$here/bench/wayland.sh" "$wayland" --seconds "$seconds" --repeats "$repeats"
    ;;
  *) echo "bench/run.sh: unknown Wayland compositor $wayland (weston or sway)" >&2; exit 2 ;;
esac

# The benchmarks are off by default: the preset "bench" turns them on in build/.
if [ ! -x "$build/bench/mapwait" ] || [ ! -x "$build/tools/cmowner" ] ||
  [ ! -x "$build/bench/keywatch/keywatch" ]; then
  (cd "$here" && cmake --preset bench >/dev/null && cmake --build --preset bench -j2 >/dev/null) || exit 1
fi
# A build made before a floor was added is given it; a floor that is still missing shows as a
# row without figures.
floors=(argb_floor moved_child_floor qt_argb_floor qt_wake_floor xlib_wake_floor lineedit_floor)
missing=()
for f in "${floors[@]}"; do [ -x "$build/bench/$f" ] || missing+=("$f"); done
if [ "${#missing[@]}" -gt 0 ] && [ -f "$build/CMakeCache.txt" ]; then
  (cd "$here" && cmake "$build" >/dev/null && cmake --build "$build" -j2 --target "${missing[@]}" >/dev/null) ||
    echo "bench/run.sh: could not build ${missing[*]}" >&2
fi

tmp=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$tmp"'
# A display of our own, openbox on it (tools/xvfb.sh).
xvfb_start || { echo "bench/run.sh: Xvfb did not start" >&2; exit 1; }
wm_start openbox || { echo "bench/run.sh: openbox did not start" >&2; exit 1; }
xpid=$xvfb_pid wmpid=$wm_pid
cmpid=""
case "$compositor" in
  "") ;;
  xcompmgr) xcompmgr >/dev/null 2>&1 & cmpid=$! ;;
  # Xvfb has no GL: picom draws with XRender, and without a configuration file of the user's.
  picom) picom --backend xrender --config /dev/null >/dev/null 2>&1 & cmpid=$! ;;
esac
if [ -n "$cmpid" ]; then
  # The compositor is there once it owns the screen's compositing-manager selection.
  for _ in $(seq 1 100); do
    [ "$("$build/tools/cmowner" 2>/dev/null)" = owned ] && break
    sleep 0.05
  done
fi

# CPU time: cpu_ns PID (tools/xvfb.sh), nanoseconds.
now_ns() { date +%s%N; }
# CPU % of one core between two counts over a wall time, all in nanoseconds.
pct() { awk -v a="$1" -v b="$2" -v ns="$3" 'BEGIN {printf "%.3f", (b - a) / ns * 100}'; }

# Measures one CPU window of $seconds for pid $1: prints "own% xserver% compositor% wm%" (the
# compositor's 0 without one). With a second argument, also writes the own share of each
# 5-second piece of the window to that file, one per line.
measure() {
  local a xa ca=0 wa t0 b xb cb=0 wb t1 pieces=${2:-} left=$seconds p0 pt0 p1 pt1 step
  a=$(cpu_ns "$1"); xa=$(cpu_ns "$xpid"); [ -n "$cmpid" ] && ca=$(cpu_ns "$cmpid")
  wa=$(cpu_ns "$wmpid"); t0=$(now_ns)
  p0=$a; pt0=$t0
  while [ "$left" -gt 0 ]; do
    step=$((left < 5 ? left : 5))
    sleep "$step"
    left=$((left - step))
    if [ -n "$pieces" ] && [ "$step" = 5 ]; then
      p1=$(cpu_ns "$1"); pt1=$(now_ns)
      printf '%s\n' "$(pct "$p0" "$p1" $((pt1 - pt0)))" >>"$pieces"
      p0=$p1; pt0=$pt1
    fi
  done
  b=$(cpu_ns "$1"); xb=$(cpu_ns "$xpid"); [ -n "$cmpid" ] && cb=$(cpu_ns "$cmpid")
  wb=$(cpu_ns "$wmpid"); t1=$(now_ns)
  echo "$(pct "$a" "$b" $((t1 - t0))) $(pct "$xa" "$xb" $((t1 - t0))) $(pct "$ca" "$cb" $((t1 - t0))) $(pct "$wa" "$wb" $((t1 - t0)))"
}

# The ticker starts at 5 px every 500 ms: a click on each arrow of the speed control sets
# 5 px every 50 ms, as a user would. The stop button makes it stand (1000 ms ticks, blinking).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 mousemove 0 0; }
ticker_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }

shot() { [ -n "$shots" ] && "$build/tools/screengrab" "$shots/$1.png" 2>/dev/null; }
# measure_into VAR PID [PIECES]: measure's line into VAR. (Not VAR=$(measure ...): a signal would
# wait for the whole window.)
measure_into() {
  interruptible measure "${@:2}" >"$tmp/measured"
  printf -v "$1" '%s' "$(cat "$tmp/measured")"
}

# run NAME PROGRAM [ARGS...]: one run; appends "name cpu xcpu ccpu wcpu mem_kb map_ms" to the
# rows, for the ticker followed by "stand_cpu stand_xcpu stand_ccpu stand_wcpu" and the same with
# the cursor blinking; the ticker's 5-second pieces of the glide go to $tmp/pieces, those of the
# long text (hirfut_long, bench_glide) to $tmp/pieces_long.
run() {
  local name=$1 prog=$2 out="$tmp/map.$RANDOM" pid="" mapped=""
  shift 2
  "$build/bench/mapwait" "$out" "$prog" "$@" >/dev/null 2>&1 &
  local mw=$!
  mapwait_read "$out" 10
  pid=$map_pid mapped=$map_ms
  if [ -z "$mapped" ]; then
    echo "$name: no window appeared" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    # mapwait waits for a window that will not come.
    kill "$mw" 2>/dev/null
    wait "$mw" 2>/dev/null
    return
  fi
  interruptible sleep 1.5
  local extra="" win=""
  if [ "$name" = lineedit_floor ]; then
    # The cursor blinks only in the active window.
    win=$(ticker_window "$pid")
    [ -n "$win" ] && xdotool windowactivate --sync "$win" 2>/dev/null
    interruptible sleep 1
  fi
  if [ "$name" = hirfut ]; then
    win=$(ticker_window "$pid")
    # The speed control lies at 177,40 (24 x 21) in the client area, 4 px inside the window.
    click "$win" 186 54
    click "$win" 199 54
    interruptible sleep 1
  fi
  local glide stood
  case "$name" in
    hirfut) measure_into glide "$pid" "$tmp/pieces" ;;
    hirfut_long) measure_into glide "$pid" "$tmp/pieces_long" ;;
    *) measure_into glide "$pid" ;;
  esac
  shot "$name"
  if [ "$name" = hirfut ]; then
    hidden "$pid" "$win"
    # The stop button lies at 88,40 (25 x 22). It leaves no control focused.
    click "$win" 104 55
    interruptible sleep 2
    measure_into extra "$pid"
    shot "$name-standing"
    # Tab enters the text field (a click on its inside would fall through the see-through
    # hole); End leaves the cursor blinking at the end of the text, nothing selected.
    xdotool windowactivate --sync "$win" key Tab key End 2>/dev/null
    interruptible sleep 2
    measure_into stood "$pid"
    extra="$extra $stood"
    shot "$name-standing-cursor"
  fi
  local mem
  mem=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null
  wait "$mw" 2>/dev/null
  echo "$name $glide $mem $mapped $extra" >>"$tmp/rows"
}

# hidden PID WINDOW: the gliding ticker minimised, then fully covered by another window, each
# measured; appends "hirfut_min ..." and "hirfut_covered ..." to the rows (cpu xcpu ccpu wcpu).
# The ticker is shown again and uncovered after each, and given a moment to settle.
hidden() {
  local pid=$1 win=$2 m cover
  xdotool windowminimize --sync "$win" 2>/dev/null
  interruptible sleep 1
  measure_into m "$pid"
  shot hirfut-minimised
  echo "hirfut_min $m" >>"$tmp/rows"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap --sync "$win" 2>/dev/null
  interruptible sleep 1
  # A window larger than the screen over it: openbox puts a new window on top and fits it in.
  xmessage -name hirfut-cover -geometry 1280x1024+0+0 " " >/dev/null 2>&1 &
  cover=$!
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --classname '^hirfut-cover$' >/dev/null 2>&1 && break
    sleep 0.05
  done
  interruptible sleep 1
  measure_into m "$pid"
  shot hirfut-covered
  echo "hirfut_covered $m" >>"$tmp/rows"
  kill "$cover" 2>/dev/null
  wait "$cover" 2>/dev/null
  xdotool windowactivate --sync "$win" 2>/dev/null
  interruptible sleep 1
}

# The GTK ticker: tickr, in a home of its own, showing a feed file of one line. It asks a
# few questions on its first start (welcome, a list of addresses to import), answered here
# with the keyboard. Appends "gtk_ticker cpu xcpu ccpu wcpu" to the rows.
run_gtk() {
  command -v tickr >/dev/null || return 0
  local home="$tmp/tickr-home" pid w n up=""
  mkdir -p "$home"
  # Tickr stops its text while the pointer rests on its bar, along the top of the screen.
  xdotool mousemove 640 900 2>/dev/null
  cat >"$tmp/feed.xml" <<'FEED'
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Hírek</title><link>http://localhost/</link>
<description>Hírfutár</description><item><title>Ébresztő!  Még óra van!</title>
<link>http://localhost/1</link><description>Ébresztő!</description></item></channel></rss>
FEED
  HOME="$home" tickr -delay=50 -shiftsize=5 "$tmp/feed.xml" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 40); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      n=$(xdotool getwindowname "$w" 2>/dev/null)
      case "$n" in
        *"Tickr-"[0-9]*) up=1 ;;
        "Welcome !") xdotool windowactivate --sync "$w" key Return 2>/dev/null ;;
        Tickr*) xdotool windowactivate --sync "$w" key Escape 2>/dev/null ;;
      esac
    done
    [ -n "$up" ] && break
    sleep 0.5
  done
  if [ -z "$up" ]; then
    echo "gtk_ticker: tickr showed no ticker window" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  interruptible sleep 2
  local glide
  measure_into glide "$pid"
  shot gtk_ticker
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "gtk_ticker $glide" >>"$tmp/rows"
}

echo "Hírfutár benchmark: ${seconds} s per window, ${repeats} repeats, Xvfb + openbox${compositor:+ + $compositor} on $DISPLAY"
echo "machine: $(cpu_count) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
command -v tickr >/dev/null || echo "(tickr is not installed: no GTK ticker to compare with; apt-get install tickr)"
for _ in $(seq 1 "$repeats"); do
  run xlib_floor "$build/bench/xlib_floor"
  run qt_floor "$build/bench/qt_floor"
  run xlib_wake_floor "$build/bench/xlib_wake_floor"
  run qt_wake_floor "$build/bench/qt_wake_floor"
  run lineedit_floor "$build/bench/lineedit_floor"
  # The alpha path's floors: a 32-bit window shows as a see-through one only where a
  # compositing manager runs.
  if [ -n "$compositor" ]; then
    run argb_floor "$build/bench/argb_floor"
    run argb_floor_input "$build/bench/argb_floor" --input-every-step
    run moved_child_floor "$build/bench/moved_child_floor"
    run qt_argb_floor "$build/bench/qt_argb_floor"
  fi
  run_gtk
  run hirfut "$build/src/hirfut"
  # The long text against the same driver with the start caption (22 characters).
  run hirfut_short "$build/bench/bench_glide"
  run hirfut_long "$build/bench/bench_glide" --length 32767
done

interruptible "$build/bench/bench_interval" "$((seconds < 20 ? seconds : 20))" >"$tmp/interval" 2>/dev/null
p99=$(sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p' "$tmp/interval")

# The ghost: a red text glides (bench_glide, nothing focused) while bench/ghost captures its
# window every 5 ms. Without a compositing manager: first on the shape path, then through
# xcompmgr's start and on the alpha path after it (ghost ends xcompmgr again); with one already
# running, on the alpha path. Each "ghost" line goes to $tmp/ghost, named by phase.
captures=$((seconds >= 30 ? 5000 : 1500))
# ghost_lines WINDOW SED-SCRIPT [GHOST ARGS...]: ghost's lines, renamed by phase.
ghost_lines() {
  local win=$1 script=$2
  shift 2
  "$build/bench/ghost" --window "$win" "$@" | sed -n "$script"
}
run_ghost() {
  local pid win
  "$build/bench/bench_glide" --color ff0000 --no-focus >/dev/null 2>&1 &
  pid=$!
  win=""
  if wait_window "$pid" 10 >/dev/null; then win=$found_window; fi
  if [ -z "$win" ]; then
    echo "ghost: the ticker showed no window" >&2
    kill "$pid" 2>/dev/null
    return
  fi
  interruptible sleep 2
  if [ -z "$compositor" ]; then
    interruptible ghost_lines "$win" 's/^ghost all /ghost shape /p' --captures "$captures" >>"$tmp/ghost"
    interruptible ghost_lines "$win" 's/^ghost start /ghost start /p; s/^ghost after /ghost alpha /p' \
      --captures $((captures + 400)) --at 400 -- xcompmgr >>"$tmp/ghost"
  else
    interruptible ghost_lines "$win" 's/^ghost all /ghost alpha /p' --captures "$captures" >>"$tmp/ghost"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
: >"$tmp/ghost"
if command -v xcompmgr >/dev/null || [ -n "$compositor" ]; then run_ghost; fi

awk -v repeats="$repeats" -v pieces="$tmp/pieces" -v pieces_long="$tmp/pieces_long" \
  -v p99="${p99:-}" -v ghosts="$tmp/ghost" -v alpha="${compositor:+1}" '
  function median(arr, n,   i, j, t, s) {
    for (i = 1; i <= n; i++) s[i] = arr[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  # One aim: what is measured, its figure, the aim, and whether the figure meets it.
  function aim(what, value, limit, strict) {
    met = strict ? value < limit : value <= limit
    printf "  %-58s %8.3f   %s %-6s %s\n", what, value, strict ? "<" : "<=", limit, met ? "met" : "NOT MET"
  }
  # Worst over best 5-second piece in a file of pieces; 0 when there are none.
  function spread(file,   line, lo, hi, np) {
    np = 0; lo = 1e9; hi = -1
    while ((getline line < file) > 0) {
      if (line == "") continue
      np++; if (line + 0 < lo) lo = line + 0; if (line + 0 > hi) hi = line + 0
    }
    close(file)
    pieceCount = np; pieceLo = lo; pieceHi = hi
    return np > 0 && lo > 0 ? hi / lo : 0
  }
  # The gliding aims for one ticker row (the path is the run'"'"'s: alpha under a compositor).
  function glideAims(name, label,   sum) {
    if (n[name] == 0) return
    if (C["xlib_floor"] > 0) aim("own CPU / the Xlib floor'"'"'s" label, C[name] / C["xlib_floor"], 1.5)
    if (X["xlib_floor"] > 0) aim("X server / the Xlib floor'"'"'s" label, X[name] / X["xlib_floor"], 0.6)
    if (!alpha && C["gtk_ticker"] + X["gtk_ticker"] + W["gtk_ticker"] > 0)
      aim("own + X server + WM / the GTK ticker'"'"'s" label,
          (C[name] + X[name] + W[name]) / (C["gtk_ticker"] + X["gtk_ticker"] + W["gtk_ticker"]), 0.6)
    if (alpha && K["xlib_floor"] > 0) aim("compositor / the Xlib floor'"'"'s" label, K[name] / K["xlib_floor"], 1.2)
  }
  function hiddenAims(name, how) {
    if (n[name] == 0) return
    if (C["qt_wake_floor"] > 0) aim("own CPU, " how " / the Qt wake-up floor'"'"'s", C[name] / C["qt_wake_floor"], 1.2)
    aim("X server %, " how, X[name], 0.1)
    if (alpha) aim("compositor %, " how, K[name], 0.1)
  }
  {
    n[$1]++; k = n[$1]
    cpu[$1, k] = $2; xc[$1, k] = $3; cc[$1, k] = $4; wc[$1, k] = $5; mem[$1, k] = $6; map[$1, k] = $7
    if (NF >= 11) { st[$1, k] = $8; sx[$1, k] = $9; sc[$1, k] = $10; sw[$1, k] = $11 }
    if (NF >= 15) { cu[$1, k] = $12; cx[$1, k] = $13; cw[$1, k] = $15 }
  }
  END {
    nn = split("xlib_floor qt_floor xlib_wake_floor qt_wake_floor lineedit_floor argb_floor argb_floor_input moved_child_floor qt_argb_floor gtk_ticker hirfut hirfut_min hirfut_covered hirfut_short hirfut_long", names, " ")
    # Rows whose memory and time to map are not their own, or not measured.
    nomem["gtk_ticker"] = nomem["hirfut_long"] = nomem["hirfut_min"] = nomem["hirfut_covered"] = nomem["hirfut_short"] = 1
    # Floors that run only under a compositing manager.
    alphaonly["argb_floor"] = alphaonly["argb_floor_input"] = alphaonly["moved_child_floor"] = alphaonly["qt_argb_floor"] = 1
    printf "\n%-17s %9s %9s %9s %9s %10s %10s %9s\n", "program", "CPU %", "X srv %", "comp %", "WM %", "peak MB", "map ms", "spread"
    for (p = 1; p <= nn; p++) {
      name = names[p]; m = n[name]
      if (m == 0) { if (name != "gtk_ticker" && (alpha || !(name in alphaonly))) printf "%-17s (no figures)\n", name; continue }
      lo = 1e9; hi = -1
      for (k = 1; k <= m; k++) {
        a[k] = cpu[name, k]; b[k] = xc[name, k]; c[k] = mem[name, k]; d[k] = map[name, k]; e[k] = cc[name, k]
        f[k] = wc[name, k]
        if (a[k] < lo) lo = a[k]; if (a[k] > hi) hi = a[k]
      }
      C[name] = median(a, m); X[name] = median(b, m); M[name] = median(c, m) / 1024; T[name] = median(d, m)
      K[name] = median(e, m); W[name] = median(f, m)
      sp = C[name] > 0 ? (hi - lo) / C[name] * 100 : 0
      if (name in nomem)
        printf "%-17s %9.3f %9.3f %9.3f %9.3f %10s %10s %8.0f%%\n", name, C[name], X[name], K[name], W[name], "", "", sp
      else
        printf "%-17s %9.3f %9.3f %9.3f %9.3f %10.1f %10.1f %8.0f%%\n", name, C[name], X[name], K[name], W[name], M[name], T[name], sp
    }
    if (n["hirfut"] == 0) exit
    m = n["hirfut"]
    for (k = 1; k <= m; k++) { a[k] = st["hirfut", k]; b[k] = sx["hirfut", k]; e[k] = sc["hirfut", k]; f[k] = sw["hirfut", k] }
    S = median(a, m)
    printf "%-17s %9.3f %9.3f %9.3f %9.3f\n", "hirfut standing", S, median(b, m), median(e, m), median(f, m)
    for (k = 1; k <= m; k++) { a[k] = cu["hirfut", k]; b[k] = cx["hirfut", k]; f[k] = cw["hirfut", k] }
    U = median(a, m)
    printf "%-17s %9.3f %9.3f %9s %9.3f\n", "  cursor in field", U, median(b, m), "", median(f, m)
    # The glide in 5-second pieces, over every run of the ticker.
    R = spread(pieces)
    if (pieceCount > 0) printf "hirfut gliding in %d pieces of 5 s: best %.3f %%, worst %.3f %%\n", pieceCount, pieceLo, pieceHi
    RL = spread(pieces_long)
    if (pieceCount > 0) printf "hirfut_long (32,767 characters) in %d pieces of 5 s: best %.3f %%, worst %.3f %%\n", pieceCount, pieceLo, pieceHi
    printf "(spread: CPU %% range between the %d repeats, relative to the median)\n", repeats
    ng = 0
    while ((getline line < ghosts) > 0) {
      split(line, g, " ")
      # "ghost PHASE captures N with ghost G ghost pixels P (near ..."
      ng++; gname[ng] = g[2]; gcap[ng] = g[4]; gwith[ng] = g[7]; print line
    }

    path = alpha ? "alpha path" : "shape path"
    printf "\naims (%s)%*s figure   aim\n", path, 50 - length(path), ""
    glideAims("hirfut", "")
    if (R > 0) aim("worst / best 5-second piece of the glide", R, 1.3)
    glideAims("hirfut_long", ", 32,767 chars")
    if (RL > 0) aim("worst / best 5-second piece, 32,767 chars", RL, 1.3)
    # The alpha path against the ARGB floor: the same picture, no shape changing while it glides.
    if (alpha && C["argb_floor"] > 0) aim("own CPU / the ARGB floor'"'"'s", C["hirfut"] / C["argb_floor"], 1.5)
    if (alpha && X["argb_floor"] > 0) aim("X server / the ARGB floor'"'"'s", X["hirfut"] / X["argb_floor"], 1.2)
    if (alpha && K["argb_floor"] > 0) aim("compositor / the ARGB floor'"'"'s", K["hirfut"] / K["argb_floor"], 1.2)
    if (X["hirfut_short"] > 0 && n["hirfut_long"] > 0)
      aim("X server, 32,767 chars / 22 chars", X["hirfut_long"] / X["hirfut_short"], 1.2)
    # Hidden: no more than the timer that keeps the glide going; nothing for the servers to do.
    hiddenAims("hirfut_min", "minimised")
    hiddenAims("hirfut_covered", "covered")
    aim("standing CPU %, nothing focused", S, 0.05)
    aim("standing CPU %, cursor blinking in the field", U, 0.05)
    if (C["lineedit_floor"] > 0) aim("standing, cursor blinking / the bare QLineEdit'"'"'s", U / C["lineedit_floor"], 1)
    if (T["qt_floor"] > 0) aim("start to mapped window / Qt floor", T["hirfut"] / T["qt_floor"], 1.1)
    if (M["qt_floor"] > 0) aim("peak memory / Qt floor", M["hirfut"] / M["qt_floor"], 1)
    if (p99 != "") aim("tick interval deviation p99, ms (50 ms ticks)", p99, 2, 1)
    for (i = 1; i <= ng; i++)
      aim(sprintf("captures with a ghost, %s (of %d)", gname[i], gcap[i]), gwith[i], 0)
  }' "$tmp/rows"

echo
cat "$tmp/interval"
echo
interruptible "$build/bench/bench_tick" 2>/dev/null
echo
interruptible env QT_QPA_PLATFORM=offscreen "$build/bench/bench_motion" 2>/dev/null

# The key colour and stray black over a scripted session (bench/keywatch): screen captures every
# 5 ms on a display of its own, with the ticker made without a compositing manager and with one.
# The aim is zero on every row; rows marked * count black where the X server shows a window with
# an alpha channel itself (a compositing manager starting or stopping beneath it, or none running).
echo
echo "Key colour and stray black (captures every 5 ms; aim: 0 on every row)"
interruptible bash "$here/tools/xvfb-run.sh" "$build/bench/keywatch/keywatch" --length "$([ "$seconds" -lt 30 ] && echo 1 || echo 3)" \
  --picom-rounds "$([ "$seconds" -lt 30 ] && echo 3 || echo 20)" 2>/dev/null
