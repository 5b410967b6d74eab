#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then every fuzz target for a
# few seconds (VENTRIX_FUZZ_SECONDS, default 4): they keep building, and their seed inputs and a
# few thousand mutations pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz
cmake -S . -B build -G Ninja
cmake --build build -j2
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
scripts/fuzz.sh "${VENTRIX_FUZZ_SECONDS:-4}"
