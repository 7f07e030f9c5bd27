#!/usr/bin/env bash
# Times the file extraction against dd copying the same file extents (the pieces of a
# fragmented file appended in turn), side by side over the same page-cached images: a FAT32
# and an NTFS volume, each holding 1 GiB in 16 files of 64 MiB of random bytes. Prints each one's throughput ratio (dd time / extraction time;
# target: at least 0.8) after checking that both give the same bytes.
#   bench/saving/extract_vs_cat.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# WORKDIR keeps the images between runs (default: a temporary folder, removed at the end).
# Needs mkfs.fat, mtools, mkntfs and ntfscp (package ntfs-3g); builds the driver
# extract_bench in BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
cmake --build "$build" --target extract_bench >/dev/null
driver=$build/bin/extract_bench
if [ -n "${3:-}" ]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-extract-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
export MTOOLS_SKIP_CHECK=1
files=16
piece=64   # MiB

make_content() {
  [ -e "$work/content.done" ] && return
  mkdir -p "$work/content"
  for ((i = 0; i < files; i++)); do
    head -c "${piece}M" /dev/urandom >"$work/content/big$i.bin"
  done
  touch "$work/content.done"
}

make_fat32() {
  [ -e "$work/fat32.img" ] && return
  truncate -s 1200M "$work/fat32.tmp"
  mkfs.fat -F 32 -s 8 -n EXTRACT "$work/fat32.tmp" >/dev/null
  mcopy -i "$work/fat32.tmp" "$work"/content/big*.bin ::/
  mv "$work/fat32.tmp" "$work/fat32.img"
}

make_ntfs() {
  [ -e "$work/ntfs.img" ] && return
  truncate -s 1200M "$work/ntfs.tmp"
  mkntfs -F -q -Q -s 512 -c 4096 -L EXTRACT "$work/ntfs.tmp" >/dev/null 2>&1
  for f in "$work"/content/big*.bin; do
    ntfscp -q "$work/ntfs.tmp" "$f" "$(basename "$f")"
  done
  mv "$work/ntfs.tmp" "$work/ntfs.img"
}

now() { date +%s.%N; }

# bench IMAGE TYPE: prints the best times of both and their ratio.
bench() {
  local img=$1 type=$2 best_x="" best_d="" r t0 t1 x d
  cat "$img" >/dev/null  # into the page cache
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$work/out_x" "$work/out_d"
    mkdir -p "$work/out_x" "$work/out_d"
    "$driver" "$img" "$type" "$work/out_x" $((piece << 20)) >"$work/driver.out"
    x=$(awk '/^seconds/ {print $2}' "$work/driver.out")
    t0=$(now)
    while read -r _ n offset length; do
      dd if="$img" of="$work/out_d/f$n" bs=1M iflag=skip_bytes,count_bytes skip="$offset" \
        count="$length" oflag=append conv=notrunc status=none
    done < <(grep '^piece' "$work/driver.out")
    t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    [ -z "$best_x" ] || (($(echo "$x < $best_x" | bc -l))) && best_x=$x
    [ -z "$best_d" ] || (($(echo "$d < $best_d" | bc -l))) && best_d=$d
  done
  local count
  count=$(awk '/^seconds/ {print $6}' "$work/driver.out")
  [ "$count" -eq "$files" ] || { echo "$type: $count files extracted, $files expected" >&2; exit 1; }
  for ((i = 0; i < count; i++)); do
    cmp -s "$work/out_x/f$i" "$work/out_d/f$i" || { echo "$type: f$i differs" >&2; exit 1; }
  done
  printf '%-6s extraction %.3f s  dd %.3f s  ratio %.2f\n' "$type" "$best_x" "$best_d" \
    "$(echo "$best_d / $best_x" | bc -l)"
}

make_content
make_fat32
make_ntfs
bench "$work/fat32.img" FAT32
bench "$work/ntfs.img" NTFS
