#!/usr/bin/env bash
# Checks the Windows zip as a user gets it: unpacks it into a fresh folder and runs the programs
# from there under Wine: tarvex.exe lists and extracts a sample image, corvane-tool.exe (when
# the zip holds it) scans the samples, and corvane.exe, with its settings beside it, shows its
# main window on an Xvfb display of its own and is closed through its own Action, Exit.
#   scripts/zip-test.sh <corvane-<version>-win32.zip> <folder of sample images>
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
[ $# -eq 2 ] || { echo "usage: $0 <package.zip> <samples folder>" >&2; exit 2; }
zip=$(realpath "$1")
samples=$(realpath "$2")
image=japan-0100.bin
[ -f "$samples/$image" ] || { echo "zip-test: no $samples/$image" >&2; exit 1; }
for tool in unzip wine Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "zip-test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
fail() { echo "zip-test: $*" >&2; exit 1; }
run() { "$top/scripts/wine-run.sh" "$@"; }

work=$(mktemp -d)
xvfb="" program=""
source scripts/xvfb-display.sh
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null || true
  # The Wine session ends before its display does, so no later run meets it.
  (source scripts/wine-env.sh && wineserver -w) || true
  stopXvfb
  rm -rf "$work"
}
trap cleanup EXIT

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
mkdir "$work/out"
(cd "$work/out" && run "$folder/tarvex.exe" l "$samples/$image") | tr -d '\r' >"$work/list.txt"
expected=$(grep -c "^Found '" "$work/list.txt")
[ "$expected" -gt 0 ] || fail "tarvex.exe l listed no file"
(cd "$work/out" && run "$folder/tarvex.exe" x "$samples/$image") >/dev/null
[ "$(ls "$work/out" | wc -l)" -eq "$expected" ] || fail "tarvex.exe x did not write the $expected files it listed"
echo "tarvex.exe listed and extracted $expected files"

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
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "corvane.exe did not end on Action, Exit"
set +e
wait "$program"
status=$?
set -e
program=""
[ $status -eq 0 ] || fail "corvane.exe ended with status $status"
grep -q '^biosdir=Z:' "$folder/set.ini" || fail "corvane.exe lost its settings"
echo "corvane.exe showed its main window and ended on Exit"
echo "zip-test: passed"
