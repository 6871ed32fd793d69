#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/setup.sh
build=${HIRFUT_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j2 ${HIRFUT_CTEST_ARGS:-}
