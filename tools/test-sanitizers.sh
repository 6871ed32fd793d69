#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# (benchmarks off) and runs the whole test suite there (the presets "sanitize"). Any report ends
# the test that made it. Arguments go to ctest: test-sanitizers.sh -R monkey, say.
#   HIRFUT_MONKEY_ACTIONS   length of the monkey's walk (default: the full 100000, about four
#                           minutes here on two cores)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
start=$(date +%s)
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j2
built=$(date +%s)
status=0
ctest --preset sanitize "$@" || status=$?
end=$(date +%s)
echo "sanitizers: build $((built - start)) s, tests $((end - built)) s"
exit $status
