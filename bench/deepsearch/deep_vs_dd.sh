#!/usr/bin/env bash
# Times the Deep scan against dd over the same page-cached 2 GiB image, side by side:
#   dd bs=1M | deep --type FAT32 | deep --type NTFS
# and prints each scan's throughput as a ratio of dd's. Target: >= 0.8 for both.
#
#   bench/deepsearch/deep_vs_dd.sh [BIN_DIR] [IMAGE]
#
# Without IMAGE a 2 GiB image of random bytes is made once and kept in
# $QUENDRIX_BENCH_DIR (default /tmp/quendrix-deep-bench). ROUNDS (default 3); the best counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
quendrix=$bin/quendrix
rounds=${ROUNDS:-3}
[ -x "$quendrix" ] || { echo "bench: no $quendrix; build first" >&2; exit 1; }
work=${QUENDRIX_BENCH_DIR:-/tmp/quendrix-deep-bench}
mkdir -p "$work"
if [ -n "${2:-}" ]; then
  img=$2
else
  img=$work/random-2g.img
  if [ ! -f "$img" ] || [ "$(stat -c %s "$img")" -ne 2147483648 ]; then
    echo "bench: making $img (once)"
    head -c 2G /dev/urandom >"$img.part"
    mv "$img.part" "$img"
  fi
fi
bytes=$(stat -c %s "$img")
cat "$img" >/dev/null
cat "$img" >/dev/null

seconds() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "bench: '$*' exited with $?" >&2
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}
names=(dd deep-fat32 deep-ntfs)
run() {
  case $1 in
    dd) seconds dd if="$img" of=/dev/null bs=1M ;;
    deep-fat32) seconds "$quendrix" -q deep "$img" --type FAT32 ;;
    deep-ntfs) seconds "$quendrix" -q deep "$img" --type NTFS ;;
  esac
}
declare -A best
for ((r = 1; r <= rounds; r++)); do
  for n in "${names[@]}"; do
    t=$(run "$n")
    if [ -z "${best[$n]:-}" ] || awk -v a="$t" -v b="${best[$n]}" 'BEGIN { exit !(a < b) }'; then
      best[$n]=$t
    fi
  done
done
for n in "${names[@]}"; do
  awk -v n="$n" -v t="${best[$n]}" -v d="${best[dd]}" -v b="$bytes" \
    'BEGIN { printf "%-12s %7.2f s  %8.1f MB/s  ratio %.2f\n", n, t, b / t / 1e6, d / t }'
done
