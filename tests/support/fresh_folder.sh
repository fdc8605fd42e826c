# Sourced by the suite's scripts: fresh_folder NAME makes a fresh folder
# NAME.XXXXXX and prints its full path. It is made below $TMPDIR where that
# is a full path of a folder one can make folders in, else below /tmp; when
# neither takes one it prints why on standard error and fails, so that a
# caller stops (work=$(fresh_folder x) || exit 1) rather than go on with an
# empty path and make or remove "$work/..." at the root of the file system.
fresh_folder() {
  local name=${1:?fresh_folder NAME} base made why=""
  for base in "${TMPDIR:-}" /tmp; do
    case $base in
      /*) ;;
      *) continue ;;
    esac
    if made=$(mktemp -d "$base/$name.XXXXXX" 2>&1); then
      case $made in
        /?*) printf '%s\n' "$made"; return 0 ;;
      esac
    fi
    why="$why${why:+; }$made"
  done
  echo "no folder $name could be made below \$TMPDIR (${TMPDIR:-unset}) or /tmp: $why" >&2
  return 1
}
