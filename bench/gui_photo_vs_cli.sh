#!/usr/bin/env bash
# The Photo search with live thumbnails against the command line, on the same page-cached image
# full of photos (made once with ImageMagick: each photo on a sector boundary, 1 MiB of random bytes after
# each):
#   bench/gui_photo_vs_cli.sh [BUILD_DIR] [IMAGE]
# Prints the best of ROUNDS (default 5) runs of each and the GUI's throughput as a ratio of the
# CLI's. Target: at least 0.90. General pass only (THOROUGH=1 for both passes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${ROUNDS:-5}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target quendrix gui_photo_bench >/dev/null
work=${QUENDRIX_BENCH_DIR:-/tmp/quendrix-gui-bench}
mkdir -p "$work"
photos=$work/photos.img
if [ -z "${2:-}" ] && [ ! -f "$photos" ]; then
  img=$photos
  echo "bench: making $img (once)"
  rm -f "$img.part"
  for i in $(seq 1 300); do
    convert -seed "$i" -size 800x600 "plasma:fractal" -quality 85 jpg:- >>"$img.part"
    # Each photo starts on a sector, as on a real card.
    size=$(stat -c %s "$img.part")
    head -c $(((512 - size % 512) % 512)) /dev/zero >>"$img.part"
    head -c 1M /dev/urandom >>"$img.part"
  done
  mv "$img.part" "$img"
fi
# One pass over 300 photos takes a fraction of a second, too short to time against the start-up
# of either program: by default the image holds them four times over (1200 photos, 1.3 GB).
img=${2:-$work/photos-x4.img}
if [ ! -f "$img" ]; then
  cat "$photos" "$photos" "$photos" "$photos" >"$img.part"
  mv "$img.part" "$img"
fi
cat "$img" >/dev/null
thorough=()
[ -n "${THOROUGH:-}" ] || thorough=(--no-thorough)
best_cli=999999 best_gui=999999
for _ in $(seq 1 "$rounds"); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  t0=$(date +%s.%N)
  "$build/bin/quendrix" photo "$img" --dest "$work/out" "${thorough[@]}" >/dev/null 2>&1
  t1=$(date +%s.%N)
  cli=$(echo "$t1 - $t0" | bc)
  rm -rf "$work/out" && mkdir -p "$work/out"
  read -r gui thumbs < <(QT_QPA_PLATFORM=offscreen "$build/bin/gui_photo_bench" "$img" "$work/out" 2>/dev/null)
  best_cli=$(echo "if ($cli < $best_cli) $cli else $best_cli" | bc)
  best_gui=$(echo "if ($gui < $best_gui) $gui else $best_gui" | bc)
done
rm -rf "$work/out"
echo "cli ${best_cli}s  gui ${best_gui}s (${thumbs} thumbnails)  gui/cli throughput $(echo "scale=3; $best_cli / $best_gui" | bc)"
