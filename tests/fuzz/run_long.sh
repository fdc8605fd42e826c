#!/usr/bin/env bash
# Fuzzes every target (or the ones named) for longer than the seconds the
# CI gives each: builds the clang fuzz build, then runs the targets side
# by side, each from its checked-in corpus plus what earlier long runs
# added, and lists the crash inputs found.
#
#   bash tests/fuzz/run_long.sh                   600 s per target, all targets
#   bash tests/fuzz/run_long.sh 3600 inifile      one hour of one target
#   FUZZ_BUILD_DIR=dir FUZZ_JOBS=4 bash tests/fuzz/run_long.sh
#
# New inputs stay in the build tree (<build>/fuzz/corpus/<name>); a crash
# input lands in <build>/fuzz/artifacts/. Check a crash input in as
# tests/fuzz/corpus/<name>/crash-<what> once it is fixed: the replay test
# of the normal build runs it from then on. Each target's log is
# <build>/fuzz/logs/<name>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-600}
shift || true
jobs=${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDVX_FUZZ=ON -DDVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target dvx_fuzz_targets -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    name=${name#fuzz_}
    [ -x "$build/tests/bin/fuzz_$name" ] && targets+=("$name")
  done
fi

mkdir -p "$build/fuzz/logs" "$build/fuzz/artifacts"
running=0
for name in "${targets[@]}"; do
  mkdir -p "$build/fuzz/corpus/$name"
  echo "fuzzing $name for $seconds s"
  "$build/tests/bin/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$name-" \
    "$build/fuzz/corpus/$name" "$here/tests/fuzz/corpus/$name" >"$build/fuzz/logs/$name.log" 2>&1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
for name in "${targets[@]}"; do
  log="$build/fuzz/logs/$name.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  if grep -q -E 'ERROR: libFuzzer|ERROR: AddressSanitizer|runtime error|property failed' "$log"; then
    echo "$name: FOUND A CRASH after $runs runs (see $log)"
    status=1
  else
    echo "$name: $runs runs, nothing found"
  fi
done
found=$(ls "$build/fuzz/artifacts" 2>/dev/null || true)
[ -n "$found" ] && { echo "crash inputs:"; ls -l "$build/fuzz/artifacts"; }
exit $status
