#!/usr/bin/env bash
# Sort benchmark: dravo against GNU sort on the same data, in one run.
#
#   bash bench/sort_bench.sh [--big] [records] [build folder]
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
#
# Then numeric keys against an asc key of the same width, dravo against
# dravo on the same file (in memory): a packed decimal copy of the key at
# bytes 10..15 sorted by -10.6pdl and by -10.6asc, a zoned decimal copy at
# bytes 10..20 by -10.11zdl and by -10.11asc. The numbers are positive and
# of one width, so both keys give the same order and the outputs must be
# identical; the ratio is pdl / asc and zdl / asc.
#
# With --big (takes minutes and about 20 GB of disk): 4 GB of text lines
# (40,000,000 lines) sorted with 64 MB by dravo and by GNU sort; the outputs
# must be identical and dravo's peak memory must stay within the memory
# size plus a small constant (kBigSlackKb). BENCH_BIG_LINES sets another
# number of lines for that case.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
big=0
positional=()
for arg in "$@"; do
  case $arg in
    --big) big=1 ;;
    *) positional+=("$arg") ;;
  esac
done
n=${positional[0]:-10000000}
build=${positional[1]:-$here/build}
label_width=34
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
# dravo's work files go to the same folder as GNU sort's.
mkdir -p "$work/tmp"
export DRAVO_TMPDIR=$work/tmp

in=$work/input.dat
"$gen" "$n" "$in"
size=$(stat -c %s "$in")
echo "input: $n records, $size bytes"

# measure_to <label> <output> <command...>: measure, the output removed
# first.
measure_to() {
  local label=$1
  rm -f "$2"
  shift 2
  measure "$label" "$@"
}

# run_case <name> <memory KB> <input> <dravo options...>: dravo and GNU sort
# on the same input with the same memory size; the outputs must agree.
run_case() {
  local name=$1 mem_kb=$2 input=$3; shift 3
  local dravo_args=("$@")
  measure_to "dravo $name" "$work/out.dravo" "$dravo" "${dravo_args[@]}" -y "$mem_kb" -o "$work/out.dravo" "$input"
  local d=$secs
  dravo_kb=$kb
  local dravo_sum
  dravo_sum=$(md5sum < "$work/out.dravo")
  rm -f "$work/out.dravo"
  measure_to "sort $name" "$work/out.sort" env LC_ALL=C sort -S "${mem_kb}K" -T "$work/tmp" -o "$work/out.sort" "$input"
  local s=$secs
  local sort_sum
  sort_sum=$(md5sum < "$work/out.sort")
  rm -f "$work/out.sort"
  if [ "$dravo_sum" = "$sort_sum" ]; then same=identical; else same=DIFFERENT; fi
  printf '%-34s ratio %s (outputs %s)\n' "$name" "$(ratio "$d" "$s")" "$same"
  [ "$same" = identical ]
}

# key_case <name> <memory KB> <input> <numeric key> <asc key>: dravo with a
# numeric key against dravo with an asc key of the same width.
key_case() {
  local name=$1 mem_kb=$2 input=$3 numeric=$4 asc=$5
  measure_to "dravo $name $asc" "$work/out.asc" "$dravo" -s -Z f -z 100 "$asc" -y "$mem_kb" -o "$work/out.asc" "$input"
  local a=$secs
  measure_to "dravo $name $numeric" "$work/out.num" "$dravo" -s -Z f -z 100 "$numeric" -y "$mem_kb" -o "$work/out.num" "$input"
  local k=$secs
  if cmp -s "$work/out.asc" "$work/out.num"; then same=identical; else same=DIFFERENT; fi
  rm -f "$work/out.asc" "$work/out.num"
  printf '%-34s ratio %s (%s / asc, outputs %s)\n' "$name" "$(ratio "$k" "$a")" "$numeric" "$same"
  [ "$same" = identical ]
}

big_kb=$(( (size / 1024) * 3 + 262144 ))
status=0
run_case "fixed, in memory" "$big_kb" "$in" -s -Z f -z 100 -0.10asc || status=1
run_case "fixed, 64 MB" 65536 "$in" -s -Z f -z 100 -0.10asc || status=1
run_case "text, 64 MB" 65536 "$in" -s -T fix -L lf -z 100 -0.10asc || status=1
rm -f "$in"

packed=$work/packed.dat
"$gen" "$n" "$packed" packed
key_case "packed" "$big_kb" "$packed" -10.6pdl -10.6asc || status=1
rm -f "$packed"
zoned=$work/zoned.dat
"$gen" "$n" "$zoned" zoned
key_case "zoned" "$big_kb" "$zoned" -10.11zdl -10.11asc || status=1
rm -f "$zoned"

if [ "$big" = 1 ]; then
  kBigSlackKb=16384
  lines=${BENCH_BIG_LINES:-40000000}
  bigin=$work/big.txt
  "$gen" "$lines" "$bigin"
  echo "big input: $lines lines, $(stat -c %s "$bigin") bytes"
  run_case "text 4 GB, 64 MB" 65536 "$bigin" -s -T fix -L lf -z 100 -0.10asc || status=1
  if [ "$dravo_kb" -le $((65536 + kBigSlackKb)) ]; then
    echo "text 4 GB, 64 MB: dravo peak memory ${dravo_kb} KB is within 65536 + ${kBigSlackKb} KB"
  else
    echo "text 4 GB, 64 MB: dravo peak memory ${dravo_kb} KB EXCEEDS 65536 + ${kBigSlackKb} KB"
    status=1
  fi
  rm -f "$bigin"
fi
exit $status
