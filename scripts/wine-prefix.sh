#!/usr/bin/env bash
# Creates the project's Wine prefix once (never the developer's ~/.wine) and waits until it is ready.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ -f "$WINEPREFIX/.corvane-ready" ]; then exit 0; fi
command -v wine >/dev/null || { echo "wine-prefix: wine is not installed; run scripts/setup.sh" >&2; exit 1; }
echo "wine-prefix: creating $WINEPREFIX (about 10 s)" >&2
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
touch "$WINEPREFIX/.corvane-ready"
