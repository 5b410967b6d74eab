#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-san/ and
# runs every test there, headless. A finding ends its test with the sanitizer's report and
# stack. A full build of its own: expect 10 to 20 minutes on two cores.
#   JOBS=N   parallel build and test jobs (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-2}"
scripts/install-deps.sh
cmake -S . -B build-san -G Ninja -DVENTRIX_SANITIZE=ON
cmake --build build-san -j"$jobs"
# Undefined behaviour stops the program with a stack; ASan reports go to the test's output.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_init_order=1}"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-san --output-on-failure -j"$jobs"
