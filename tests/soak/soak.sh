#!/usr/bin/env bash
# Soak test (not run by CI): dravo sorts a large file of text lines with a
# small memory size, and the output is compared byte for byte with GNU
# sort's. Reports the time of both, dravo's peak memory (resident set) and
# the peak space its work files took, and fails when the outputs differ,
# when dravo fails, or when a work file is left behind.
#
#   bash tests/soak/soak.sh                  20 GB of lines, 256 MB of memory
#   bash tests/soak/soak.sh 1 256            1 GB, 256 MB
#   SOAK_DIR=/big/disk bash tests/soak/soak.sh 20 256
#
# Arguments: gigabytes of input (decimal, may be a fraction: 0.5), memory
# size in megabytes for dravo (-y). Environment:
#   SOAK_DIR    where the input, the output and the work files go (default
#               $TMPDIR/dravonix-soak or /tmp/dravonix-soak). It needs about
#               7.5 times the input size while dravo runs: the input, the
#               output, and work files of about 5.4 times the input, since
#               a whole-line key makes every internal record as long as
#               the longest line (204 bytes for lines of up to 200 bytes,
#               38 bytes long on average). GNU sort runs afterwards, into
#               a pipe (its output is never stored).
#   BUILD_DIR   the build to test (default ./build-soak, a Release build
#               made here when its dravo is missing).
#   SOAK_KEEP   1 keeps the input for another run (same size, same bytes).
#   SOAK_SEED   seed of the generated lines (default 1).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
gigabytes=${1:-20}
memory_mb=${2:-256}
build=${BUILD_DIR:-$here/build-soak}
soak=${SOAK_DIR:-${TMPDIR:-/tmp}/dravonix-soak}
seed=${SOAK_SEED:-1}
max_line=200
bytes=$(awk -v g="$gigabytes" 'BEGIN { printf "%.0f", g * 1000000000 }')

if [ ! -x "$build/bin/dravo" ]; then
  echo "== building $build (Release)"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDVX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target dravo dvxsort dvxntfs >/dev/null
fi
# Everything below goes into, and is removed from, that folder alone.
case $soak in
  /?*) ;;
  *) echo "the soak folder must be a full path: '$soak' (SOAK_DIR, TMPDIR)" >&2; exit 2 ;;
esac
mkdir -p "$soak/work" "$soak/sort-work"
rm -f "${soak:?}/work/"* "${soak:?}/out.txt"

need=$(( bytes * 15 / 2 / 1024 ))
free=$(df -Pk "$soak" | awk 'NR == 2 { print $4 }')
if [ "$free" -lt "$need" ]; then
  echo "not enough room in $soak: $((free / 1024 / 1024)) GB free, about $((need / 1024 / 1024)) GB needed" >&2
  exit 2
fi

# Input: generated once per size and seed.
gen="$soak/gen_lines"
c++ -O2 -std=c++17 -o "$gen" "$here/tests/soak/gen_lines.cpp"
input="$soak/in-$bytes-$seed.txt"
if [ ! -f "$input" ]; then
  echo "== generating $gigabytes GB of lines"
  "$gen" "$bytes" "$seed" "$max_line" >"$input.part"
  mv "$input.part" "$input"
fi
size=$(stat -c %s "$input")
lines=$(wc -l <"$input")
echo "input: $size bytes, $lines lines"

# Watches the work folder while dravo runs: the largest total size seen.
watch_work() {
  local peak=0 now
  while [ -e "$soak/.running" ]; do
    now=$(du -sb "$soak/work" 2>/dev/null | awk '{ print $1 }')
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 1
  done
  echo "$peak" >"$soak/.work-peak"
}

echo "== dravo -y ${memory_mb}M"
touch "$soak/.running"
watch_work &
watcher=$!
start=$(date +%s.%N)
set +e
if [ -x /usr/bin/time ]; then
  DRAVO_TMPDIR="$soak/work" DRAVONIX_HKLM="$build/etc/dravonix/registry.ini" \
    /usr/bin/time -f '%M' -o "$soak/.rss" \
    "$build/bin/dravo" -s -T fix -L lf -z $((max_line + 1)) -y $((memory_mb * 1024)) -l 5 \
    -o "$soak/out.txt" "$input" 2>"$soak/dravo.log"
  status=$?
  peak_rss_kb=$(tail -1 "$soak/.rss")
else
  DRAVO_TMPDIR="$soak/work" DRAVONIX_HKLM="$build/etc/dravonix/registry.ini" \
    "$build/bin/dravo" -s -T fix -L lf -z $((max_line + 1)) -y $((memory_mb * 1024)) -l 5 \
    -o "$soak/out.txt" "$input" 2>"$soak/dravo.log" &
  pid=$!
  peak_rss_kb=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$now" ] && [ "$now" -gt "$peak_rss_kb" ] && peak_rss_kb=$now
    sleep 0.5
  done
  wait "$pid"
  status=$?
fi
set -e
end=$(date +%s.%N)
rm -f "${soak:?}/.running"
wait "$watcher"
work_peak=$(cat "$soak/.work-peak")
dravo_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
left=$(ls -A "$soak/work" | wc -l)

echo "== GNU sort -S ${memory_mb}M, compared through a pipe"
start=$(date +%s.%N)
set +e
LC_ALL=C sort -S "${memory_mb}M" -T "$soak/sort-work" "$input" | cmp - "$soak/out.txt"
same=$?
set -e
end=$(date +%s.%N)
sort_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')

echo
echo "input               $size bytes, $lines lines"
echo "memory size (-y)    $memory_mb MB"
echo "dravo               exit $status, $dravo_seconds s"
echo "dravo peak memory   $((peak_rss_kb / 1024)) MB resident"
echo "dravo work files    peak $((work_peak / 1024 / 1024)) MB, $left left after the run"
echo "GNU sort + compare  $sort_seconds s"
grep -E "Number of (created strings|used temporary files)|ELAPSED TIME is" "$soak/dravo.log" | sed 's/^/dravo says: /' || true

rm -f "${soak:?}/out.txt"
[ "${SOAK_KEEP:-0}" = 1 ] || rm -f "${input:?}"
if [ "$status" -ne 0 ]; then
  echo "FAILED: dravo ended with $status (see $soak/dravo.log)"
  exit 1
fi
if [ "$same" -ne 0 ]; then
  echo "FAILED: dravo's output differs from GNU sort's"
  exit 1
fi
if [ "$left" -ne 0 ]; then
  echo "FAILED: $left work files left in $soak/work"
  exit 1
fi
echo "PASSED"
