#!/usr/bin/env bash
# Starts Ventrix on a fresh machine: installs the packages that are missing, builds the program
# into build/ and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target ventrix -j2
exec build/ventrix
