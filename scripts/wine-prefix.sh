#!/usr/bin/env bash
# Creates the project's Wine prefix once (never the developer's ~/.wine) and waits until it is ready.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
# This Wine build does not look in its own data folder for fonts: without Tahoma and Marlett
# dialogs fall back to other faces and caption buttons show letters. Give the prefix copies.
add_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ] || return 0
  [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/*.ttf "$fonts/"
}
if [ -f "$WINEPREFIX/.corvane-ready" ]; then add_fonts; exit 0; fi
command -v wine >/dev/null || { echo "wine-prefix: wine is not installed; run scripts/setup.sh" >&2; exit 1; }
echo "wine-prefix: creating $WINEPREFIX (about 10 s)" >&2
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true
wineserver -w
add_fonts
touch "$WINEPREFIX/.corvane-ready"
