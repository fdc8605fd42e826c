#!/usr/bin/env bash
# COBOL indexed files against native files, each beside its reference in
# the same run, on the same records (1,000,000 records of 100 bytes by
# default):
#   - read: sorting an indexed file through the plug-in dvxcblidx and the
#     run-time stand-in into a native file, against the same sort of the
#     same records, in the same order, held in a native file;
#   - write: sorting a native file into an indexed file (primary key on
#     bytes 0-9), against the same sort into a native file.
# The outputs of each pair are compared; the ratios are printed.
#
#   bash bench/cobol_bench.sh [records] [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
build=${2:-$here/build}
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
status=0
if [ ! -e "$build/lib/klxfrm.so" ] || [ ! -e "$build/lib/dvxcblidx.so" ]; then
  cmake --build "$build" -j"$(nproc)" --target klxfrm dvxcblidx >/dev/null
fi

"$gen" "$n" "$work/all.dat"

# The indexed file (records stored in primary-key order) and a native file
# with the same records in the order the indexed file gives them.
"$dravo" -c -Z f -z 100 -F cobidx,dos -X 0.10asce -o "$work/in.idx" "$work/all.dat" >/dev/null
"$dravo" -c -Z f -z 100 -F dos,cobidx -o "$work/in.dat" "$work/in.idx" >/dev/null
rm -f "$work/all.dat"

# Read: sort by the payload (bytes 20-29, which repeats) and then the key
# (bytes 0-9), so both outputs have one order, out of each.
measure "sort of an indexed input" "$dravo" -s -Z f -z 100 -20.10asc,0.10asc -F dos,cobidx -o "$work/out.idxin" "$work/in.idx"
d=$secs
measure "the same sort of a native input" "$dravo" -s -Z f -z 100 -20.10asc,0.10asc -o "$work/out.native" "$work/in.dat"
s=$secs
cmp -s "$work/out.idxin" "$work/out.native" && same=identical || { same=DIFFERENT; status=1; }
echo "indexed input / native input ratio $(ratio "$d" "$s") (outputs $same)"
rm -f "$work"/out.*

# Write: sort by the payload into an indexed file and into a native file.
measure "sort into an indexed output" "$dravo" -s -Z f -z 100 -20.10asc,0.10asc -F cobidx,dos -X 0.10asce \
  -o "$work/out.idx" "$work/in.dat"
d=$secs
measure "the same sort into a native output" "$dravo" -s -Z f -z 100 -20.10asc,0.10asc -o "$work/out.native" "$work/in.dat"
s=$secs
"$dravo" -c -Z f -z 100 -F dos,cobidx -o "$work/back.dat" "$work/out.idx" >/dev/null
cmp -s "$work/back.dat" "$work/in.dat" && same="in key order" || { same="NOT IN KEY ORDER"; status=1; }
echo "indexed output / native output ratio $(ratio "$d" "$s") (indexed file read back $same)"
exit $status
