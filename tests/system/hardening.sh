#!/usr/bin/env bash
# The program is built hardened: position-independent, with stack canaries, with checked libc
# calls and a read-only relocation table bound at start-up.
set -u
# shellcheck source-path=SCRIPTDIR source=common.sh disable=SC1091
. "$(dirname "$0")/common.sh"
program=$1
readelf -hW "$program" | grep -qE 'Type:[[:space:]]+DYN' || fail "not a position-independent executable"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no read-only relocations (RELRO)"
readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "relocations not bound at start-up (no -z now)"
readelf -sW --dyn-syms "$program" | grep -q __stack_chk_fail || fail "no stack protector"
if [ -z "${HIRFUT_NO_FORTIFY:-}" ]; then
  readelf -sW --dyn-syms "$program" | grep -v __stack_chk | grep -qE '__[a-z0-9]+_chk' || fail "no checked libc calls (_FORTIFY_SOURCE)"
fi
echo "ok: PIE, RELRO, BIND_NOW, stack protector${HIRFUT_NO_FORTIFY:+ (fortify left out)}${HIRFUT_NO_FORTIFY:-, fortified calls}"
