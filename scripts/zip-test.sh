#!/usr/bin/env bash
# Checks the Windows zip as a user gets it: unpacks it into a fresh folder and runs the programs
# from there under Wine: tarvex.exe lists and extracts a sample image, corvane-tool.exe (when
# the zip holds it) scans the samples, and corvane.exe, with its settings beside it, shows its
# main window on an Xvfb display of its own and is closed through its own Action, Exit.
#   scripts/zip-test.sh <corvane-<version>-win32.zip> <folder of sample images>
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
source scripts/lib.sh
source scripts/xvfb-display.sh
[ $# -eq 2 ] || { echo "usage: $0 <package.zip> <samples folder>" >&2; exit 2; }
zip=$(realpath "$1")
samples=$(realpath "$2")
image=japan-0100.bin
requireFile "$samples/$image" "the sample image"
requireTools unzip wine Xvfb xdotool
run() { "$top/scripts/wine-run.sh" "$@"; }

makeWork
xvfb="" program=""
atExit stopXvfb
# The Wine session ends before its display does, so no later run meets it.
atExit '(source scripts/wine-env.sh && wineserver -w)'
atExit '[ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null'

# Every Wine program of this run on one display: a Wine session started without one (or with an
# earlier one, now gone) cannot show windows later. So wait for an earlier session to end first.
startXvfb "$work" 1024x768x24
(source scripts/wine-env.sh && wineserver -w)

echo "--- unzip $(basename "$zip")"
unzip -q "$zip" -d "$work/unpacked"
folder=$(echo "$work"/unpacked/*)
[ -d "$folder" ] || fail "the zip holds no folder"
ls -l "$folder"
for file in corvane.exe tarvex.exe README.txt; do
  [ -f "$folder/$file" ] || fail "the zip lacks $file"
done

echo "--- tarvex.exe from the unpacked folder"
checkTarvex tarvex.exe "$work/out" "$samples/$image" run "$folder/tarvex.exe"

if [ -f "$folder/corvane-tool.exe" ]; then
  echo "--- corvane-tool.exe from the unpacked folder"
  run "$folder/corvane-tool.exe" --help >/dev/null || fail "corvane-tool.exe --help failed"
  # The folder as a Windows user names it (Wine's Z: drive).
  run "$folder/corvane-tool.exe" scan "Z:${samples//\//\\}" | tr -d '\r' >"$work/scan.txt" ||
    fail "corvane-tool.exe scan failed"
  grep -q "$image" "$work/scan.txt" || fail "corvane-tool.exe scan did not list $image"
  echo "corvane-tool.exe scanned the samples"
fi

echo "--- corvane.exe from the unpacked folder, closed through Action, Exit"
# Beside the program, as on Windows: the splash off and the samples chosen (Wine's Z: drive).
printf '[corvane]\r\nscreen=true\r\nbiosdir=Z:%s\\\r\n' "${samples//\//\\}" >"$folder/set.ini"
(cd "$folder" && exec "$top/scripts/wine-run.sh" ./corvane.exe) >"$work/corvane.log" 2>&1 &
program=$!
window=$(timeout 30 xdotool search --sync --name '^Corvane$' | head -n1 || true)
[ -n "$window" ] || { cat "$work/corvane.log" >&2; xdotool search --name . getwindowname %@ >&2 || true; fail "corvane.exe's main window did not show"; }
# Only the main window has the menu that ends the program: a message box in its place (set.ini
# not read) would not end on Action, Exit.
xdotool windowfocus --sync "$window"
xdotool key alt+a
sleep 0.5
xdotool key x
waitForEnd "$program" "corvane.exe did not end on Action, Exit"
program=""
[ $status -eq 0 ] || fail "corvane.exe ended with status $status"
grep -q '^biosdir=Z:' "$folder/set.ini" || fail "corvane.exe lost its settings"
echo "corvane.exe showed its main window and ended on Exit"
echo "zip-test: passed"
