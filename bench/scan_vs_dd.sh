#!/usr/bin/env bash
# Times the sequential scans against dd over the same page-cached 1 GiB image, side by side:
#   dd bs=1M | photo --no-thorough | photo (both passes) | find-partitions --mode advanced
# and prints each one's throughput as a ratio of dd's.
#
#   bench/scan_vs_dd.sh [BIN_DIR] [IMAGE]
#
# BIN_DIR holds quendrix and its signature files (default build/bin). IMAGE is an image to
# use as it is; without it a 1 GiB image of random bytes is made once and kept in
# $QUENDRIX_BENCH_DIR (default /tmp/quendrix-scan-bench) for later runs. ROUNDS (default 3)
# runs of each; the best one counts. Carved output goes to a scratch folder next to the
# image and is deleted after every run.
# Targets: photo --no-thorough and Advanced >= 0.95 of dd; photo (both passes) >= 0.45.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
quendrix=$bin/quendrix
rounds=${ROUNDS:-3}
[ -x "$quendrix" ] || { echo "bench: no $quendrix; build first" >&2; exit 1; }

work=${QUENDRIX_BENCH_DIR:-/tmp/quendrix-scan-bench}
mkdir -p "$work"
if [ -n "${2:-}" ]; then
  img=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
  img=$work/random-1g.img
  if [ ! -f "$img" ] || [ "$(stat -c %s "$img")" -ne 1073741824 ]; then
    echo "bench: making $img (once)"
    # Real data, not a sparse file: the kernel would hand back holes without using the cache.
    head -c 1G /dev/urandom >"$img.part"
    mv "$img.part" "$img"
  fi
fi
bytes=$(stat -c %s "$img")
out=$work/out
cat "$img" >/dev/null  # into the page cache
cat "$img" >/dev/null

seconds() {  # runs "$@" and prints the wall time in seconds
  local t0 t1
  rm -rf "$out"
  mkdir -p "$out"
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "bench: '$*' exited with $?" >&2
  t1=$(date +%s.%N)
  rm -rf "$out"
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

names=(dd photo-no-thorough photo find-partitions-advanced)
run() {
  case $1 in
    dd) seconds dd if="$img" of=/dev/null bs=1M ;;
    photo-no-thorough) seconds "$quendrix" -q photo "$img" --dest "$out" --no-thorough ;;
    photo) seconds "$quendrix" -q photo "$img" --dest "$out" ;;
    find-partitions-advanced) seconds "$quendrix" -q find-partitions "$img" --mode advanced --disk ;;
  esac
}

declare -A best
for ((r = 0; r < rounds; r++)); do
  for n in "${names[@]}"; do  # side by side: each round runs every command once
    t=$(run "$n")
    if [ -z "${best[$n]:-}" ] || awk -v a="$t" -v b="${best[$n]}" 'BEGIN { exit !(a < b) }'; then
      best[$n]=$t
    fi
  done
done

echo "image: $img ($((bytes / 1048576)) MiB), best of $rounds, binary $quendrix"
for n in "${names[@]}"; do
  target=""
  case $n in
    photo-no-thorough | find-partitions-advanced) target=">= 0.95" ;;
    photo) target=">= 0.45" ;;
  esac
  awk -v n="$n" -v t="${best[$n]}" -v d="${best[dd]}" -v b="$bytes" -v g="$target" 'BEGIN {
    printf "%-26s %7.3f s %8.1f MiB/s  ratio to dd %.2f %s\n", n, t, b / 1048576 / t, d / t,
      (g == "" ? "" : "(target " g ")")
  }'
done
