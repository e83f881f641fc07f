#!/usr/bin/env bash
# Takes the screenshot of corvane.exe's main window for the README: runs the built program under
# Wine on a fresh Xvfb display with the sample folder, one sample image selected, and grabs the
# window with ImageMagick. Builds nothing: give it the two build folders.
#   scripts/screenshot-win32.sh <native build dir> <win32 build dir> [output.png]
# The native build gives the sample images (tools/imagegen), the win32 build corvane.exe,
# tarvex.exe and the GUI test driver, which opens the window and selects the image.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
if [ $# -lt 2 ]; then
  echo "usage: $0 <native build dir> <win32 build dir> [output.png]" >&2
  exit 2
fi
native="$(cd "$1" && pwd)"
win32="$(cd "$2" && pwd)"
output="$(realpath -m "${3:-$here/../docs/corvane-win32.png}")"
image="europe-0200.bin"
for f in "$native/tools/imagegen" "$win32/ui/win32/corvane.exe" "$win32/tarvex/tarvex.exe" \
         "$win32/tests/gui_win32_driver.exe"; do
  requireFile "$f" "build both presets first"
done
requireTools xvfb-run import xdotool

makeWork
"$native/tools/imagegen" samples "$work/samples"
"$here/wine-prefix.sh"

# Runs on the Xvfb display: the driver opens corvane and says "ready"; grab; let it go.
cat >"$work/grab.sh" <<'GRAB'
set -euo pipefail
here="$1" win32="$2" work="$3" image="$4" output="$5"
"$here/wine-run.sh" "$win32/tests/gui_win32_driver.exe" --pose "$win32/ui/win32/corvane.exe" \
  "$win32/tarvex/tarvex.exe" "$work" "$work/samples" "$image" >"$work/driver.log" 2>&1 &
driver=$!
for _ in $(seq 600); do
  grep -q '^ready' "$work/driver.log" 2>/dev/null && break
  kill -0 "$driver" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^ready' "$work/driver.log"; then
  cat "$work/driver.log" >&2
  echo "screenshot-win32: corvane's window did not come up" >&2
  exit 1
fi
sleep 0.5  # let the window finish painting
window="$(xdotool search --name '^Corvane$' | head -n 1)"
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
touch "$work/screenshot/done"
wait "$driver"
GRAB
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/grab.sh" "$here" "$win32" "$work" "$image" "$output"
echo "screenshot-win32: wrote $output"
