#!/usr/bin/env bash
# Builds the whole suite (installing missing build packages first) and runs
# the demonstration job on the shipped sample file.
#   bash build.sh            build in ./build and run the demo
#   BUILD_DIR=dir bash build.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build}
bash "$here/.ci/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
bash "$here/samples/demo.sh" "$build"
