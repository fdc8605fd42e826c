#!/usr/bin/env bash
# Builds the suite and runs every test: the normal build with all its tests;
# then the unit and end-to-end tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, built by clang where it is installed (the
# end-to-end tests run the sanitized dravo, engine library and plug-in);
# then the helper-thread tests under ThreadSanitizer (only their program
# and the plug-in it loads are built); then, where clang with libFuzzer
# works, a short run of every fuzz target (tests/fuzz). After the normal
# build's tests, that build is installed into a staging folder, moved, and
# run from there; its .tar.gz and .deb are built and listed
# (.ci/install_check.sh); then its tests run once more in an environment
# that leads them astray, where every write or removal outside their own
# folders is caught (.ci/hermetic_check.sh).
#   bash test.sh                     all of them
#   DVX_NO_SANITIZE=1 bash test.sh   without the sanitizer build
#   DVX_NO_TSAN=1 bash test.sh       without the ThreadSanitizer build
#   DVX_NO_FUZZ=1 bash test.sh       without the fuzz runs
#   DVX_NO_INSTALL_CHECK=1 bash test.sh  without the installation check
#   DVX_NO_HERMETIC_CHECK=1 bash test.sh without the check that the tests
#                                    keep to their own folders
#   DVX_FUZZ_SECONDS=60 bash test.sh seconds per fuzz target (default 10)
# Its folders are ./build, ./build-san, ./build-tsan and ./build-fuzz (and
# ./build-release-check, where the installation check makes sure that a
# Release build has no fault injection); build.sh keeps its optimised
# build apart, in ./build-release.
#
# A stage is a folder configured once, the targets it needs built, and the
# tests of some labels run. Every test label has a build target,
# dvx_tests_<label>, that builds just what those tests run (test programs,
# and the programs and libraries they start or load), so a stage that runs
# only some labels builds only those targets.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build}
jobs=$(nproc)
. "$here/tests/support/fresh_folder.sh"
bash "$here/.ci/deps.sh"

# configure DIR CMAKE-OPTIONS...
configure() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
}

# build DIR [TARGET...]   (no target: everything)
build() {
  local dir=$1
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$dir" -j"$jobs" ${targets[@]+"${targets[@]}"}
}

# run_tests DIR JOBS [LABEL-REGEX]   (no label: every test)
run_tests() {
  local labels=()
  [ $# -gt 2 ] && labels=(-L "$3")
  ctest --test-dir "$1" --output-on-failure -j"$2" ${labels[@]+"${labels[@]}"}
}

# clang_links SOURCE FLAGS...   clang++ is there and links SOURCE with FLAGS
clang_links() {
  local probe status=1
  # (Not mktemp -d alone: this runs in an if, where set -e does not stop a
  # failed mktemp, and an empty $probe would put the probe in the root.)
  probe=$(fresh_folder dvx-probe) || exit 1
  printf '%s\n' "$1" >"$probe/probe.cpp"
  shift
  if command -v clang++ >/dev/null && clang++ "$@" "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    status=0
  fi
  rm -rf "${probe:?}"
  return $status
}

# Every stage keeps line tables only (-g1): a failing test's backtrace or a
# sanitizer's report names files and lines, and full debug information only
# made the builds slower. A Debug build of one's own gives the variables.
# The stages keep their assertions (no -DNDEBUG): the merges' order checks
# and the open-outcome guard then hold in every test; build.sh's Release
# build is the one without them.
line_tables=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1")

configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}"
build "$build"
run_tests "$build" "$jobs"

# The installation of that build: staged, moved elsewhere and run there
# with the build tree out of reach; then the packages (.ci/install_check.sh,
# a few seconds: it builds nothing).
if [ -z "${DVX_NO_INSTALL_CHECK:-}" ]; then
  bash "$here/.ci/install_check.sh" "$build"
fi

# The same tests once more, with TMPDIR naming a missing folder, HOME unset
# and a read-only working folder, in a mount namespace whose root folder
# and its folders are watched: no test may write or remove anything
# outside its own folders (.ci/hermetic_check.sh; as long as those tests).
if [ -z "${DVX_NO_HERMETIC_CHECK:-}" ]; then
  bash "$here/.ci/hermetic_check.sh" "$build"
fi

if [ -z "${DVX_NO_SANITIZE:-}" ]; then
  san=${build}-san
  # clang builds it where it can: unoptimised and checked, this code takes
  # clang a third of the time it takes GCC, which builds the first stage.
  san_compiler=()
  if clang_links 'int main() { return 0; }' -fsanitize=address,undefined -shared-libsan; then
    san_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  configure "$san" ${san_compiler[@]+"${san_compiler[@]}"} -DCMAKE_BUILD_TYPE=Debug -DDVX_SANITIZE=ON \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
  build "$san" dvx_tests_unit dvx_tests_e2e
  # The end-to-end tests start $san/bin/dravo, which loads $san/lib: every
  # one of them must carry the sanitizers, or the tests would prove nothing.
  for f in "$san/bin/dravo" "$san"/lib/*.so; do
    # (ldd's whole output first: grep -q would stop reading early and,
    # under pipefail, a SIGPIPE in ldd would fail a sound build.)
    deps=$(ldd "$f")
    if [[ $deps != *libasan* && $deps != *libclang_rt.asan* ]]; then
      echo "not built with AddressSanitizer: $f" >&2
      exit 1
    fi
  done
  # A sanitizer report ends the process with an abort, also in a dravo an
  # end-to-end test starts, so it can never pass for an expected exit code.
  # A sanitized test spends most of its time starting and ending (the
  # sanitizers map their shadow memory, enter every global, look for
  # leaks at the end), much of it in the kernel serving page faults, and
  # more jobs than half the cores only slow each other down: on 8 cores 4
  # jobs ran these tests as fast as 8, with half the processor time.
  san_jobs=$((jobs / 2))
  [ "$san_jobs" -lt 2 ] && san_jobs=2
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
    run_tests "$san" "$san_jobs" 'unit|e2e'
fi

if [ -z "${DVX_NO_TSAN:-}" ]; then
  tsan=${build}-tsan
  configure "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDVX_TSAN=ON "${line_tables[@]}"
  build "$tsan" dvx_tests_tsan
  # A race report fails the test that caused it.
  TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1 \
    run_tests "$tsan" "$jobs" tsan
fi

if [ -z "${DVX_NO_FUZZ:-}" ]; then
  if clang_links '#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' -fsanitize=fuzzer,address,undefined; then
    fuzz=${build}-fuzz
    CC=clang CXX=clang++ configure "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
      -DDVX_FUZZ=ON -DDVX_BUILD_TESTS=OFF -DDVX_FUZZ_SECONDS="${DVX_FUZZ_SECONDS:-10}"
    build "$fuzz" dvx_tests_fuzz
    run_tests "$fuzz" "$jobs" fuzz
  else
    echo "clang with libFuzzer not available: the fuzz targets were not run"
  fi
fi
