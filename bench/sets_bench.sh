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

# Runs "$@ <sets tree>" and "$@ <boot-ROM tree>" in turn, a warm-up and then `runs` times each,
# so that a change in the machine's load falls on both alike; prints the medians of wall time
# for both, then of CPU time (user + system), in seconds.
median_of() { sort -g | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]}'; }
timed() {  # tree: appends "wall cpu" of one run to $work/times.<tree>
  /usr/bin/time -f '%e %U %S' -o "$work/one.time" "${cmd[@]}" "$work/$1" >/dev/null 2>&1 || true
  tail -1 "$work/one.time" | awk '{print $1, $2 + $3}' >>"$work/times.$1"  # after any exit-status line
}
side_by_side() {
  local k
  cmd=("$@")
  rm -f "$work/times.sets" "$work/times.boots"
  timed sets; timed boots
  rm -f "$work/times.sets" "$work/times.boots"
  for ((k = 0; k < runs; k++)); do timed sets; timed boots; done
  echo "$(cut -d' ' -f1 "$work/times.sets" | median_of) $(cut -d' ' -f1 "$work/times.boots" | median_of)" \
    "$(cut -d' ' -f2 "$work/times.sets" | median_of) $(cut -d' ' -f2 "$work/times.boots" | median_of)"
}
# The first time per byte of the first tree over the second's.
per_byte() { awk -v a="$1" -v b="$2" -v x="$sets_total" -v y="$boots_total" 'BEGIN {printf "%.2fx", (a/x)/(b/y)}'; }

echo "sets benchmark: $(nproc) cores, median of $runs runs"
echo "  $count sets of 5 parts, $sets_total bytes; $count boot ROMs of $boot_size bytes, $boots_total bytes"
for command in "scan -r --format json" "verify -r" "sets -r"; do
  # shellcheck disable=SC2086
  read -r w_sets w_boots c_sets c_boots < <(side_by_side "$tool" $command)
  printf '  %-22s wall: sets %ss, boot ROMs %ss, per byte %s   cpu: %ss, %ss, per byte %s   (at most 1.1x)\n' \
    "$command" "$w_sets" "$w_boots" "$(per_byte "$w_sets" "$w_boots")" \
    "$c_sets" "$c_boots" "$(per_byte "$c_sets" "$c_boots")"
done
