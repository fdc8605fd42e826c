#!/usr/bin/env bash
# Sort benchmark: dravo against GNU sort, DuckDB and cp of the same file, on
# the same data, in one run.
#
#   bash bench/sort_bench.sh [--big] [--only-defaults] [--only-scaling] [--scaling]
#                            [--replacing] [--only-replacing]
#                            [--base build] [--repeat k] [records] [build folder]
#
# Generates <records> (default 10,000,000) records of 100 bytes with unique
# 10-byte keys (about 1 GB), each ending with a line feed, so the one file is
# both fixed 100-byte records and text lines. Then sorts it by the key.
#
# The rows are measured in groups, each group on one input. Every round runs
# each command of the group once, in turn, and the rounds repeat k times
# (--repeat k, else BENCH_REPEAT, else 3), so a slow spell of this shared
# machine falls on all commands alike rather than on one. Each row shows the
# median wall time, the median processor time (user + system) and the
# largest peak memory (maximum resident size, of the whole process) of its
# runs. Before every run the input is read once, so every command starts
# with the input in the page cache. The first command of a group (GNU sort,
# or the asc key for the numeric keys) is the reference: the output of every
# other run of a sort is compared with its output byte for byte (cmp).
#
# Group 1, the memory sizes a user gets when naming none, all on the same
# file (no -y for dravo, so the engine sizes its memory from the input; no
# -S for GNU sort):
#   - GNU sort, defaults (LC_ALL=C, a thread per core),
#   - dravo, text lines, maximum line length 200 (-z 200),
#   - dravo, text lines, maximum line length 1000 (-z 1000),
#   - dravo, fixed 100-byte records,
#   - DuckDB with its defaults (a thread per core, 80% of memory) and DuckDB
#     with memory_limit 512MB, sorting the same bytes as lines (see
#     bench/duckdb_sort.cjs); these rows are there when node and npm are:
#     @duckdb/node-api (BENCH_DUCKDB_VERSION, else the newest) is installed
#     from npm into the work folder, never into the source tree; otherwise
#     they are skipped with a note,
#   - cp of the input (the floor: reading and writing the file once).
# Each dravo row prints its wall-time ratio to DuckDB's defaults, to GNU
# sort's and to cp's.
#
# Groups with a memory size given to both dravo and GNU sort:
#   - fixed records, in memory: dravo -y three times the input, sort -S 4G,
#   - fixed records with 64 MB (work files and merge),
#   - text lines with 64 MB.
#
# Then numeric keys against an asc key of the same width, dravo against
# dravo on the same file (in memory): a packed decimal copy of the key at
# bytes 10..15 sorted by -10.6pdl and by -10.6asc, a zoned decimal copy at
# bytes 10..20 by -10.11zdl and by -10.11asc. The numbers are positive and
# of one width, so both keys give the same order and the outputs must be
# identical; the ratio is pdl / asc and zdl / asc. --only-defaults skips
# these and the groups with a memory size given.
#
# With --big (takes many minutes and about 20 GB of disk): 4 GB of text
# lines (40,000,000 lines) sorted with 64 MB by dravo (-y 65536) and by GNU
# sort (-S 64M); the outputs must be identical and dravo's peak memory must
# stay within the memory size plus a small constant (kBigSlackKb).
# BENCH_BIG_LINES sets another number of lines for that case.
#
# With --base <build folder> (a build of the code before a change), every
# dravo row is also run with that build's dravo, in the same rounds, right
# after it: the row "before: <label>" and, on the new row, the column
# /before, the median of the rounds' wall-time ratios new / before.
#
# With --scaling (or --only-scaling for nothing else): the scaling groups,
# each the dravo under taskset to 1, 2, 4 and all processors of the set the
# benchmark may use (BENCH_CPUS, a taskset list, else every processor of the
# script's own affinity mask), first on a quiet machine and then with a busy
# loop on every processor of that set, started and ended by the script (the
# 1-processor row runs beside the same loops):
#   text200   the 1 GB text lines, -z 200, the engine's own sizing, with GNU
#             sort (defaults) and DuckDB (defaults, and threads=1) on all
#             processors of the set in the same rounds, quiet;
#   text1000  the same lines with -z 1000;
#   fixed     the fixed 100-byte records, the engine's own sizing;
#   inmemory  the fixed records in memory (-y three times the input).
# BENCH_SCALING (a comma list of those names, else all) picks the groups.
# Each row prints its processor time and /1p: the median over the rounds of
# its wall time divided by the wall time of the 1-processor row of the same
# build, input and load in the same round; the dravo rows of text200 also
# print their median wall time over GNU sort's and DuckDB's. With --base
# the rows of both builds are measured, alternating.
#
# With --replacing (or --only-replacing for nothing else): the replacing
# group, the 1 GB text lines (-z 200, the engine's own sizing) sorted into
# an output that exists before every run (a file of one line, put there
# before the timing starts), so the result replaces a file and is synced
# before it takes the name, beside GNU sort and cp writing over such a
# file. With --base the rows of the build before come right after, and
# /before is the cost of the change.
#
# The final measurement of a change, every group with 7 alternating rounds
# against the build before it (about 50 minutes on 15 processors, and
# 6 GB of disk in BENCH_DIR):
#   BENCH_DIR=/some/folder bash bench/sort_bench.sh --repeat 7 --scaling \
#     --base <build before> 10000000 <build after>
#
# The work folder is BENCH_DIR, else a fresh folder under TMPDIR removed at
# the end. The script exits with 1 when any output differs from its
# reference or any command of dravo or GNU sort fails; a DuckDB row that
# fails (out of memory under its limit) is shown with its error and skipped
# in the later rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
big=0
only_defaults=0
only_scaling=0
scaling=0
replacing=0
only_replacing=0
base=""
repeat=${BENCH_REPEAT:-3}
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --big) big=1 ;;
    --only-defaults) only_defaults=1 ;;
    --scaling) scaling=1 ;;
    --only-scaling) scaling=1; only_scaling=1 ;;
    --replacing) replacing=1 ;;
    # (only_scaling also skips the groups of the defaults and the keys.)
    --only-replacing) replacing=1; only_replacing=1; only_scaling=1 ;;
    --base) shift; base=${1:-} ;;
    --base=*) base=${1#--base=} ;;
    --repeat) shift; repeat=${1:-} ;;
    --repeat=*) repeat=${1#--repeat=} ;;
    *) positional+=("$1") ;;
  esac
  shift
