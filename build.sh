#!/usr/bin/env bash
# Builds the whole suite (installing missing build packages first) and runs
# the demonstration job on the shipped sample file. The optimised build has
# a folder of its own, ./build-release, so that test.sh (./build, with
# debugging information) never throws it away, nor it test.sh's.
#   bash build.sh            build in ./build-release and run the demo
#   BUILD_DIR=dir bash build.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build-release}
bash "$here/.ci/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
bash "$here/samples/demo.sh" "$build"
