#!/usr/bin/env bash
# Builds the suite and runs every test: the normal build with all its tests,
# then the unit and end-to-end tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#   bash test.sh             both builds
#   DVX_NO_SANITIZE=1 bash test.sh   the normal build only
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build}
jobs=$(nproc)
bash "$here/.ci/deps.sh"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

if [ -z "${DVX_NO_SANITIZE:-}" ]; then
  san=${build}-san
  cmake -S "$here" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDVX_SANITIZE=ON >/dev/null
  cmake --build "$san" -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" --output-on-failure -j"$jobs" -L 'unit|e2e'
fi
