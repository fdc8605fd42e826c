#!/usr/bin/env bash
# Btrieve input benchmark: dravo sorting a Btrieve file against dravo
# sorting the same records from a native file, in one run.
#
#   bash bench/btrieve_bench.sh [records] [build folder]
#
# Makes <records> (default 1,000,000) fixed records of 80 bytes with unique
# 8-byte keys as a native file, and the same records in the same order as a
# Btrieve file with the owner name USR1 (written through the engine's API
# by dvx_bench_btrieve). Then sorts both by the key, each three times, the
# two commands taking turns:
#   dravo -s -Z f -z 80 -0.8asc -F ,btrv/USR1 -o out in.btr
#   dravo -s -Z f -z 80 -0.8asc -o out in.dat
# checks that the outputs are identical, and prints the best wall time of
# each and the ratio Btrieve / native. Fails when the ratio is above 3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
build=${2:-$here/build}
label_width=34
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
if [ ! -x "$build/bin/dvx_bench_btrieve" ] || [ ! -e "$build/lib/dvxbtrieve.so" ]; then
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
limit=3
mkdir -p "$work/tmp"
export DRAVO_TMPDIR=$work/tmp

native=$work/in.dat
btrieve=$work/in.btr
"$build/bin/dvx_bench_btrieve" "$n" "$native" "$btrieve" USR1
echo "input: $n records of 80 bytes, native $(stat -c %s "$native") bytes, Btrieve $(stat -c %s "$btrieve") bytes"

best_b=""
best_n=""
# min <current best> <new>: the smaller (the new one when there is none).
min() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b + 0 < a + 0) print b; else print a }'; }
for round in 1 2 3; do
  rm -f "$work/out.btrieve"
  measure "dravo Btrieve input ($round)" "$dravo" -s -Z f -z 80 -0.8asc -F ,btrv/USR1 -o "$work/out.btrieve" "$btrieve"
  best_b=$(min "$best_b" "$secs")
  rm -f "$work/out.native"
  measure "dravo native input ($round)" "$dravo" -s -Z f -z 80 -0.8asc -o "$work/out.native" "$native"
  best_n=$(min "$best_n" "$secs")
done
if cmp -s "$work/out.btrieve" "$work/out.native"; then same=identical; else same=DIFFERENT; fi
r=$(ratio "$best_b" "$best_n")
printf '%-34s best %s s / %s s: ratio %s (outputs %s, limit %s)\n' "Btrieve / native sort" "$best_b" "$best_n" "$r" "$same" "$limit"
[ "$same" = identical ] || exit 1
awk -v r="$r" -v l="$limit" 'BEGIN { exit (r + 0 <= l + 0) ? 0 : 1 }'
