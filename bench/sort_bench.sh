#!/usr/bin/env bash
# Sort benchmark: dravo against GNU sort on the same data, in one run.
#
#   bash bench/sort_bench.sh [records] [build folder]
#
# Generates <records> (default 10,000,000) records of 100 bytes with unique
# 10-byte keys (about 1 GB), each ending with a line feed, so the one file is
# both fixed 100-byte records and text lines. Then sorts it by the key:
#   - fixed records, memory enough for an in-memory sort,
#   - fixed records with 64 MB (work files and merge),
#   - text lines with 64 MB,
# each with dravo and with GNU sort (LC_ALL=C, default threads, the same
# memory size), checks that the outputs are identical, and prints wall
# time, peak memory and the ratio dravo / sort.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000000}
build=${2:-$here/build}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/dvxbench.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

if [ ! -x "$build/bin/dravo" ] || [ ! -x "$build/bin/dvx_bench_gen" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
dravo=$build/bin/dravo
export DRAVONIX_HKLM=$build/etc/dravonix/registry.ini

in=$work/input.dat
"$build/bin/dvx_bench_gen" "$n" "$in"
size=$(stat -c %s "$in")
echo "input: $n records, $size bytes"
mkdir -p "$work/tmp"

# measure <label> <output> <command...>: runs the command under GNU time and
# records wall seconds and peak resident kilobytes.
measure() {
  local label=$1 out=$2; shift 2
  rm -f "$out"
  sync
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
  read -r secs kb < "$work/time.txt"
  printf '%-34s %8.2f s %9d KB\n' "$label" "$secs" "$kb"
  eval "${label//[^a-zA-Z0-9]/_}_s=$secs"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

run_case() {
  local name=$1 mem_kb=$2; shift 2
  local dravo_args=("$@")
  local sort_mem=$((mem_kb))K
  measure "dravo $name" "$work/out.dravo" "$dravo" "${dravo_args[@]}" -y "$mem_kb" -o "$work/out.dravo" "$in"
  local d=$secs
  measure "sort $name" "$work/out.sort" env LC_ALL=C sort -S "$sort_mem" -T "$work/tmp" -o "$work/out.sort" "$in"
  local s=$secs
  if cmp -s "$work/out.dravo" "$work/out.sort"; then same=identical; else same=DIFFERENT; fi
  printf '%-34s ratio %s (outputs %s)\n' "$name" "$(ratio "$d" "$s")" "$same"
  [ "$same" = identical ]
}

big_kb=$(( (size / 1024) * 3 + 262144 ))
status=0
run_case "fixed, in memory" "$big_kb" -s -Z f -z 100 -0.10asc || status=1
run_case "fixed, 64 MB" 65536 -s -Z f -z 100 -0.10asc || status=1
run_case "text, 64 MB" 65536 -s -T fix -L lf -z 100 -0.10asc || status=1
exit $status
