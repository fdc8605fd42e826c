#!/usr/bin/env bash
# The demonstration job: dravo sorts the sample file of customer lines
# beside this script (data/customers.txt, LF line ends) by the city
# (columns 15..22), then by the amount (columns 24..32) descending, and
# prints the result.
#   bash demo.sh PREFIX
# PREFIX is the folder whose bin/ holds the dravo to run: the build folder
# (build.sh passes build-release), or the prefix of an installation, where
# this script lies in share/doc/dravonix/examples/ (for the .deb: /usr).
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1/bin/dravo" ]; then
  echo "usage: bash demo.sh PREFIX   (PREFIX/bin/dravo is the dravo to run: a build folder, or an installation's prefix such as /usr)" >&2
  exit 2
fi
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
input="$here/data/customers.txt"
out=$(mktemp "${TMPDIR:-/tmp}/dravo-demo.XXXXXX")
trap 'rm -f "$out"' EXIT
"$prefix/bin/dravo" -s -T fix -L lf -z 80 -15.8asc,24.9ascr -o "$out" "$input"
echo "dravo sorted $(wc -l <"$input") lines of $input by city, then amount (descending):"
cat "$out"
