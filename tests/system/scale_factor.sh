#!/usr/bin/env bash
# A scale factor the ticker cannot use ends it at once with one line and exit status 1: zero,
# negative, not a number, too large for any window, or too large for the 1280 x 1024 screen of
# xvfb-run.sh; one it can use shows the window. Run on xvfb-run.sh.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
work=$(mktemp -d)
# shellcheck disable=SC2016 # expanded at the end
at_exit 'rm -rf "$work"'
cd "$work" || exit 1
failures=0
# value | what the message must say ("window" for a value that works)
while IFS='|' read -r value expected; do
  value=${value%"${value##*[![:space:]]}"} expected=${expected#"${expected%%[![:space:]]*}"}
  [ -n "$expected" ] || continue
  if [ "$expected" = window ]; then
    env QT_SCALE_FACTOR="$value" "$program" >out 2>err &
    pid=$!
    if wait_window "$pid" >/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null
      if [ -s err ]; then
        echo "FAIL: QT_SCALE_FACTOR='$value' showed the window but wrote: $(cat err)" >&2
        failures=$((failures + 1))
      else
        echo "ok: QT_SCALE_FACTOR='$value': the window shows"
      fi
    else
      kill "$pid" 2>/dev/null
      echo "FAIL: QT_SCALE_FACTOR='$value': no window; $(cat err)" >&2
      failures=$((failures + 1))
    fi
    continue
  fi
  # A refusal comes before the window: the program must end by itself, long before the limit
  # (which only keeps a program that idles for ever from hanging the test).
  status=0
  QT_SCALE_FACTOR="$value" timeout 60 "$program" >out 2>err || status=$?
  message=$(cat err)
  if [ "$status" = 1 ] && [ "$(wc -l <err)" = 1 ] && grep -qF -- "hirfut: " err &&
    grep -qF -- "$expected" err && [ ! -s out ]; then
    echo "ok: QT_SCALE_FACTOR='$value': $message"
  else
    echo "FAIL: QT_SCALE_FACTOR='$value': status $status, said '$message', wanted '$expected'" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
0      | must be larger than 0
-1     | must be larger than 0
-0.5   | must be larger than 0
abc    | is not a number
1,5    | is not a number
nan    | is not a number
inf    | too large for any window
1e400  | too large for any window
400    | too large for any window
50     | the window would be 20900 × 12450 pixels, larger than the screen
4      | the window would be 1672 × 996 pixels, larger than the screen
3      | window
1.5    | window
       | window
CASES
[ "$failures" = 0 ] || fail "$failures scale factor(s) handled wrongly"
