#!/usr/bin/env bash
# Times, over a page-cached image, what a recovery log saves: writing the log after a Basic
# Search, and loading it and listing every file, each against scanning the volume again.
#   bench/recoverylog/log_vs_scan.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# The image is the 50,000-file NTFS image of the file-system benchmarks (mkntfs, then ntfs-3g
# through FUSE). Without a working FUSE it is their 20,000-file FAT32 image (mtools) instead,
# and the output says so. WORKDIR keeps the image between runs (default: a temporary folder,
# removed at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
if [ -n "${3:-}" ]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
# shellcheck source=../fsrecovery/bench_images.sh
. "$root/bench/fsrecovery/bench_images.sh"
export MTOOLS_SKIP_CHECK=1

fuse_works() {
  command -v ntfs-3g >/dev/null && command -v mkntfs >/dev/null || return 1
  local probe=$work/probe.img
  rm -f "$probe"
  truncate -s 8M "$probe"
  mkntfs -F -q -Q "$probe" >/dev/null 2>&1 || return 1
  mkdir -p "$work/probe"
  ntfs-3g "$probe" "$work/probe" 2>/dev/null || { rm -f "$probe"; return 1; }
  fusermount -u "$work/probe"
  rm -f "$probe"
}

if [ -s "$work/ntfs.img" ] || fuse_works; then
  img=$work/ntfs.img
  kind="NTFS, 50,000 files in 5,050 folders"
  [ -s "$img" ] || make_ntfs_image "$img" "$work/mnt"
else
  img=$work/fat32.img
  kind="FAT32, 20,000 files in 2,000 folders (no FUSE here: the NTFS image cannot be filled)"
  [ -s "$img" ] || make_fat32_image "$img" "$work"
fi
cat "$img" >/dev/null  # into the page cache
cat "$img" >/dev/null
log=$work/scan.DPR

# Seconds of wall time "$@" takes, output discarded.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
best() { printf '%s\n' "$@" | sort -g | head -1; }

scan=() scan_list=() scan_save=() load_list=()
for ((r = 0; r < rounds; r++)); do
  scan+=("$(seconds "$quendrix" -q basic "$img" --tree)")
  scan_save+=("$(seconds "$quendrix" -q basic "$img" --tree --save-log "$log")")
  scan_list+=("$(seconds "$quendrix" -q basic "$img" --all)")
  load_list+=("$(seconds "$quendrix" -q basic --load-log "$log" --all)")
done
s=$(best "${scan[@]}")
ss=$(best "${scan_save[@]}")
sl=$(best "${scan_list[@]}")
ll=$(best "${load_list[@]}")
size=$(stat -c %s "$log")
awk -v kind="$kind" -v s="$s" -v ss="$ss" -v sl="$sl" -v ll="$ll" -v size="$size" 'BEGIN {
  w = ss - s; if (w < 0) w = 0
  printf "image: %s\n", kind
  printf "scan (basic --tree)                 best %.3f s\n", s
  printf "scan and write the log (--save-log) best %.3f s  -> writing %.3f s, log %.1f MiB\n", ss, w, size / 1048576
  printf "scan and list every file (--all)    best %.3f s\n", sl
  printf "load the log and list every file    best %.3f s\n", ll
  printf "writing / scanning again:           %.3f  (target < 0.1)\n", w / s
  printf "load and list / scan and list:      %.3f  (target < 0.1)\n", ll / sl
}'
