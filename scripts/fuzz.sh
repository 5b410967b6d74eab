#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 60), two at a
# time (VENTRIX_FUZZ_JOBS). An input taking more than VENTRIX_FUZZ_TIMEOUT seconds (default 1) is a
# hang; raise it on a machine busy with other work, where a slow start is no hang. Prints one line
# per target:
#   TARGET execs=N cov=C crashes=K
# Each target starts from its seed inputs (tests/fuzz/corpus/<target>/) and the inputs earlier
# runs found (build-fuzz/corpus/<target>/). A crash, a sanitizer report, a leak, a broken promise
# of the reader or an input taking longer than the timeout is a finding: the input is saved under
# build-fuzz/crashes/ and the script exits non-zero. Its log is build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${VENTRIX_FUZZ_JOBS:-2}"
timeout="${VENTRIX_FUZZ_TIMEOUT:-1}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || ! [[ "$timeout" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
root="$PWD"
build="$root/build-fuzz"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVENTRIX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
  mv "$build.configure.log" "$build/configure.log"
fi
cmake --build "$build" -j2 --target fuzz >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log" >&2; echo "fuzz.sh: the fuzz targets do not build" >&2; exit 1; }

mkdir -p "$build/crashes" "$build/logs" "$build/corpus"
targets=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
done
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets were built" >&2
  exit 1
fi

run_target() {
  local target="$1" name="${1#fuzz_}"
  local seeds="$root/tests/fuzz/corpus/$name" work="$build/corpus/$name"
  local log="$build/logs/$target.log" dict="$root/tests/fuzz/dict/$name.dict"
  local args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$build/crashes/$target-")
  [ -f "$dict" ] && args+=(-dict="$dict")
  mkdir -p "$work"
  local dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  local before
  before=$(find "$build/crashes" -maxdepth 1 -name "$target-*" | wc -l)
  local rc=0
  (cd "$build/tests/fuzz" && ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
     UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
     "./$target" "${args[@]}" "${dirs[@]}") >"$log" 2>&1 || rc=$?
  local after execs cov
  after=$(find "$build/crashes" -maxdepth 1 -name "$target-*" | wc -l)
  execs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n1)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -n1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | sed 's/cov: //')
  local crashes=$((after - before))
  # A run that ended in error without leaving an input (the fuzzer itself failed) counts too.
  if [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ]; then
    crashes=1
  fi
  echo "$target execs=${execs:-0} cov=${cov:-0} crashes=$crashes"
}

results="$build/logs/results.txt"
: >"$results"
export -f run_target
export root build seconds
running=0
for t in "${targets[@]}"; do
  run_target "$t" >>"$results" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
for t in "${targets[@]}"; do
  line=$(grep "^$t " "$results" || echo "$t execs=0 cov=0 crashes=1")
  echo "$line"
  case "$line" in
    *" crashes=0") ;;
    *) status=1; echo "  see $build/logs/$t.log" ;;
  esac
done
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: findings saved under $build/crashes/" >&2
fi
exit "$status"
