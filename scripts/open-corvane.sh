#!/usr/bin/env bash
# Opens the Qt corvane on a folder of images (the bundled samples by default), from an installed
# folder (build/qt-dist: corvane and tarvex side by side, as Decompose expects). A set.ini that
# is there already is kept, so the user's own choices stay.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(cd "${1:-build/native/samples}" && pwd)
dist=$PWD/build/qt-dist
cmake --install build/native --prefix "$dist" >/dev/null
[ -f "$dist/set.ini" ] || printf '[corvane]\r\nscreen=false\r\nbiosdir=%s/\r\n' "$folder" >"$dist/set.ini"
echo "--- corvane on $folder (close the window to end)"
cd "$dist" && exec ./corvane
