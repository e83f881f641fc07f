#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test command does, a few at a time, each going on
# from the corpus its earlier long runs left, and prints how many inputs each ran and what it
# found.
#
#   scripts/fuzz-long.sh [-t seconds] [-j parallel] [-B build folder] [target...]
#
#   -t  seconds per target (default 600)
#   -j  targets running at once (default 4)
#   -B  build folder of the fuzz preset (default build/fuzz); configured and built when needed
#   target  one of the fuzz targets the build made (default: all of them, as its fuzz tests
#           list them)
#
# The corpus of each target grows in <build>/fuzz/long/<target>/corpus; a finding is saved in
# <build>/fuzz/long/<target>/findings and the run's log in <build>/fuzz/long/<target>/log.
# Reproduce a finding with: <build>/fuzz/fuzz_<target> <finding file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600 parallel=4 build=build/fuzz
while getopts "t:j:B:h" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    B) build=$OPTARG ;;
    *) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
build=$(cd "$build" && pwd)

# Every target the build made has its test fuzz.<target>: the list is the build's own.
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ctest --test-dir "$build" -L '^fuzz$' --show-only=json-v1 |
    python3 -c 'import json,sys; print("\n".join(t["name"].removeprefix("fuzz.") for t in json.load(sys.stdin)["tests"]))')
  [ ${#targets[@]} -gt 0 ] || { echo "the build in $build made no fuzz targets" >&2; exit 2; }
fi
echo "fuzz-long: ${targets[*]}, $seconds s each"

# The options each target's test uses (-max_len ...), read from its test definition.
options() {
  ctest --test-dir "$build" -R "^fuzz\.$1\$" --show-only=json-v1 |
    python3 -c 'import json,sys; t=json.load(sys.stdin)["tests"][0]["command"]; print(" ".join(t[5:]))'
}

status=0
running=0
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz/fuzz_$target
  [ -x "$fuzzer" ] || { echo "no fuzz target $target ($fuzzer)" >&2; exit 2; }
  # shellcheck disable=SC2046
  FUZZ_KEEP_CORPUS=1 FUZZ_SEED=$RANDOM fuzz/run.sh "$fuzzer" "$seconds" "$build/fuzz/seeds/$target" \
    "$build/fuzz/long/$target" $(options "$target") &
  running=$((running + 1))
  if [ $running -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
[ $status -eq 0 ] && echo "fuzz-long: no findings" || echo "fuzz-long: findings above"
exit $status
