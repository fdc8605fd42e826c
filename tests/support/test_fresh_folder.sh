#!/usr/bin/env bash
# fresh_folder (fresh_folder.sh), as the suite's scripts use it: the folder
# it prints is always a full path, below TMPDIR where that is a usable full
# path and below /tmp otherwise; with no place to make one it fails, says
# why, and prints no path. The cases that make folders in /tmp, or need it
# read-only, run in a mount namespace whose /tmp is a fresh memory file
# system; without one (not root) they are skipped (exit 77).
#   bash test_fresh_folder.sh        (in the tests' private environment)
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Read here: the namespaces' fresh /tmp hides a checkout that lies below /tmp.
maker=$(cat "$here/fresh_folder.sh") || exit 1
own=${TMPDIR:?no private TMPDIR}
mkdir -p "$own/usable" || exit 1
: >"$own/plain-file"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# made TMPDIR-SETTING EXPECTED-PARENT: one case in a fresh namespace.
# TMPDIR-SETTING is "-" for unset.
made() {
  local setting=$1 parent=$2 out
  out=$(unshare -m --propagation private bash -c '
    mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 125
    eval "$1"
    if [ "$2" = - ]; then unset TMPDIR; else export TMPDIR=$2; fi
    folder=$(fresh_folder dvx-case) || exit 3
    [ -d "$folder" ] || exit 4
    printf "%s\n" "$folder"' bash "$maker" "$setting" 2>&1)
  local status=$?
  [ $status -eq 125 ] && return 125
  case $status:$out in
    0:"$parent"/dvx-case.??????) ;;
    *) fail "TMPDIR=$setting: $status '$out', not a folder below $parent" ;;
  esac
  return 0
}

if ! unshare -m --propagation private true 2>/dev/null; then
  echo "SKIP: no mount namespace here (it needs root)"
  exit 77
fi
made - /tmp || { echo "SKIP: no memory file system may be mounted here"; exit 77; }
made "" /tmp
made relative /tmp
made /nonexistent-dvx/tmp /tmp
made "$own/plain-file" /tmp
made /proc /tmp
# (A folder of this test's own: it lies below the machine's /tmp, which
# the namespace would hide, so it runs here.)
. "$here/fresh_folder.sh"
folder=$(TMPDIR=$own/usable fresh_folder dvx-case)
case $?:$folder in
  0:"$own/usable"/dvx-case.??????) [ -d "$folder" ] || fail "$folder was not made" ;;
  *) fail "TMPDIR=$own/usable: '$folder', not a folder below it" ;;
esac

# No place at all: TMPDIR not writable and /tmp read-only. The reason
# comes on standard error, then the inner shell's status and path.
out=$(unshare -m --propagation private bash -c '
  mount -t tmpfs -o ro tmpfs /tmp || exit 125
  eval "$1"
  path=$(TMPDIR=/proc fresh_folder dvx-case)
  echo "status=$? path=<$path>"' bash "$maker" 2>&1)
case $out in
  "no folder dvx-case could be made below \$TMPDIR (/proc) or /tmp: "*"/proc/dvx-case."*"; "*"Read-only file system"$'\n'"status=1 path=<>") ;;
  *) fail "no place: '$out'" ;;
esac
[ $failures -eq 0 ] || exit 1
echo "fresh_folder: every case held"
