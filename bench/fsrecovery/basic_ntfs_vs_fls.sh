#!/usr/bin/env bash
# Times the Basic Search over a page-cached NTFS image (50,000 files in 5,000 folders, some
# of them deleted) against The Sleuth Kit's fls listing the same image, side by side, and
# prints the time ratio and quendrix's peak RSS.
#   bench/fsrecovery/basic_ntfs_vs_fls.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# WORKDIR keeps the image between runs (default: a temporary folder, removed at the end).
# Needs mkntfs and ntfs-3g with a working FUSE, fls (package sleuthkit) and /usr/bin/time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
command -v fls >/dev/null || { echo "no fls; scripts/setup installs sleuthkit" >&2; exit 1; }
command -v ntfs-3g >/dev/null || { echo "no ntfs-3g; scripts/setup installs it" >&2; exit 1; }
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
img=$work/ntfs.img
mnt=$work/mnt

[ -s "$img" ] || make_ntfs_image "$img" "$mnt"
compare_with_fls "$quendrix" "$img" "$rounds" "$work" '"record":'
