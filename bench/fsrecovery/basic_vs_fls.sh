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
# shellcheck source=bench_images.sh
. "$root/bench/fsrecovery/bench_images.sh"
img=$work/fat32.img
export MTOOLS_SKIP_CHECK=1

[ -s "$img" ] || make_fat32_image "$img" "$work"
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
