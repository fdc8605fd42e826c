# The common part of the benchmark scripts, sourced by them once $here (the
# source tree) and $build (the build folder) are set: a work folder
# ($BENCH_DIR, else a fresh one removed at the end), the build made when
# dravo or the record generator is missing, $dravo and $gen, the build's
# registry store, and the measuring helpers.
# A folder the caller names is the caller's: only a fresh one is removed.
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/dvxbench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

if [ ! -x "$build/bin/dravo" ] || [ ! -x "$build/bin/dvx_bench_gen" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
dravo=$build/bin/dravo
gen=$build/bin/dvx_bench_gen
export DRAVONIX_HKLM=$build/etc/dravonix/registry.ini

# The width of the label column of measure's lines.
label_width=${label_width:-40}

# measure <label> <command...>: runs the command under GNU time, records
# wall seconds and peak resident kilobytes (in secs and kb) and prints them
# after the label.
measure() {
  local label=$1; shift
  sync
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
  read -r secs kb < "$work/time.txt"
  printf "%-${label_width}s %8.2f s %9d KB\n" "$label" "$secs" "$kb"
}

# ratio <a> <b>: a / b with two decimals (0 when b is 0).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
