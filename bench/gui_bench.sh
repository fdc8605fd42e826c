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
# the outputs are identical and prints, for every run, wall time, processor
# time (user + system) and peak memory; then the best and the median wall
# time of each program and the ratios dravowin / dravo of both.
# dravowin's time includes its start and end (about a tenth of a second).
#
# The machine may be shared: the same sort's processor time then differs
# by a third from run to run, for both programs alike, as other work
# competes for the processors' caches and memory. So the programs take
# turns over BENCH_ROUNDS rounds (default 6), each starting every other
# round (the second run of a round starts after the first one's output has
# been written out), and the best times are compared; the load average
# before and after is printed with them.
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
# Qt wants the runtime folder (the home here) private.
chmod 700 "$work/home"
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

# run <label> <output> <command...>: one timed run, its output removed, the
# page cache written out and the input read once first (a busy machine may
# have dropped some of its pages from the cache since the last run, and a
# program that has to fetch them from disk would pay for it alone). Prints
# wall time, processor time and peak memory and adds the wall seconds to
# the list of the program that the label names first.
cmd_times=()
gui_times=()
run() {
  local label=$1 output=$2; shift 2
  rm -f "$output"
  sync
  cat "$in" >/dev/null
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null
  read -r secs user sys kb < "$work/time.txt"
  printf "%-${label_width}s %8.2f s  cpu %6.2f s %9d KB\n" "$label" "$secs" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$kb"
  case $label in
    dravowin*) gui_times+=("$secs") ;;
    *) cmd_times+=("$secs") ;;
  esac
}
run_cmd() { run "dravo -P (sort, fixed) #$1" "$work/cmd.out" "$dravo" -P "$work/cmd.ini"; }
run_gui() { run "dravowin batch (sort, fixed) #$1" "$work/gui.out" "${gui[@]}" "$work/gui.ini"; }

# best / median <seconds...>
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

rounds=${BENCH_ROUNDS:-6}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then
    run_cmd "$round"
    run_gui "$round"
  else
    run_gui "$round"
    run_cmd "$round"
  fi
  cmp "$work/cmd.out" "$work/gui.out"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "outputs identical"
best_cmd=$(best "${cmd_times[@]}")
best_gui=$(best "${gui_times[@]}")
median_cmd=$(median "${cmd_times[@]}")
median_gui=$(median "${gui_times[@]}")
echo "best: dravo $best_cmd s, dravowin $best_gui s; median: dravo $median_cmd s, dravowin $median_gui s"
echo "ratio dravowin / dravo: $(ratio "$best_gui" "$best_cmd") (best), $(ratio "$median_gui" "$median_cmd") (median)"
