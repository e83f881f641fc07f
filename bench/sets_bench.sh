#!/usr/bin/env bash
# Dump sets against boot ROMs alone, per byte, as ratios printed side by side: a tree of 300
# five-part sets (biosdrain's names: a boot ROM of 4 MiB, its DVD player ROM, encrypted DVD ROM,
# EEPROM and MechaCon file, each set in its own folder) against a tree of 300 boot ROMs that hold
# the same bytes in all, for corvane-tool scan -r --format json, verify -r and sets -r. Each
# ratio is of whole runs, each time the median of several runs after a warm-up run (page cache
# warm): at most 1.1x.
#   bench/sets_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/native}")
runs=${2:-5}
tool=$build/tool/corvane-tool
imagegen=$build/tools/imagegen
for p in "$tool" "$imagegen"; do
  [ -x "$p" ] || { echo "sets_bench: no program at $p: build the native preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=300
rom0=4194304
"$imagegen" realistic "$work/boot.bin" 0160AC20020207 "$rom0"
"$imagegen" set biosdrain "$work/one"
cp "$work/boot.bin" "$work/one/BIOS.rom0"
set_bytes=$(cat "$work/one"/* | wc -c)
# Boot ROMs as large as a whole set, rounded up to 16 bytes.
boot_size=$(((set_bytes + 15) / 16 * 16))
"$imagegen" realistic "$work/big.bin" 0160AC20020207 "$boot_size"

# Each copy gets its number written into the boot ROM's padding past the last file.
for ((k = 0; k < count; k++)); do
  mkdir -p "$work/sets/set$k"
  cp "$work/one"/* "$work/sets/set$k/"
  printf '%08d' "$k" | dd of="$work/sets/set$k/BIOS.rom0" bs=1 seek=$((rom0 - 64)) conv=notrunc status=none
  mkdir -p "$work/boots"
  cp "$work/big.bin" "$work/boots/img$k.bin"
  printf '%08d' "$k" | dd of="$work/boots/img$k.bin" bs=1 seek=$((boot_size - 64)) conv=notrunc status=none
done
bytes_in() { find "$1" -type f -printf '%s\n' | awk '{n += $1} END {print n}'; }
sets_total=$(bytes_in "$work/sets")
boots_total=$(bytes_in "$work/boots")

now_ns() { date +%s%N; }
median() {
  local times=() k start
  "$@" >/dev/null 2>&1 || true
  for ((k = 0; k < runs; k++)); do
    start=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    times+=($(( $(now_ns) - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e9}'
}
# The first time per byte of the first tree over the second's.
per_byte() { awk -v a="$1" -v b="$2" -v x="$sets_total" -v y="$boots_total" 'BEGIN {printf "%.2fx", (a/x)/(b/y)}'; }

echo "sets benchmark: $(nproc) cores, median of $runs runs"
echo "  $count sets of 5 parts, $sets_total bytes; $count boot ROMs of $boot_size bytes, $boots_total bytes"
for command in "scan -r --format json" "verify -r" "sets -r"; do
  # shellcheck disable=SC2086
  t_sets=$(median "$tool" $command "$work/sets")
  # shellcheck disable=SC2086
  t_boots=$(median "$tool" $command "$work/boots")
  printf '  %-22s sets %ss  boot ROMs %ss  per byte %s   (at most 1.1x)\n' "$command" \
    "$t_sets" "$t_boots" "$(per_byte "$t_sets" "$t_boots")"
done
