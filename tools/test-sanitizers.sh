#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder
# (benchmarks off) and runs the whole test suite there. Any report ends the test that made it.
#   HIRFUT_ASAN_BUILD_DIR   build folder (default build-asan)
#   HIRFUT_CTEST_ARGS       extra ctest arguments (-R monkey, say)
#   HIRFUT_MONKEY_ACTIONS   length of the monkey's walk (default: the full 100000, about four
#                           minutes here on two cores)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${HIRFUT_ASAN_BUILD_DIR:-build-asan}
start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHIRFUT_SANITIZE=ON \
  -DHIRFUT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
built=$(date +%s)

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:exitcode=86:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir "$build" --output-on-failure -j2 ${HIRFUT_CTEST_ARGS:-} || status=$?
end=$(date +%s)
echo "sanitizers: build $((built - start)) s, tests $((end - built)) s"
exit $status
