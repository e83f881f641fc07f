#!/usr/bin/env bash
# corvane-tool on synthetic collections, as ratios printed side by side in one run:
#  - scan -r --format json of 300 images of 4 MiB (10% duplicates) against cat of the same files
#    to /dev/null (page cache warm), against sha1sum of them (the SHA-1s are checked equal) and
#    against the same scan on one core spread over all cores (what the hashes alone cost);
#  - the same images among 2,000 non-image files of 1 MiB and 20 sparse files of 4 GiB, against
#    the images alone (the big files must never be read);
#  - 50, 500 and 5,000 images (of 256 KiB, to keep the tree in memory): cost per image.
# Each time is the median of several runs after a warm-up run.
#   bench/tool_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/native}")
runs=${2:-5}
tool=$build/tool/corvane-tool
imagegen=$build/tools/imagegen
for p in "$tool" "$imagegen"; do
  [ -x "$p" ] || { echo "tool_bench: no program at $p: build the native preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Distinct images from one: each gets its number written into its padding past the last file.
make_images() {  # folder count size
  local folder=$1 count=$2 size=$3 k
  mkdir -p "$folder"
  "$imagegen" realistic "$work/base.bin" 0160AC20011004 "$size"
  for ((k = 0; k < count; k++)); do
    if ((k % 10 == 9)); then  # every tenth a copy of the one before
      cp "$folder/img$((k - 1)).bin" "$folder/img$k.bin"
    else
      cp "$work/base.bin" "$folder/img$k.bin"
      printf '%08d' "$k" | dd of="$folder/img$k.bin" bs=1 seek=$((size - 64)) conv=notrunc status=none
    fi
  done
}

now_ns() { date +%s%N; }
# Median wall time in seconds of running "$@" with its output thrown away.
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a/b}'; }

echo "corvane-tool benchmark: $(nproc) cores, median of $runs runs"
make_images "$work/images" 300 4194304
files=("$work"/images/*.bin)

t_scan=$(median "$tool" scan -r --format json "$work/images")
t_cat=$(median cat "${files[@]}")
t_sha1sum=$(median sha1sum "${files[@]}")
# The floor the cores set: the same scan held to one core (its cost is the three hashes, read
# and search being far cheaper), spread over all of them.
cores=$(nproc)
t_one=$(median taskset -c 0 "$tool" scan -r --format json "$work/images")
t_floor=$(awk -v t="$t_one" -v n="$cores" 'BEGIN {printf "%.4f", t / n}')

# The same answers: every SHA-1 that sha1sum gives, scan gives for that path.
"$tool" scan -r --format csv "$work/images" | tail -n +2 | cut -d, -f1,3 | sort >"$work/ours"
sha1sum "${files[@]}" | awk '{print $2 "," $1}' | sort >"$work/theirs"
cmp -s "$work/ours" "$work/theirs" || { echo "tool_bench: scan and sha1sum disagree" >&2; exit 1; }
groups=$("$tool" dupes -r --format json "$work/images" | grep -c '^  \[' || true)

printf '\n300 images of 4 MiB, 30 of them duplicates (%s groups found):\n' "$groups"
printf '  %-34s %8ss\n' "corvane-tool scan -r --format json" "$t_scan" "cat to /dev/null" "$t_cat" \
  "sha1sum" "$t_sha1sum" "the same scan on one core" "$t_one" "  spread over $cores cores" "$t_floor"
printf '  scan / cat     %s   (at most 1.0x with 8 or more cores)\n' "$(ratio "$t_scan" "$t_cat")"
printf '  scan / floor   %s   (within 1.2x of the hashes spread over the cores)\n' \
  "$(ratio "$t_scan" "$t_floor")"
printf '  sha1sum / scan %s   (at least 4x with 8 or more cores)\n' "$(ratio "$t_sha1sum" "$t_scan")"

# Non-images beside them: 1 MiB each, and sparse files far over the size limit.
mkdir -p "$work/mixed/other" "$work/mixed/big"
cp -al "$work/images" "$work/mixed/images"
head -c 1048576 /dev/urandom >"$work/noise"
for ((k = 0; k < 2000; k++)); do
  cp "$work/noise" "$work/mixed/other/file$k.dat"
  printf '%08d' "$k" | dd of="$work/mixed/other/file$k.dat" bs=1 seek=0 conv=notrunc status=none
done
for ((k = 0; k < 20; k++)); do truncate -s 4G "$work/mixed/big/huge$k.iso"; done
cat "$work"/mixed/other/* >/dev/null
t_mixed=$(median "$tool" scan -r --format json "$work/mixed")
printf '\n300 images among 2,000 non-image files of 1 MiB and 20 sparse files of 4 GiB:\n'
printf '  %-34s %8ss\n' "scan of the mixed tree" "$t_mixed" "scan of the images alone" "$t_scan"
printf '  mixed / images %s   (at most 1.2x)\n' "$(ratio "$t_mixed" "$t_scan")"
rm -rf "$work/mixed" "$work/images" "$work/noise"

printf '\nCost as the collection grows (images of 256 KiB):\n'
previous=""
for count in 50 500 5000; do
  make_images "$work/grow$count" "$count" 262144
  t=$(median "$tool" scan -r --format json "$work/grow$count")
  per=$(awk -v t="$t" -v n="$count" 'BEGIN {printf "%.1f", t / n * 1e6}')
  printf '  %5d images  %8ss  %8s us per image' "$count" "$t" "$per"
  [ -n "$previous" ] && printf '  (%s the cost per image of the size before)' "$(ratio "$per" "$previous")"
  printf '\n'
  previous=$per
  rm -rf "$work/grow$count"
done
