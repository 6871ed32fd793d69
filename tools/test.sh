#!/usr/bin/env bash
# Installs everything the tests need, builds everything and runs every test: the suite on the
# normal build (the workflow preset "default"), then the same suite on a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. --quick runs only the first.
# A part of the suite alone: ctest --preset offscreen (or monkey, desktop, system, package), or
# plain ctest --test-dir build with its own arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
quick=0
[ "${1:-}" = "--quick" ] && quick=1
bash tools/setup.sh
# The workflow's build step takes no -j; this is the one it reads.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset default
if [ "$quick" = 0 ]; then
  bash tools/test-sanitizers.sh
fi
