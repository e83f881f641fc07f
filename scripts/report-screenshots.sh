#!/usr/bin/env bash
# Pictures of the collection report page for the README, taken by Debian's headless Chromium:
# docs/report-light.png, docs/report-dark.png and docs/report-narrow.png (400 px wide).
# The collection is the generator's sample folder with a cut image, a duplicate and a list of
# the user's own naming one of the images, so that every state shows.
#   scripts/report-screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/native}")
for p in "$build/tools/imagegen" "$build/tool/corvane-tool"; do
  [ -x "$p" ] || { echo "report-screenshots: no program at $p: build the native preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

collection=$work/collection
"$build/tools/imagegen" samples "$collection"
head -c 1048576 "$collection/europe-0200.bin" >"$collection/europe-0200-cut.bin"
mkdir -p "$collection/old"
cp "$collection/usa-0160.bin" "$collection/old/usa-0160 (1).bin"
usa=$collection/usa-0160.bin
{
  echo "sha1,md5,crc32,size,name,romver,models,kind,sources,note"
  echo "$(sha1sum "$usa" | cut -d' ' -f1),$(md5sum "$usa" | cut -d' ' -f1),,$(stat -c %s "$usa"),my-usa-0160.bin,0160AC20011004,SCPH-39001,console,mine,"
} >"$work/my-dumps.csv"
(cd "$work" && "$build/tool/corvane-tool" report -r --known my-dumps.csv --time "2026-01-01 12:00 UTC" \
  -o report.html collection)

mkdir -p docs
shoot() { python3 tests/report/browser.py screenshot "$work/report.html" "$@"; }
shoot docs/report-light.png --width 1100 --height 2400
shoot docs/report-dark.png --width 1100 --height 1500 --dark
shoot docs/report-narrow.png --width 400 --height 1500
echo "report-screenshots: wrote docs/report-light.png, docs/report-dark.png, docs/report-narrow.png"
