#!/usr/bin/env bash
# The windowed front end against the sort command: one storage file sorted
# by dravowin in batch mode (offscreen, its message pump running through
# the whole sort) and by dravo -P, on the same data, in one run.
#
#   bash bench/gui_bench.sh [records] [build folder]
#
# Generates <records> (default 10,000,000) records of 100 bytes with unique
# 10-byte keys, each ending with a line feed (about 1 GB), sorts them as
# fixed 100-byte records by the 10-byte key with each program, checks that
# the outputs are identical and prints wall time and peak memory of three
# alternating rounds and the ratio of the best times, dravowin / dravo.
# dravowin's time includes its start and end (a fraction of a second).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000000}
build=${2:-$here/build}
label_width=34
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
if [ ! -x "$build/bin/dravowin" ]; then
  cmake --build "$build" --target dravowin -j"$(nproc)" >/dev/null
fi
mkdir -p "$work/tmp" "$work/home"
export DRAVO_TMPDIR=$work/tmp

in=$work/input.dat
"$gen" "$n" "$in"
size=$(stat -c %s "$in")
echo "input: $n records, $size bytes"

# storage <file> <output>: a Sort of the input into <output>.
storage() {
  printf '%s\r\n' "[Dravomat]" "SaveAtEnd=No" "Proc=Sort" "MemorySize=" "FieldPosition=Byte" \
    "FieldSeparator=" "RecordSeparator=CRLF" "EqualKey=None" "Order=Ascend" "LowerAsUpper=No" \
    "DictionaryOrder=No" "IgnoreFirstBlank=No" "IgnoreCtrlCode=No" "CompareAsArith=No" "AvailWideChar=No" \
    "Cdmode=ASCII" "[Sort]" "InputFiles=$in" "OutputFile=$2" "Keys=0.10asc" "InputFileFormat=Binary" \
    "OutputFileFormat=Binary" "RecordLength=100" "QuellanIdx=" "Select=" "SelectCond=" "Reconstruct=" "Sum=" \
    > "$1"
}
storage "$work/cmd.ini" "$work/cmd.out"
storage "$work/gui.ini" "$work/gui.out"

# dravowin with a private home, data folder and user store, offscreen.
gui=(env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/home"
  DRAVONIX_HKCU="$work/home/user.ini" QT_QPA_PLATFORM=offscreen LC_ALL=C "$build/bin/dravowin")

# The machine is shared: each program runs three times, alternating, and
# the best time of each counts.
best_cmd=0
best_gui=0
for round in 1 2 3; do
  rm -f "$work/cmd.out" "$work/gui.out"
  measure "dravo -P (sort, fixed) #$round" "$dravo" -P "$work/cmd.ini"
  if [ "$best_cmd" = 0 ] || awk -v a="$secs" -v b="$best_cmd" 'BEGIN { exit !(a < b) }'; then best_cmd=$secs; fi
  measure "dravowin batch (sort, fixed) #$round" "${gui[@]}" "$work/gui.ini"
  if [ "$best_gui" = 0 ] || awk -v a="$secs" -v b="$best_gui" 'BEGIN { exit !(a < b) }'; then best_gui=$secs; fi
  cmp "$work/cmd.out" "$work/gui.out"
done
echo "outputs identical"
echo "best: dravo $best_cmd s, dravowin $best_gui s"
echo "ratio dravowin / dravo: $(ratio "$best_gui" "$best_cmd")"