done
if ! [[ $repeat =~ ^[1-9][0-9]*$ ]]; then
  echo "sort_bench.sh: --repeat needs a whole number of at least 1" >&2
  exit 2
fi
n=${positional[0]:-10000000}
build=${positional[1]:-$here/build}
label_width=50
if [ -n "$base" ] && [ ! -x "$base/bin/dravo" ]; then
  echo "sort_bench.sh: --base needs a build folder with bin/dravo: $base" >&2
  exit 2
fi
# shellcheck source=bench/bench_common.sh
. "$here/bench/bench_common.sh"
# dravo's work files go to the same folder as GNU sort's and DuckDB's.
mkdir -p "$work/tmp"
export DRAVO_TMPDIR=$work/tmp

load() { awk '{ print $1, $2, $3 }' /proc/loadavg; }
echo "machine: $(nproc) processors, load average at start $(load)"
[ -n "$base" ] && echo "before: $base/bin/dravo (its own registry store); after: $dravo"
# The dravo of the build before, with its own registry store.
before_dravo=()
[ -n "$base" ] && before_dravo=(env DRAVONIX_HKLM="$base/etc/dravonix/registry.ini" "$base/bin/dravo")

# DuckDB through node: duck holds the command that runs
# bench/duckdb_sort.cjs (empty when node, npm or the package is missing)
# and duck_note says which DuckDB it is or why its rows are left out.
duck=()
duck_note=""
if command -v node > /dev/null && command -v npm > /dev/null; then
  duck_dir=$work/duckdb
  why=""
  if [ ! -d "$duck_dir/node_modules/@duckdb/node-api" ]; then
    mkdir -p "$duck_dir"
    if ! npm install --prefix "$duck_dir" --no-audit --no-fund --loglevel=error \
      "@duckdb/node-api@${BENCH_DUCKDB_VERSION:-latest}" > "$work/npm.log" 2>&1; then
      why="npm install failed: $(grep -m 1 . "$work/npm.log" || true)"
    fi
  fi
  duck_cmd=(env NODE_PATH="$duck_dir/node_modules" node "$here/bench/duckdb_sort.cjs")
  if [ -z "$why" ] && duck_version=$("${duck_cmd[@]}" --version 2> "$work/duck_version.err"); then
    duck=("${duck_cmd[@]}")
    duck_note="DuckDB $duck_version through node $(node --version) (@duckdb/node-api in $duck_dir)"
  else
    [ -n "$why" ] || why="it does not run: $(grep -m 1 . "$work/duck_version.err" || true)"
    duck_note="DuckDB rows skipped: $why"
  fi
