#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's prefix; the exit status is the program's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/wine-prefix.sh"
source "$here/wine-env.sh"
exec wine "$@"
