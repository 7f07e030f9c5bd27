#!/usr/bin/env bash
# Saves every file (deleted ones included) of a FAT32 and of an NTFS image with 20,000+ small
# files, with `quendrix basic --save` and with The Sleuth Kit's `tsk_recover -e`, side by side on
# the same page-cached image, and prints the time ratio and how many files each one saved.
#   bench/saving/save_vs_tsk_recover.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# WORKDIR keeps the images between runs (default: a temporary folder, removed at the end).
# Needs mtools and mkfs.fat, mkntfs and ntfs-3g with a working FUSE, and tsk_recover (package
# sleuthkit).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
command -v tsk_recover >/dev/null || { echo "no tsk_recover; scripts/setup installs sleuthkit" >&2; exit 1; }
if [ -n "${3:-}" ]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-save-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

# 40 folders of 550 files of 200 to 6,000 bytes: 22,000 files; every tenth file deleted after.
make_tree() {
  local tree=$1 d f body
  rm -rf "$tree"
  body=$(head -c 6000 /dev/zero | tr '\0' 'q')
  for ((d = 1; d <= 40; d++)); do
    mkdir -p "$(printf '%s/Folder %02d' "$tree" "$d")"
    for ((f = 1; f <= 550; f++)); do
      printf '%s' "${body:0:$(((d * 131 + f * 1031) % 5800 + 200))}" \
        >"$(printf '%s/Folder %02d/Picture %02d-%03d.jpg' "$tree" "$d" "$d" "$f")"
    done
  done
}

make_fat() {
  local img=$1 tree=$work/tree d f
  [ -f "$img" ] && return
  make_tree "$tree"
  truncate -s 512M "$img.tmp"
  mkfs.fat -F 32 -s 8 -n SAVEBENCH "$img.tmp" >/dev/null
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$img.tmp" "$tree"/* ::/
  for ((d = 1; d <= 40; d++)); do
    for ((f = 10; f <= 550; f += 10)); do
      MTOOLS_SKIP_CHECK=1 mdel -i "$img.tmp" "$(printf '::/Folder %02d/Picture %02d-%03d.jpg' "$d" "$d" "$f")"
    done
  done
  mv "$img.tmp" "$img"
}

make_ntfs() {
  local img=$1 mnt=$work/mnt d f
  [ -f "$img" ] && return
  make_tree "$work/tree"
  head -c 512M /dev/zero >"$img.tmp"
  mkntfs -F -q -Q -s 512 -c 4096 -L SAVEBENCH "$img.tmp" >/dev/null 2>&1
  mkdir -p "$mnt"
  ntfs-3g "$img.tmp" "$mnt"
  cp -r "$work/tree"/* "$mnt"/
  for ((d = 1; d <= 40; d++)); do
    for ((f = 10; f <= 550; f += 10)); do
      rm "$(printf '%s/Folder %02d/Picture %02d-%03d.jpg' "$mnt" "$d" "$d" "$f")"
    done
  done
  umount "$mnt"
  mv "$img.tmp" "$img"
}

seconds() { # command...: wall seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

bench() {
  local name=$1 img=$2 out=$work/out best_q=999999 best_t=999999 t q_files t_files
  cat "$img" >/dev/null
  for ((r = 1; r <= rounds; r++)); do
    rm -rf "$out"
    mkdir -p "$out"
    t=$(seconds "$quendrix" --quiet basic "$img" --save --dest "$out/q" --allow-same-device)
    best_q=$(echo "if ($t < $best_q) $t else $best_q" | bc -l)
    q_files=$(find "$out/q" -type f | wc -l)
    t=$(seconds tsk_recover -e "$img" "$out/t")
    best_t=$(echo "if ($t < $best_t) $t else $best_t" | bc -l)
    t_files=$(find "$out/t" -type f | wc -l)
  done
  rm -rf "$out"
  printf '%-6s quendrix %7.2f s %6d files   tsk_recover -e %7.2f s %6d files   time ratio %.2f\n' \
    "$name" "$best_q" "$q_files" "$best_t" "$t_files" "$(echo "$best_q / $best_t" | bc -l)"
}

make_fat "$work/fat32.img"
bench FAT32 "$work/fat32.img"
if [ -e /dev/fuse ] && command -v ntfs-3g >/dev/null; then
  make_ntfs "$work/ntfs.img"
  bench NTFS "$work/ntfs.img"
else
  echo "NTFS   skipped: no FUSE or ntfs-3g" >&2
fi
