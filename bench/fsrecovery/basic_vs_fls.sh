#!/usr/bin/env bash
# Times the Basic Search over a page-cached 2 GiB FAT32 image (20,000 files in 2,000 folders,
# some of them deleted) against The Sleuth Kit's fls listing the same image, side by side, and
# prints the time ratio and quendrix's peak RSS.
#   bench/fsrecovery/basic_vs_fls.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# WORKDIR keeps the image between runs (default: a temporary folder, removed at the end).
# Needs mkfs.fat, mtools, fls (package sleuthkit) and /usr/bin/time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
command -v fls >/dev/null || { echo "no fls; scripts/setup installs sleuthkit" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time; scripts/setup installs time" >&2; exit 1; }
if [ -n "${3:-}" ]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
img=$work/fat32.img
export MTOOLS_SKIP_CHECK=1

make_image() {
  local tree=$work/tree t s f
  rm -rf "$tree" "$img"
  # 40 top folders, each with 10 files and 49 subfolders of 10 files: 2,000 folders,
  # 20,000 files of 1 to 16 KiB, with long mixed-case names.
  mkdir -p "$tree"
  head -c 16384 /dev/urandom >"$work/content"
  for ((t = 1; t <= 40; t++)); do
    local top
    top=$(printf '%s/Top Folder %02d' "$tree" "$t")
    mkdir -p "$top"
    for ((s = 0; s <= 49; s++)); do
      local dir=$top
      if ((s > 0)); then
        dir=$(printf '%s/Sub Folder %02d' "$top" "$s")
        mkdir -p "$dir"
      fi
      for ((f = 1; f <= 10; f++)); do
        head -c $(((t * 131 + s * 17 + f * 1031) % 16384 + 1024)) "$work/content" \
          >"$(printf '%s/Picture %02d-%02d-%02d.jpg' "$dir" "$t" "$s" "$f")"
      done
    done
  done
  # Real bytes in the data area, not a sparse file: the kernel would hand back holes without
  # touching the cache.
  head -c 2G /dev/urandom >"$img"
  mkfs.fat -F 32 -s 8 -n BENCH "$img" >/dev/null
  mcopy -s -i "$img" "$tree"/* ::/
  # Deleted: every fifth subfolder of the first eight top folders (with their files), and the
  # first file of every folder of the next eight.
  local gone=() memos=()
  for ((t = 1; t <= 8; t++)); do
    for ((s = 5; s <= 49; s += 5)); do gone+=("$(printf '::/Top Folder %02d/Sub Folder %02d' "$t" "$s")"); done
  done
  mdeltree -i "$img" "${gone[@]}"
  for ((t = 9; t <= 16; t++)); do
    for ((s = 1; s <= 49; s++)); do
      memos+=("$(printf '::/Top Folder %02d/Sub Folder %02d/Picture %02d-%02d-01.jpg' "$t" "$s" "$t" "$s")")
    done
  done
  mdel -i "$img" "${memos[@]}"
  rm -rf "$tree"
}

[ -s "$img" ] || make_image
cat "$img" >/dev/null  # into the page cache
cat "$img" >/dev/null

# Runs "$@" under /usr/bin/time -v; prints "seconds peak_rss_KiB".
measure() {
  local log=$work/time.log
  /usr/bin/time -v "$@" >/dev/null 2>"$log" || true
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { rss = $2 }
    END { print s, rss }' "$log"
}

fls_best="" q_best="" q_rss=0
for ((r = 0; r < rounds; r++)); do
  read -r fs _ < <(measure fls -r -p "$img")
  read -r qs qrss < <(measure "$quendrix" -q basic "$img" --all --json)
  fls_best=$(printf '%s\n%s\n' "${fls_best:-$fs}" "$fs" | sort -g | head -1)
  q_best=$(printf '%s\n%s\n' "${q_best:-$qs}" "$qs" | sort -g | head -1)
  ((qrss > q_rss)) && q_rss=$qrss
done
files=$("$quendrix" -q basic "$img" --all --json | grep -o '"first_cluster"' | wc -l)
awk -v f="$fls_best" -v q="$q_best" -v rss="$q_rss" -v n="$files" 'BEGIN {
  printf "fls -r -p                   best %.2f s\n", f
  printf "quendrix basic --all --json best %.2f s  (%d files listed)\n", q, n
  printf "time ratio (quendrix / fls): %.2f  (target <= 1.5)\n", q / f
  printf "quendrix peak RSS: %.1f MiB  (target < 256)\n", rss / 1024
}'
