#!/usr/bin/env bash
# Start-up time of the Qt corvane: from starting the program to its main window shown on the X
# display, with the splash disabled, on the sample folder. Runs the real program under its own
# Xvfb, takes the median of several runs, and prints it as a ratio to the 300 ms budget, to the
# same start on an empty folder (what the scan and list cost), and to an empty Qt window titled
# the same, shown by the same means (the floor: what Qt itself costs).
#   bench/startup_qt.sh [corvane] [sample folder] [runs] [empty window program]
set -euo pipefail
cd "$(dirname "$0")/.."
corvane=$(realpath "${1:-build/native/ui/qt/corvane}")
samples=$(realpath "${2:-build/native/samples}")
runs=${3:-15}
emptyWindow=$(realpath "${4:-build/native/bench/empty_window_qt}")
budget_ms=300
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "startup_qt: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
for program in "$corvane" "$emptyWindow"; do
  [ -x "$program" ] || { echo "startup_qt: no program at $program: build the native preset first" >&2; exit 1; }
done
[ -d "$samples" ] || { echo "startup_qt: no sample folder at $samples" >&2; exit 1; }

source scripts/xvfb-display.sh
work=$(mktemp -d)
xvfb=""
cleanup() {
  stopXvfb
  rm -rf "$work"
}
trap cleanup EXIT
startXvfb "$work" 1280x1024x24
mkdir -p "$work/empty"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One start in a fresh folder (settings beside the program): ms to the mapped main window.
startOnce() {
  local folder=$1 program=${2:-$corvane} run=$work/run
  rm -rf "$run" && mkdir -p "$run"
  cp "$program" "$run/"
  printf '[corvane]\nscreen=true\nbiosdir=%s/\n' "$folder" >"$run/set.ini"
  local start pid
  start=$(now_ms)
  (cd "$run" && exec "./$(basename "$program")") 2>"$work/stderr" &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" --name '^Corvane$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || {
      echo "startup_qt: $(basename "$program") ended before showing its window:" >&2
      tail -n 5 "$work/stderr" >&2
      exit 1
    }
  done
  echo $(( $(now_ms) - start ))
  kill "$pid" && wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Warm the file cache and the fonts; then the three starts take turns, so that a change in the
# machine's load weighs on all three alike.
startOnce "$samples" >/dev/null
startOnce "$work/empty" "$emptyWindow" >/dev/null
for _ in $(seq "$runs"); do
  startOnce "$samples" >>"$work/samples.ms"
  startOnce "$work/empty" >>"$work/empty.ms"
  startOnce "$work/empty" "$emptyWindow" >>"$work/floor.ms"
done
onSamples=$(median <"$work/samples.ms")
onEmpty=$(median <"$work/empty.ms")
floor=$(median <"$work/floor.ms")
echo "corvane (Qt) start-up to the shown main window, splash disabled, median of $runs runs:"
awk -v s="$onSamples" -v e="$onEmpty" -v f="$floor" -v b="$budget_ms" 'BEGIN {
  printf "  sample folder  %4d ms   %.2f of the %d ms budget\n", s, s / b, b
  printf "  empty folder   %4d ms   sample folder / empty folder = %.2f\n", e, (e > 0 ? s / e : 0)
  printf "  empty Qt window %3d ms   sample folder / empty Qt window = %.2f (target <= 1.15)\n", f, (f > 0 ? s / f : 0)
}'
[ "$onSamples" -lt "$budget_ms" ] || { echo "startup_qt: over budget" >&2; exit 1; }
