#!/usr/bin/env bash
# Runs one fuzz target for a bounded time over its seeds and fails on any finding.
#   fuzz/run.sh <fuzzer> <seconds> <seed folder> <work folder> [libFuzzer options...]
# New inputs go to <work folder>/corpus, findings to <work folder>/findings. FUZZ_KEEP_CORPUS=1
# goes on from the corpus of an earlier run; else it starts afresh, so that a run with the
# same -seed is repeatable. FUZZ_SEED (default 1) is libFuzzer's -seed.
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 <fuzzer> <seconds> <seed folder> <work folder> [options...]" >&2; exit 2; }
fuzzer=$1 seconds=$2 seeds=$3 work=$4
shift 4
if [ "${FUZZ_KEEP_CORPUS:-0}" != 1 ]; then rm -rf "$work/corpus"; fi
rm -rf "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
log="$work/log"
status=0
"$fuzzer" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds" \
  >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "$(basename "$fuzzer"): ${runs:-?} executions (limit ${seconds}s), exit status $status, log $log"
findings=$(find "$work/findings" -type f | sort)
if [ $status -ne 0 ] || [ -n "$findings" ]; then
  # What the sanitizer or the target said, and where the input that caused it is.
  grep -E -A40 'ERROR: |fuzz: |==[0-9]+==|SUMMARY' "$log" | head -80 || tail -40 "$log"
  echo "findings:"; echo "${findings:-none saved}"
  exit 1
fi
