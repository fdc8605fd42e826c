#!/usr/bin/env bash
# The demonstration job: dravo sorts the shipped sample file of customer
# lines (LF line ends) by the city (columns 15..22), then by the amount
# (columns 24..32) descending, and prints the result.
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp "${TMPDIR:-/tmp}/dravo-demo.XXXXXX")
trap 'rm -f "$out"' EXIT
"$build/bin/dravo" -s -T fix -L lf -z 80 -15.8asc,24.9ascr -o "$out" "$here/data/customers.txt"
echo "dravo sorted $(wc -l < "$here/data/customers.txt") lines of samples/data/customers.txt by city, then amount (descending):"
cat "$out"
