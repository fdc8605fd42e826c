#!/usr/bin/env bash
# Sort benchmark: dravo against GNU sort and against cp of the same file, on
# the same data, in one run.
#
#   bash bench/sort_bench.sh [--big] [--only-defaults] [records] [build folder]
#
# Generates <records> (default 10,000,000) records of 100 bytes with unique
# 10-byte keys (about 1 GB), each ending with a line feed, so the one file is
# both fixed 100-byte records and text lines. Then sorts it by the key.
#
# Rows with the memory sizes a user gets when naming none (no -y for dravo,
# so the engine sizes its memory from the input; no -S for GNU sort):
#   - text lines, maximum line length 200 (-z 200),
#   - text lines, maximum line length 1000 (-z 1000),
#   - fixed 100-byte records (GNU sort sorts the same bytes as lines).
# Rows with a memory size given to both:
#   - fixed records, in memory: dravo -y three times the input, sort -S 4G,
#   - fixed records with 64 MB (work files and merge),
#   - text lines with 64 MB.
# Each row runs dravo, GNU sort (LC_ALL=C, default threads) and cp of the
# input, checks that dravo's and sort's outputs are identical byte for byte,
# and prints wall time and peak memory of each, then the ratio dravo / sort
# and the ratio dravo / cp (cp is the floor: reading and writing the file
# once). BENCH_REPEAT=k runs every command k times and keeps the fastest
# run, which steadies the figures on a busy machine.
#
# Then numeric keys against an asc key of the same width, dravo against
# dravo on the same file (in memory): a packed decimal copy of the key at
# bytes 10..15 sorted by -10.6pdl and by -10.6asc, a zoned decimal copy at
# bytes 10..20 by -10.11zdl and by -10.11asc. The numbers are positive and
# of one width, so both keys give the same order and the outputs must be
# identical; the ratio is pdl / asc and zdl / asc. --only-defaults skips
# these and the rows with a memory size given.
#
# With --big (takes minutes and about 20 GB of disk): 4 GB of text lines
# (40,000,000 lines) sorted with 64 MB by dravo (-y 65536) and by GNU sort
# (-S 64M); the outputs must be identical and dravo's peak memory must stay
# within the memory size plus a small constant (kBigSlackKb).
# BENCH_BIG_LINES sets another number of lines for that case.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
big=0
only_defaults=0
positional=()
for arg in "$@"; do
  case $arg in
    --big) big=1 ;;
    --only-defaults) only_defaults=1 ;;
    *) positional+=("$arg") ;;
  esac
done
n=${positional[0]:-10000000}
build=${positional[1]:-$here/build}
repeat=${BENCH_REPEAT:-1}
label_width=40
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
# dravo's work files go to the same folder as GNU sort's.
mkdir -p "$work/tmp"
export DRAVO_TMPDIR=$work/tmp

in=$work/input.dat
"$gen" "$n" "$in"
size=$(stat -c %s "$in")
echo "input: $n records, $size bytes; each command run $repeat time(s), the fastest kept"

# best_to <label> <output> <command...>: the command run $repeat times, its
# output removed before each run; secs and kb of the fastest run. When
# $warm names a file, it is read once before each run: this machine drops
# file pages from its cache while other work goes on, and the program that
# happens to run after a large output was written or checked would
# otherwise read its input from the disk, the other from memory.
best_to() {
  local label=$1 out=$2
  shift 2
  local best_secs="" best_kb=0 i
  for ((i = 0; i < repeat; i++)); do
    rm -f "$out"
    if [ -n "${warm:-}" ]; then cat "$warm" > /dev/null; fi
    measure "$label" "$@"
    if [ -z "$best_secs" ] || awk -v a="$secs" -v b="$best_secs" 'BEGIN { exit !(a < b) }'; then
      best_secs=$secs
      best_kb=$kb
    fi
  done
  secs=$best_secs
  kb=$best_kb
}

# cp_time <input>: the fastest cp of the input in cp_secs.
cp_time() {
  best_to "cp" "$work/out.cp" cp "$1" "$work/out.cp"
  cp_secs=$secs
  rm -f "$work/out.cp"
}

