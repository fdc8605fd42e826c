#!/usr/bin/env bash
# The suite keeps to its own folders, whatever the environment it is run
# in: the first stage's tests run once more with TMPDIR naming a folder
# that does not exist, HOME unset and a read-only working folder (the
# source tree and the build tree are read-only; only the build tree's
# Testing/, where ctest keeps its logs, and tests/png/, where the widget
# tests leave their pictures, can be written).
#
# They run in mount and process namespaces of this check alone (whatever
# a test leaves running ends with it), chrooted into an overlay of the
# machine's root folder whose changes land in a memory file system, so
# that nothing they do reaches the machine: /tmp and /dev/shm
# are fresh memory file systems, and so are the root folders a path built
# from an empty base reaches first (/work, /srv, /mnt, /media), with the
# source and build trees bound back to their places where they lie below
# one. Every root folder holds a canary file, and so does / itself. The
# check fails when
#   - a test fails,
#   - a canary is gone (a folder was removed or emptied),
#   - the root folder has an entry more or less than before,
#   - anything was written to, or removed from, the machine's folders
#     (the overlay's changes) or those memory file systems outside /tmp
#     and /dev/shm,
#   - anything is left in /tmp or /dev/shm when the tests have ended
#     (their private folders go with them; the X servers' socket folders
#     and locks aside).
# Without the right to make such a namespace (not root, and no user
# namespace either) or an overlay in it, the tests run without it, with
# TMPDIR missing and HOME unset, and only the root folder's entries are
# compared; it says so.
#   bash .ci/hermetic_check.sh BUILD_DIR
# test.sh runs it after its first stage's tests (DVX_NO_HERMETIC_CHECK=1
# leaves it out). It builds nothing.
set -euo pipefail

canary_name=.dvx-hermetic-canary
canary_text="left by the hermetic check; gone means a test removed this folder or what it held"
missing_tmpdir=/dvx-hermetic-missing/tmp
# Root folders that get a memory file system of their own: the first
# places an empty base leads to, none of which the suite needs.
shadowed=(work srv mnt media)

fail() {
  echo "hermetic check: $*" >&2
  exit 1
}

# run_suite ROOT BUILD CWD LOG: the tests, from the read-only folder CWD,
# with TMPDIR missing and HOME unset; in ROOT (a chroot) unless it is /.
run_suite() {
  local root=$1 build=$2 cwd=$3 log=$4 chroot_to=()
  [ "$root" = / ] || chroot_to=(chroot "$root")
  ${chroot_to[@]+"${chroot_to[@]}"} env -u HOME TMPDIR="$missing_tmpdir" PWD="$cwd" /bin/sh -c \
    'cd "$1" && exec ctest --test-dir "$2" -j"$3" --timeout 300 --output-on-failure' \
    sh "$cwd" "$build" "$(nproc)" >"$log" 2>&1
}

# The entries of ROOT/tmp and ROOT/dev/shm, as /tmp/NAME and /dev/shm/NAME.
scratch_entries() {
  (cd "$1/tmp" && ls -A | sed 's|^|/tmp/|')
  (cd "$1/dev/shm" && ls -A | sed 's|^|/dev/shm/|')
}

# The summary of a ctest log and the first 60 failing tests.
show_failures() {
  grep -E 'tests passed' "$1" >&2 || tail -n 40 "$1" >&2
  grep -E '^\s+[0-9]+ - ' "$1" | head -n 60 >&2 || true
}

