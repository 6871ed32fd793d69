#!/usr/bin/env bash
# Builds everything and runs every test: the suite on the normal build, then the same suite on a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. --quick runs only the first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
quick=0
[ "${1:-}" = "--quick" ] && quick=1
bash tools/setup.sh
build=${HIRFUT_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j2 ${HIRFUT_CTEST_ARGS:-}
if [ "$quick" = 0 ]; then
  bash tools/test-sanitizers.sh
fi
