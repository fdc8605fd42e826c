#!/usr/bin/env bash
# Merge, copy and summation benchmark, each beside its reference in the same
# run:
#   - merge of 8 pre-sorted inputs (about 1 GB in all): dravo -m against
#     LC_ALL=C sort -m;
#   - copy of 1 GB: dravo -c against cp;
#   - summation of 10M records with 1M distinct keys: dravo -s -g against the
#     plain dravo sort of the same file.
#
#   bash bench/merge_copy_bench.sh [records] [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000000}
build=${2:-$here/build}
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
status=0

# Merge: 8 sorted inputs of n/8 records each.
"$gen" "$n" "$work/all.dat"
split -n l/8 -d "$work/all.dat" "$work/part."
inputs=()
for p in "$work"/part.0*; do
  LC_ALL=C sort -S 512M -o "$p.sorted" "$p"
  rm -f "$p"
  inputs+=("$p.sorted")
done
measure "dravo -m, 8 inputs, fixed" "$dravo" -m -Z f -z 100 -0.10asc -o "$work/merge.dravo" "${inputs[@]}"
d=$secs
measure "sort -m, 8 inputs" env LC_ALL=C sort -m -o "$work/merge.sort" "${inputs[@]}"
s=$secs
cmp -s "$work/merge.dravo" "$work/merge.sort" && same=identical || { same=DIFFERENT; status=1; }
echo "merge ratio $(ratio "$d" "$s") (outputs $same)"
rm -f "$work"/merge.* "${inputs[@]}"

# Copy: the whole file as fixed records and as text lines.
measure "dravo -c, fixed" "$dravo" -c -Z f -z 100 -o "$work/copy.dravo" "$work/all.dat"
d=$secs
measure "cp" cp "$work/all.dat" "$work/copy.cp"
s=$secs
cmp -s "$work/copy.dravo" "$work/copy.cp" && same=identical || { same=DIFFERENT; status=1; }
echo "copy ratio $(ratio "$d" "$s") (outputs $same)"
rm -f "$work"/copy.*
measure "dravo -c, text lines" "$dravo" -c -T fix -L lf -z 100 -o "$work/copy.text" "$work/all.dat"
cmp -s "$work/copy.text" "$work/all.dat" && echo "text copy identical" || { echo "text copy DIFFERENT"; status=1; }
rm -f "$work"/copy.* "$work/all.dat"

# Summation: n records, n/10 distinct keys.
"$gen" "$n" "$work/sum.dat" sum
measure "dravo sort, plain" "$dravo" -s -Z f -z 100 -0.10asc -o "$work/sorted.dat" "$work/sum.dat"
d=$secs
measure "dravo sort with summation" "$dravo" -s -Z f -z 100 -0.10asc -g 10.10zdu -o "$work/summed.dat" "$work/sum.dat"
s=$secs
expected=$((n / 10 + (n % 10 != 0)))
got=$(($(stat -c %s "$work/summed.dat") / 100))
[ "$got" -eq "$expected" ] && echo "summation wrote $got records" || { echo "summation wrote $got records, expected $expected"; status=1; }
echo "summation / plain sort $(ratio "$s" "$d")"
exit $status