else
  duck_note="DuckDB rows skipped: node and npm are needed to install @duckdb/node-api"
fi
echo "$duck_note"

in=$work/input.dat
"$gen" "$n" "$in"
size=$(stat -c %s "$in")
gb=$(awk -v b="$size" 'BEGIN { printf "%.2g GB", b / 1e9 }')
echo "input: $n records, $size bytes; medians of $repeat alternating round(s), each command after the input was read once"

# A group: the commands' labels, their command lines (quoted, with @OUT@
# where the output file goes), what their output is (ref: the reference,
# check: compared with the reference, none: not a sort, e.g. cp), whether
# the row prints ratios (1) or not (0), and the row (index) whose wall time
# of the same round divides this row's for its per-round ratio column, or
# "" for none; g_load holds the load the row runs beside ("busy" or
# "quiet"); g_pair marks a row whose next row is its build-before twin;
# g_replace marks a row whose output exists before each run.
g_labels=()
g_cmds=()
g_kind=()
g_ratio=()
g_per=()
g_load=()
g_pair=()
g_replace=()
group_new() { g_labels=(); g_cmds=(); g_kind=(); g_ratio=(); g_per=(); g_load=(); g_pair=(); g_replace=(); }
# group_add <label> <ref|check|peer|none> <0|1> <command...>
#   ref: the output every other is compared with; check: compared, and a
#   failure or difference fails the benchmark; peer: another program's row,
#   compared, but its own failure (DuckDB out of memory under a limit) is
#   shown and skipped, not the benchmark's; none: not compared (cp).
group_add() {
  g_labels+=("$1")
  g_kind+=("$2")
  g_ratio+=("$3")
  g_per+=("")
  g_load+=(quiet)
  g_pair+=("")
  g_replace+=("")
  shift 3
  g_cmds+=("$(printf '%q ' "$@")")
}
# dravo_add <label> <ref|check> <0|1> <dravo options...>: a dravo row and,
# with --base, the row of the build before right after it (its per-round
# ratio column: new / before).
dravo_add() {
  local label=$1 kind=$2 ratios=$3
  shift 3
  group_add "$label" "$kind" "$ratios" "$dravo" "$@"
  if [ -n "$base" ]; then
    local at=${#g_labels[@]}
    group_add "before: $label" check 0 "${before_dravo[@]}" "$@"
    g_per[at - 1]=$at
    g_pair[at - 1]=1
  fi
}

# run_once <command line> <output> [replace]: runs the command under GNU
# time with the output file in place of @OUT@, its output sent to the
# command's log; with "replace" the output exists (one line) before the
# run; sets w (wall seconds), c (user + system seconds) and kb (peak
# resident KB). Fails when the command fails.
run_once() {
  local cmd=${1//@OUT@/$(printf '%q' "$2")}
  rm -f "$2" "$work/time.txt"
  [ "${3:-}" = replace ] && printf 'the output of an earlier run\n' > "$2"
  sync
  if ! eval "/usr/bin/time -f '%e %U %S %M' -o $(printf '%q' "$work/time.txt") $cmd" > "$work/cmd.log" 2>&1; then
    return 1
  fi
  local user sys
  read -r w user sys kb < <(tail -n 1 "$work/time.txt")
  c=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

# failure_line <log>: what a failed command said: its first line naming an
# error (DuckDB ends its message with a line of advice), else its last.
failure_line() {
  grep -m 1 -i 'error' "$1" || tail -n 1 "$1"
}

# median <numbers...>: the middle value, or the mean of the middle two.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.2f", v[(NR + 1) / 2]; else printf "%.2f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# group_run <input>: the group's commands in turn, $repeat rounds, the
# input read once before each run; in every second round the two rows of a
# build and its build before run the other way round, so neither always
# runs after the same command (a run after GNU sort, which frees 1.9 GB,
# found its memory dear on this virtual machine: 2.2 to 2.6 s against
# 0.8 to 1.0 s for the same in-memory sort right after it). Sets per row r_wall, r_cpu (medians),
# r_kb (largest peak) and r_out (identical, DIFFERENT, reference, FAILED or
# empty); returns 1 when a run failed or an output differs.
group_run() {
  local input=$1 rounds=$repeat i r bad=0
  local ref=$work/out.ref out=$work/out.run
  local -A walls cpus pers round_wall
  r_wall=(); r_cpu=(); r_kb=(); r_out=(); r_per=()
  for i in "${!g_labels[@]}"; do
    r_kb[i]=0
    r_out[i]=""
    case ${g_kind[i]} in ref) r_out[i]=reference ;; check | peer) r_out[i]=identical ;; esac
    printf '  [%d] %s: %s\n' "$((i + 1))" "${g_labels[i]}" "${g_cmds[i]//@OUT@/OUT}"
  done
  local order k
  for ((r = 1; r <= rounds; r++)); do
    order=()
    for ((k = 0; k < ${#g_labels[@]}; k++)); do
      if [ $((r % 2)) = 0 ] && [ -n "${g_pair[k]}" ]; then
        order+=("$((k + 1))" "$k")
        k=$((k + 1))
      else
        order+=("$k")
      fi
    done
    for i in "${order[@]}"; do
      [ "${r_out[i]}" = FAILED ] && continue
      cat "$input" > /dev/null
      busy_for "${g_load[i]}"
      if ! run_once "${g_cmds[i]}" "$out" "${g_replace[i]}"; then
        r_out[i]=FAILED
        [ "${g_kind[i]}" = peer ] || bad=1
        printf '  round %d [%d] FAILED: %s\n' "$r" "$((i + 1))" "$(failure_line "$work/cmd.log")"
        [ "${g_kind[i]}" = ref ] && { rm -f "$out" "$ref"; return 1; }
        continue
      fi
      walls[$i]+="$w "
      cpus[$i]+="$c "
      round_wall[$i]=$w
      [ "$kb" -gt "${r_kb[i]}" ] && r_kb[i]=$kb
      if [ "${g_kind[i]}" = ref ] && [ "$r" = 1 ]; then
        mv "$out" "$ref"
      elif [ "${g_kind[i]}" != none ] && ! cmp -s "$out" "$ref"; then
        r_out[i]=DIFFERENT
        bad=1
      fi
      rm -f "$out"
      printf '  round %d [%d] %8.2f s wall %8.2f s cpu %8d KB\n' "$r" "$((i + 1))" "$w" "$c" "$kb"
    done
    # The per-round ratios (both rows of the pair done in this round).
    for i in "${!g_labels[@]}"; do
      local j=${g_per[i]}
      [ -n "$j" ] && [ -n "${round_wall[$i]:-}" ] && [ -n "${round_wall[$j]:-}" ] &&
        pers[$i]+="$(ratio "${round_wall[$i]}" "${round_wall[$j]}") "
    done
    round_wall=()
  done
  busy_for quiet
  rm -f "$ref" "$out"
  for i in "${!g_labels[@]}"; do
    # shellcheck disable=SC2086
    if [ -n "${walls[$i]:-}" ]; then
      r_wall[i]=$(median ${walls[$i]})
      r_cpu[i]=$(median ${cpus[$i]})
    else
      r_wall[i]=""
      r_cpu[i]=""
    fi
    r_per[i]=""
    # shellcheck disable=SC2086
    [ -n "${pers[$i]:-}" ] && r_per[i]=$(median ${pers[$i]})
  done
  return $bad
}

# group_table <title> [--per name] <name:row>...: the group's table; rows
# marked for ratios show their median wall time divided by each named
# row's (- when that row is missing or failed); with --per, a column of the
# per-round ratios (group_run), named /<name>.
group_table() {
  local title=$1 i spec per=""
  shift
  if [ "${1:-}" = --per ]; then
    per=$2
    shift 2
  fi
  echo "$title"
  printf "  %-${label_width}s %9s %9s %11s" run wall processor "peak memory"
  for spec in "$@"; do printf ' %8s' "/${spec%%:*}"; done
  [ -n "$per" ] && printf ' %8s' "/$per"
  printf '  %s\n' output
  for i in "${!g_labels[@]}"; do
    if [ -z "${r_wall[i]}" ]; then
      printf "  %-${label_width}s %9s %9s %11s" "${g_labels[i]}" - - -
    else
      printf "  %-${label_width}s %7.2f s %7.2f s %8.1f MB" "${g_labels[i]}" "${r_wall[i]}" "${r_cpu[i]}" \
        "$(awk -v k="${r_kb[i]}" 'BEGIN { printf "%.1f", k / 1024 }')"
    fi
    for spec in "$@"; do
      local j=${spec#*:}
      if [ "${g_ratio[i]}" = 1 ] && [ -n "$j" ] && [ -n "${r_wall[i]}" ] && [ -n "${r_wall[j]:-}" ]; then
        printf ' %8s' "$(ratio "${r_wall[i]}" "${r_wall[j]}")"
      elif [ "${g_ratio[i]}" = 1 ]; then
        printf ' %8s' -
      else
        printf ' %8s' ""
      fi
    done
    [ -n "$per" ] && printf ' %8s' "${r_per[i]:-}"
    printf '  %s\n' "${r_out[i]}"
  done
}

# The processors the benchmark may use (BENCH_CPUS, else the script's own
# affinity mask), one number per word.
cpu_list=$(taskset -c -p $$ | sed 's/.*: //')
[ -n "${BENCH_CPUS:-}" ] && cpu_list=$BENCH_CPUS
bench_cpus=()
for part in ${cpu_list//,/ }; do
  if [[ $part == *-* ]]; then
    for ((p = ${part%-*}; p <= ${part#*-}; p++)); do bench_cpus+=("$p"); done
  else
    bench_cpus+=("$part")
  fi
done
# first_cpus <n>: a taskset list of the first n of them.
first_cpus() { local IFS=,; echo "${bench_cpus[*]:0:$1}"; }
all_cpus=$(first_cpus "${#bench_cpus[@]}")
all_count=${#bench_cpus[@]}

# busy_for <quiet|busy>: a busy loop (another program) on every processor
# of the set while "busy", none while "quiet".
busy_pids=()
busy_for() {
  if [ "$1" = busy ] && [ ${#busy_pids[@]} -eq 0 ]; then
    local p
    for p in "${bench_cpus[@]}"; do
      taskset -c "$p" sh -c 'while :; do :; done' &
      busy_pids+=($!)
    done
  elif [ "$1" = quiet ] && [ ${#busy_pids[@]} -gt 0 ]; then
    kill "${busy_pids[@]}" 2> /dev/null || true
    wait "${busy_pids[@]}" 2> /dev/null || true
    busy_pids=()
  fi
}
trap 'busy_for quiet' EXIT
[ -z "${BENCH_DIR:-}" ] && trap 'busy_for quiet; rm -rf "$work"' EXIT

# sort_group <title> <input> <sort memory options> <dravo label> <dravo
# options...>: dravo against GNU sort with the given memory options (one
# word, "" for none, e.g. "-S 64M") and cp on the same input.
sort_group() {
  local title=$1 input=$2 sort_memory=$3 label=$4
  shift 4
  local sort_args=()
  if [ -n "$sort_memory" ]; then read -r -a sort_args <<< "$sort_memory"; fi
  group_new
  group_add "GNU sort ${sort_memory:-defaults}" ref 0 env LC_ALL=C sort "${sort_args[@]}" -T "$work/tmp" -o @OUT@ "$input"
  dravo_add "$label" check 1 "$@" -o @OUT@ "$input"
  local cp_at=${#g_labels[@]}
  group_add "cp" none 0 cp "$input" @OUT@
  echo "$title"
  local ok=0
  group_run "$input" || ok=1
  group_table "$title" --per before sort:0 cp:"$cp_at"
  return $ok
}

status=0
three_kb=$((size / 1024 * 3))
big_kb=$((three_kb + 262144))

if [ "$only_scaling" = 0 ]; then
  # Group 1: every program with its own sizing, on the same file.
  title="$gb, each program's own sizing"
  group_new
  group_add "GNU sort defaults" ref 0 env LC_ALL=C sort -T "$work/tmp" -o @OUT@ "$in"
  dravo_add "dravo text -z 200, own sizing" check 1 -s -z 200 -T fix -L lf -0.10asc -o @OUT@ "$in"
  dravo_add "dravo text -z 1000, own sizing" check 1 -s -z 1000 -T fix -L lf -0.10asc -o @OUT@ "$in"
  dravo_add "dravo fixed 100-byte records, own sizing" check 1 -s -Z f -z 100 -0.10asc -o @OUT@ "$in"
  duck_default=""
  if [ ${#duck[@]} -gt 0 ]; then
    duck_default=${#g_labels[@]}
    group_add "DuckDB defaults (lines)" peer 0 "${duck[@]}" "$in" @OUT@ "$work/tmp/duckdb"
    group_add "DuckDB memory_limit 512MB (lines)" peer 0 "${duck[@]}" "$in" @OUT@ "$work/tmp/duckdb" 512MB
  fi
  cp_row=${#g_labels[@]}
  group_add "cp" none 0 cp "$in" @OUT@
  echo "$title"
  group_run "$in" || status=1
  rm -rf "$work/tmp/duckdb"
  group_table "$title" --per before DuckDB:"$duck_default" sort:0 cp:"$cp_row"
  [ ${#duck[@]} -gt 0 ] || echo "  ($duck_note)"

  if [ "$only_defaults" = 0 ]; then
    sort_group "$gb fixed records, in memory (-y 3x, -S 4G)" "$in" "-S 4G" \
      "dravo fixed, -y $three_kb" -s -Z f -z 100 -0.10asc -y "$three_kb" || status=1
    sort_group "$gb fixed records, 64 MB" "$in" "-S 65536K" \
      "dravo fixed, -y 65536" -s -Z f -z 100 -0.10asc -y 65536 || status=1
    sort_group "$gb text lines, 64 MB" "$in" "-S 65536K" \
      "dravo text, -y 65536" -s -T fix -L lf -z 100 -0.10asc -y 65536 || status=1
  fi

fi

# scaling_group <title> <label> <peers: 0|1> <dravo options...>: the dravo
# on the input under taskset to 1, 2, 4 and all processors, quiet and busy,
# for both builds with --base (see the top comment). With peers, GNU sort
# (defaults: a thread per processor of the set) and DuckDB (defaults, and
# threads=1) run in the same rounds, quiet, on all processors of the set,
# and every dravo row shows its wall time over theirs.
scaling_group() {
  local title=$1 label=$2 peers=$3
  shift 3
  local counts=() k load side
  for k in 1 2 4; do [ "$k" -le ${#bench_cpus[@]} ] && counts+=("$k"); done
  [ ${#bench_cpus[@]} -gt 4 ] && counts+=("${#bench_cpus[@]}")
  local sides=(after)
  [ -n "$base" ] && sides+=(before)
  group_new
  local sort_row="" duck_row="" duck1_row="" ratios=0 specs=()
  if [ "$peers" = 1 ]; then
    sort_row=${#g_labels[@]}
    group_add "GNU sort defaults, $all_count processors, quiet" ref 0 \
      taskset -c "$all_cpus" env LC_ALL=C sort -T "$work/tmp" -o @OUT@ "$in"
    specs+=(sort:"$sort_row")
    if [ ${#duck[@]} -gt 0 ]; then
      duck_row=${#g_labels[@]}
      group_add "DuckDB defaults, $all_count processors, quiet" peer 0 \
        taskset -c "$all_cpus" "${duck[@]}" "$in" @OUT@ "$work/tmp/duckdb"
      duck1_row=${#g_labels[@]}
      group_add "DuckDB threads=1, quiet" peer 0 \
        taskset -c "$all_cpus" "${duck[@]}" "$in" @OUT@ "$work/tmp/duckdb" "" 1
      specs+=(DuckDB:"$duck_row" DuckDB1:"$duck1_row")
    fi
    ratios=1
  fi
  for load in quiet busy; do
    for side in "${sides[@]}"; do
      local one=${#g_labels[@]}
      for k in "${counts[@]}"; do
        local kind=check name="$label, $k processor(s), $load"
        [ ${#g_labels[@]} -eq 0 ] && kind=ref
        [ "$side" = before ] && name="before: $name"
        local program=("$dravo")
        [ "$side" = before ] && program=("${before_dravo[@]}")
        group_add "$name" "$kind" "$ratios" taskset -c "$(first_cpus "$k")" "${program[@]}" "$@"
        g_load[${#g_labels[@]} - 1]=$load
        g_per[${#g_labels[@]} - 1]=$one
      done
    done
  done
  echo "$title"
  local ok=0
  group_run "$in" || ok=1
  rm -rf "$work/tmp/duckdb"
  group_table "$title" --per 1p "${specs[@]}"
  [ "$peers" = 1 ] && [ ${#duck[@]} -eq 0 ] && echo "  ($duck_note)"
  return $ok
}

# scaling_wanted <name>: the group is in BENCH_SCALING (or it is unset).
scaling_wanted() { [ -z "${BENCH_SCALING:-}" ] || [[ ",$BENCH_SCALING," == *",$1,"* ]]; }

if [ "$replacing" = 1 ]; then
  title="$gb text lines into an existing output"
  group_new
  group_add "GNU sort defaults, over a file" ref 0 env LC_ALL=C sort -T "$work/tmp" -o @OUT@ "$in"
  dravo_add "dravo text -z 200, replacing a file" check 1 -s -z 200 -T fix -L lf -0.10asc -o @OUT@ "$in"
  cp_row=${#g_labels[@]}
  group_add "cp, over a file" none 0 cp "$in" @OUT@
  for k in "${!g_labels[@]}"; do g_replace[k]=replace; done
  echo "$title"
  group_run "$in" || status=1
  group_table "$title" --per before sort:0 cp:"$cp_row"
fi

if [ "$scaling" = 1 ] && [ "$only_replacing" = 0 ]; then
  echo "scaling: processors ${all_cpus} (busy rows: a busy loop on each)"
  if scaling_wanted text200; then
    scaling_group "$gb text lines -z 200, scaling" "dravo text -z 200" 1 \
      -s -z 200 -T fix -L lf -0.10asc -o @OUT@ "$in" || status=1
  fi
  if scaling_wanted text1000; then
    scaling_group "$gb text lines -z 1000, scaling" "dravo text -z 1000" 0 \
      -s -z 1000 -T fix -L lf -0.10asc -o @OUT@ "$in" || status=1
  fi
  if scaling_wanted fixed; then
    scaling_group "$gb fixed records, scaling" "dravo fixed" 0 -s -Z f -z 100 -0.10asc -o @OUT@ "$in" || status=1
  fi
  if scaling_wanted inmemory; then
    scaling_group "$gb fixed records in memory (-y 3x), scaling" "dravo fixed in memory" 0 \
      -s -Z f -z 100 -0.10asc -y "$three_kb" -o @OUT@ "$in" || status=1
  fi
fi
rm -f "$in"

# key_group <name> <input> <numeric key> <asc key>: dravo with a numeric
# key against dravo with an asc key of the same width, in memory.
key_group() {
  local name=$1 input=$2 numeric=$3 asc=$4
  group_new
  dravo_add "dravo $name $asc" ref 0 -s -Z f -z 100 "$asc" -y "$big_kb" -o @OUT@ "$input"
  dravo_add "dravo $name $numeric" check 1 -s -Z f -z 100 "$numeric" -y "$big_kb" -o @OUT@ "$input"
  echo "$name keys"
  local ok=0
  group_run "$input" || ok=1
  group_table "$name keys" --per before asc:0
  return $ok
}

if [ "$only_defaults" = 0 ] && [ "$only_scaling" = 0 ]; then
  packed=$work/packed.dat
  "$gen" "$n" "$packed" packed
  key_group "packed" "$packed" -10.6pdl -10.6asc || status=1
  rm -f "$packed"
  zoned=$work/zoned.dat
  "$gen" "$n" "$zoned" zoned
  key_group "zoned" "$zoned" -10.11zdl -10.11asc || status=1
  rm -f "$zoned"
fi

if [ "$big" = 1 ]; then
  kBigSlackKb=16384
  lines=${BENCH_BIG_LINES:-40000000}
  bigin=$work/big.txt
  "$gen" "$lines" "$bigin"
  echo "big input: $lines lines, $(stat -c %s "$bigin") bytes"
  sort_group "text $(awk -v b="$(stat -c %s "$bigin")" 'BEGIN { printf "%.2g GB", b / 1e9 }'), 64 MB" "$bigin" "-S 64M" \
    "dravo text, -y 65536" -s -T fix -L lf -z 100 -0.10asc -y 65536 || status=1
  if [ "${r_kb[1]}" -le $((65536 + kBigSlackKb)) ]; then
    echo "big text, 64 MB: dravo peak memory ${r_kb[1]} KB is within 65536 + ${kBigSlackKb} KB"
  else
    echo "big text, 64 MB: dravo peak memory ${r_kb[1]} KB EXCEEDS 65536 + ${kBigSlackKb} KB"
    status=1
  fi
  rm -f "$bigin"
fi
echo "load average at end $(load)"
exit $status