# run_case <name> <input> <sort memory options> <dravo options...>: dravo,
# GNU sort and cp on the same input; the outputs of dravo and sort must
# agree. The sort memory options are one word ("" for none), e.g. "-S 64M".
run_case() {
  local name=$1 input=$2 sort_memory=$3
  shift 3
  local dravo_args=("$@")
  local sort_args=()
  local warm=$input
  if [ -n "$sort_memory" ]; then read -r -a sort_args <<< "$sort_memory"; fi
  best_to "dravo $name" "$work/out.dravo" "$dravo" "${dravo_args[@]}" -o "$work/out.dravo" "$input"
  local d=$secs
  dravo_kb=$kb
  local dravo_sum
  dravo_sum=$(md5sum < "$work/out.dravo")
  rm -f "$work/out.dravo"
  best_to "sort $name" "$work/out.sort" env LC_ALL=C sort "${sort_args[@]}" -T "$work/tmp" -o "$work/out.sort" "$input"
  local s=$secs
  local sort_sum
  sort_sum=$(md5sum < "$work/out.sort")
  rm -f "$work/out.sort"
  cp_time "$input"
  if [ "$dravo_sum" = "$sort_sum" ]; then same=identical; else same=DIFFERENT; fi
  printf '%-40s ratio %s to sort, %s to cp (outputs %s)\n' "$name" "$(ratio "$d" "$s")" "$(ratio "$d" "$cp_secs")" "$same"
  [ "$same" = identical ]
}

# key_case <name> <memory KB> <input> <numeric key> <asc key>: dravo with a
# numeric key against dravo with an asc key of the same width.
key_case() {
  local name=$1 mem_kb=$2 input=$3 numeric=$4 asc=$5
  best_to "dravo $name $asc" "$work/out.asc" "$dravo" -s -Z f -z 100 "$asc" -y "$mem_kb" -o "$work/out.asc" "$input"
  local a=$secs
  best_to "dravo $name $numeric" "$work/out.num" "$dravo" -s -Z f -z 100 "$numeric" -y "$mem_kb" -o "$work/out.num" "$input"
  local k=$secs
  if cmp -s "$work/out.asc" "$work/out.num"; then same=identical; else same=DIFFERENT; fi
  rm -f "$work/out.asc" "$work/out.num"
  printf '%-40s ratio %s (%s / asc, outputs %s)\n' "$name" "$(ratio "$k" "$a")" "$numeric" "$same"
  [ "$same" = identical ]
}

three_kb=$((size / 1024 * 3))
big_kb=$((three_kb + 262144))
status=0
run_case "text -z 200, own sizing" "$in" "" -s -z 200 -T fix -L lf -0.10asc || status=1
run_case "text -z 1000, own sizing" "$in" "" -s -z 1000 -T fix -L lf -0.10asc || status=1
run_case "fixed, own sizing" "$in" "" -s -Z f -z 100 -0.10asc || status=1
if [ "$only_defaults" = 0 ]; then
  run_case "fixed, in memory (-y 3x, -S 4G)" "$in" "-S 4G" -s -Z f -z 100 -0.10asc -y "$three_kb" || status=1
  run_case "fixed, 64 MB" "$in" "-S 65536K" -s -Z f -z 100 -0.10asc -y 65536 || status=1
  run_case "text, 64 MB" "$in" "-S 65536K" -s -T fix -L lf -z 100 -0.10asc -y 65536 || status=1
fi
rm -f "$in"

if [ "$only_defaults" = 0 ]; then
  packed=$work/packed.dat
  "$gen" "$n" "$packed" packed
  key_case "packed" "$big_kb" "$packed" -10.6pdl -10.6asc || status=1
  rm -f "$packed"
  zoned=$work/zoned.dat
  "$gen" "$n" "$zoned" zoned
  key_case "zoned" "$big_kb" "$zoned" -10.11zdl -10.11asc || status=1
  rm -f "$zoned"
fi

if [ "$big" = 1 ]; then
  kBigSlackKb=16384
  lines=${BENCH_BIG_LINES:-40000000}
  bigin=$work/big.txt
  "$gen" "$lines" "$bigin"
  echo "big input: $lines lines, $(stat -c %s "$bigin") bytes"
  run_case "text 4 GB, 64 MB" "$bigin" "-S 64M" -s -T fix -L lf -z 100 -0.10asc -y 65536 || status=1
  if [ "$dravo_kb" -le $((65536 + kBigSlackKb)) ]; then
    echo "text 4 GB, 64 MB: dravo peak memory ${dravo_kb} KB is within 65536 + ${kBigSlackKb} KB"
  else
    echo "text 4 GB, 64 MB: dravo peak memory ${dravo_kb} KB EXCEEDS 65536 + ${kBigSlackKb} KB"
    status=1
  fi
  rm -f "$bigin"
fi
exit $status