# inside STAGE BUILD SOURCE: the check proper, in the private namespace.
inside() {
  local stage=$1 build=$2 source_tree=$3
  local new=$stage/root up=$stage/layer/up d status=0 problems=0
  mount -t tmpfs tmpfs "$stage/layer" || exit 125
  mkdir -p "$up" "$stage/layer/work" "$new"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$up,workdir=$stage/layer/work" "$new" || exit 125
  [ ! -e "$new${missing_tmpdir%/*}" ] || fail "$missing_tmpdir is there: TMPDIR would not name a missing folder"
  mount -t proc proc "$new/proc" 2>/dev/null || mount --rbind /proc "$new/proc"
  mount --rbind /sys "$new/sys"
  mount --rbind /dev "$new/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$new/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$new/tmp"
  for d in "${shadowed[@]}"; do
    mkdir -p "$new/$d"
    mount -t tmpfs -o mode=755 tmpfs "$new/$d"
  done
  # The trees, read-only, where they were; ctest's logs and the pictures
  # writable (Testing/ keeps its times, by which ctest orders the tests).
  mkdir -p "$new$source_tree" "$new$build"
  mount --bind "$source_tree" "$new$source_tree"
  mount --bind "$build" "$new$build"
  mount -t tmpfs tmpfs "$new$build/Testing"
  cp -a "$build/Testing/." "$new$build/Testing/"
  mount -t tmpfs tmpfs "$new$build/tests/png"
  mount -o remount,bind,ro "$new$source_tree"
  mount -o remount,bind,ro "$new$build"

  # The canaries: in / and in each of its folders but the kernel's.
  printf '%s\n' "$canary_text" >"$new/$canary_name"
  local folders=()
  for d in "$new"/*/; do
    d=$(basename "$d")
    case $d in proc | sys | dev) continue ;; esac
    [ -L "$new/$d" ] && continue
    printf '%s\n' "$canary_text" >"$new/$d/$canary_name" && folders+=("$d")
  done
  ls -A "$new" >"$stage/root-before"
  scratch_entries "$new" >"$stage/scratch-before"
  (cd "$up" && find . ! -type d | sort) >"$stage/upper-before"
  for d in "${shadowed[@]}"; do (cd "$new/$d" && find . -xdev | sort); done >"$stage/shadowed-before"

  run_suite "$new" "$build" "$source_tree" "$stage/tests.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    show_failures "$stage/tests.txt"
    echo "hermetic check: the tests failed (exit $status)" >&2
    problems=1
  fi
  for d in "" "${folders[@]}"; do
    if [ "$(cat "$new/$d/$canary_name" 2>/dev/null)" != "$canary_text" ]; then
      echo "hermetic check: the canary of /$d is gone: a test removed that folder or what it held" >&2
      problems=1
    fi
  done
  ls -A "$new" >"$stage/root-after"
  if ! diff "$stage/root-before" "$stage/root-after" >"$stage/root-diff"; then
    echo "hermetic check: the root folder changed ('>' new, '<' gone):" >&2
    grep '^[<>]' "$stage/root-diff" >&2
    problems=1
  fi
  # Files made, changed or removed (whiteouts) in the machine's folders.
  (cd "$up" && find . ! -type d | sort) >"$stage/upper-after"
  if ! diff "$stage/upper-before" "$stage/upper-after" >"$stage/upper-diff"; then
    echo "hermetic check: written to or removed from the machine's folders (first 40):" >&2
    grep '^>' "$stage/upper-diff" | head -n 40 >&2
    problems=1
  fi
  for d in "${shadowed[@]}"; do (cd "$new/$d" && find . -xdev | sort); done >"$stage/shadowed-after"
  if ! diff "$stage/shadowed-before" "$stage/shadowed-after" >"$stage/shadowed-diff"; then
    echo "hermetic check: the folders$(printf ' /%s' "${shadowed[@]}") changed ('>' new, '<' gone; first 40):" >&2
    grep '^[<>]' "$stage/shadowed-diff" | head -n 40 >&2
    problems=1
  fi
  # What the tests left in the fresh /tmp and /dev/shm: their private
  # folders go when they end, so anything else was made outside them (the
  # X servers' socket folders and locks aside).
  # (What was there before, such as the way to a tree below /tmp, stays.)
  local left
  left=$(scratch_entries "$new" | grep -v -x -F -f "$stage/scratch-before" |
    grep -v -x -e /tmp/.X11-unix -e /tmp/.ICE-unix -e '/tmp/\.X[0-9]*-lock') || true
  if [ -n "$left" ]; then
    echo "hermetic check: left behind outside the tests' private folders (first 40):" >&2
    head -n 40 <<<"$left" >&2
    problems=1
  fi
  [ "$problems" -eq 0 ] || exit 1
  echo "hermetic check: the tests passed with TMPDIR missing, HOME unset and a read-only working folder;" \
    "every canary (/$(printf ', /%s' "${folders[@]}")) stayed, the root folder has no new entry, nothing was written outside" \
    "the tests' folders and nothing was left in /tmp or /dev/shm"
}

if [ "${1:-}" = --inside ]; then
  shift
  inside "$@"
  exit 0
fi

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
. "$here/tests/support/fresh_folder.sh"
# The tree the build was made from (the tests read its files).
source_tree=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[ -d "${source_tree:?no source tree in $build/CMakeCache.txt}" ] || fail "the build's source tree $source_tree is missing"
# The test lists brought up to date now: in the read-only tree ctest could
# not write them.
ctest --test-dir "$build" -N >/dev/null
stage=$(fresh_folder dvx-hermetic) || exit 1
mkdir -p "$stage/layer" "$stage/root"
# The stage's mounts lived in the namespace alone; should one be seen here
# all the same, nothing below it is touched (its root is the machine's).
leave_stage() {
  # The tests' whole log where the build keeps its own.
  if [ -f "$stage/tests.txt" ]; then
    cp "$stage/tests.txt" "$build/Testing/hermetic-check.log" &&
      echo "hermetic check: the tests' log is $build/Testing/hermetic-check.log"
  fi
  if mountpoint -q "$stage/root" || mountpoint -q "$stage/layer"; then
    echo "hermetic check: $stage is still mounted here; left as it is" >&2
  else
    rm -rf --one-file-system "${stage:?}"
  fi
}
trap leave_stage EXIT
mkdir -p "$build/Testing" "$build/tests/png"

for namespace in "unshare -m -p -f --propagation private" "unshare -m -p -f -r --propagation private"; do
  $namespace true 2>/dev/null || continue
  status=0
  $namespace bash "$here/.ci/hermetic_check.sh" --inside "$stage" "$build" "$source_tree" || status=$?
  [ "$status" -eq 125 ] || exit "$status"
  # (125: no mounts in a namespace of that kind; the next one.)
done

echo "hermetic check: no mount namespace with an overlay of the root folder could be made here (it needs root" \
  "or user namespaces, and overlay mounts): the tests run without it, and only the root folder's entries are" \
  "compared" >&2
before=$(ls -A /)
cwd=$(fresh_folder dvx-hermetic-cwd) || exit 1
chmod a-w "$cwd"
status=0
run_suite / "$build" "$cwd" "$stage/tests.txt" || status=$?
chmod u+w "$cwd"
rm -rf "${cwd:?}"
after=$(ls -A /)
[ "$status" -eq 0 ] || { show_failures "$stage/tests.txt"; fail "the tests failed (exit $status), without a namespace"; }
[ "$before" = "$after" ] || fail "the root folder changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
echo "hermetic check: without a namespace, the tests passed with TMPDIR missing, HOME unset and a working folder" \
  "without write permission, and the root folder has no new entry"
