#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck (its notes and style hints too; .shellcheckrc
# and the comments beside a disable say why one is left). check_shell.sh SOURCE_DIR
# Exit status 77 (skipped) where shellcheck is not installed.
set -u
root=$1
command -v shellcheck >/dev/null || { echo "skipped: shellcheck is not installed"; exit 77; }
cd "$root" || exit 1
# The scripts git knows of, or in an unpacked source tree every *.sh outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t scripts < <(git ls-files '*.sh')
else
  mapfile -t scripts < <(find . -name '*.sh' -not -path './build*' -not -path './obj-*' -not -path './debian/*' | sort)
fi
[ ${#scripts[@]} -gt 0 ] || { echo "FAIL: no shell scripts found in $root" >&2; exit 1; }
if ! shellcheck "${scripts[@]}"; then
  echo "FAIL: shellcheck has findings (above)" >&2
  exit 1
fi
echo "ok: ${#scripts[@]} scripts"
