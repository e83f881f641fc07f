#!/usr/bin/env bash
# corvane-tool on a tree of deflated zips (every member a dump-like 4 MiB image that deflates
# to about two thirds, as real dumps do), against the floor: zlib's own inflate of the same
# members (Python's zlib over a process pool as wide as the machine, reading the compressed
# bytes from the same files), and against zlib's inflate with the CRC-32 check that any zip
# reader makes. Printed as ratios of medians of several runs after a warm-up run (page cache
# warm); the target is at most 1.2x the floor.
#   bench/zip_tree_bench.sh [build folder] [runs] [archives] [members per archive]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/native}")
runs=${2:-5}
archives=${3:-24}
members=${4:-4}
tool=$build/tool/corvane-tool
imagegen=$build/tools/imagegen
for p in "$tool" "$imagegen"; do
  [ -x "$p" ] || { echo "zip_tree_bench: no program at $p: build the native preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)

"$imagegen" realistic "$work/base.bin" 0160AC20011004 4194304
# Past the image's files, bytes drawn from a small alphabet in runs, so that each member
# deflates to about two thirds of its size and costs inflate what a real dump costs it; each
# member's number written there makes every member differ.
python3 - "$work/base.bin" "$work/tree" "$archives" "$members" <<'PY'
import os, random, sys, zipfile
base = open(sys.argv[1], "rb").read()
tree, archives, members = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
start = 0x20000
fillers = []
for k in range(8):
    rng = random.Random(k)
    alphabet = bytes(rng.randrange(256) for _ in range(24))
    fillers.append(bytes(rng.choices(alphabet, k=len(base) - start - 8)))
for a in range(archives):
    folder = os.path.join(tree, "set%02d" % (a % 6))
    os.makedirs(folder, exist_ok=True)
    with zipfile.ZipFile(os.path.join(folder, "bios%03d.zip" % a), "w", zipfile.ZIP_DEFLATED) as z:
        for m in range(members):
            n = a * members + m
            z.writestr("scph-%03d-%d.bin" % (a, m), base[:start] + b"%08d" % n + fillers[n % 8])
PY

# The floor: each member's compressed bytes read from its archive and inflated in pieces of
# 256 KiB (the reader's), one member per task, over a pool of one process per core.
cat >"$work/floor.py" <<'PY'
import multiprocessing, os, struct, sys, time, zipfile, zlib
def members(tree):
    for root, _, names in os.walk(tree):
        for n in names:
            path = os.path.join(root, n)
            with zipfile.ZipFile(path) as z:
                for info in z.infolist():
                    yield path, info.header_offset, info.compress_size, info.file_size
def inflate(job):
    path, offset, size, expected, check = job
    with open(path, "rb") as f:
        f.seek(offset)
        head = f.read(30)
        f.seek(offset + 30 + struct.unpack("<H", head[26:28])[0] + struct.unpack("<H", head[28:30])[0])
        data = f.read(size)
    d = zlib.decompressobj(-15)
    made, crc, at = 0, 0, 0
    while at < len(data):
        piece = d.decompress(data[at:at + 65536], 262144)
        at += 65536
        while True:
            made += len(piece)
            if check: crc = zlib.crc32(piece, crc)
            if not d.unconsumed_tail: break
            piece = d.decompress(d.unconsumed_tail, 262144)
    return made == expected
if __name__ == "__main__":
    tree, check, runs = sys.argv[1], sys.argv[2] == "crc", int(sys.argv[3])
    jobs = [m + (check,) for m in members(tree)]
    with multiprocessing.Pool(os.cpu_count()) as pool:
        assert all(pool.map(inflate, jobs, 1))
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            assert all(pool.map(inflate, jobs, 1))
            times.append(time.perf_counter() - start)
    print("%.4f" % sorted(times)[len(times) // 2])
PY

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a/b}'; }

count=$("$tool" scan -r "$work/tree" | tail -n +2 | wc -l)
[ "$count" -eq $((archives * members)) ] ||
  { echo "zip_tree_bench: scan found $count members, not $((archives * members))" >&2; exit 1; }
packed=$(du -sm "$work/tree" | cut -f1)
echo "tree of $archives zips of $members members of 4 MiB ($packed MiB deflated), $cores cores"

floor=$(python3 "$work/floor.py" "$work/tree" plain "$runs")
checked=$(python3 "$work/floor.py" "$work/tree" crc "$runs")
verify=$(median "$tool" verify -r "$work/tree")
scan=$(median "$tool" scan -r "$work/tree")
json=$(median "$tool" scan -r --format json "$work/tree")
printf 'floor, zlib inflate over %d processes:        %ss\n' "$cores" "$floor"
printf 'zlib inflate with the CRC-32 check:            %ss (%s the floor)\n' "$checked" "$(ratio "$checked" "$floor")"
printf 'verify -r (SHA-1 of each member):              %ss: %s the floor (target <= 1.20x), %s inflate+CRC\n' \
  "$verify" "$(ratio "$verify" "$floor")" "$(ratio "$verify" "$checked")"
printf 'scan -r (table: SHA-1 of each member):         %ss: %s the floor, %s inflate+CRC\n' \
  "$scan" "$(ratio "$scan" "$floor")" "$(ratio "$scan" "$checked")"
printf 'scan -r --format json (all three hashes):      %ss: %s the floor, %s inflate+CRC\n' \
  "$json" "$(ratio "$json" "$floor")" "$(ratio "$json" "$checked")"
