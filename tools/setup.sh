#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of tools/packages-run.txt (building and
# running the program) and, unless --run is given, those of tools/packages-test.txt (the tests
# and the benchmarks). Uses sudo when not run as root. Another package manager at work (an
# unattended upgrade, a software centre) is waited for, up to ten minutes.
#   setup.sh [--run]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
lists=(tools/packages-run.txt)
[ "${1:-}" = "--run" ] || lists+=(tools/packages-test.txt)

mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^#' | grep -v '^$' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
wait_lock=(-o DPkg::Lock::Timeout=600)
# The timeout covers dpkg's lock; apt-get update takes the package lists' lock, which it does not
# wait for: while another update holds that one, try again. (Its messages in English, to be read.)
for try in $(seq 1 120); do
  if out=$($sudo env LC_ALL=C apt-get "${wait_lock[@]}" update -qq 2>&1); then
    break
  fi
  if [ "$try" = 120 ] || ! grep -q 'Could not get lock' <<<"$out"; then
    echo "$out" >&2
    exit 1
  fi
  [ "$try" = 1 ] && echo "Waiting for another package manager to finish..."
  sleep 5
done
[ -z "$out" ] || echo "$out"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}"
