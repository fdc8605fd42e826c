#!/usr/bin/env bash
# The demonstration job: run against a build tree.
set -euo pipefail
build=${1:?build folder}
"$build/bin/dvx_common_smoke"
