#!/usr/bin/env bash
# Times the logical-drive partition search over images whose every sector is a FAT16 boot
# sector of its own (each with another serial number), at two sizes, and prints how the time
# grows with the size. Each sector is a partition that the search lists, so the found list
# grows with the image: the time must grow about as the size does (a ratio near 4 for four
# times the size), not as its square (near 16).
#   bench/partitions/hostile_boot_sectors.sh [BUILD_DIR] [SMALL_MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
small=${2:-16}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_image() {  # make_image FILE MIB
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, mib = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as out:
    for s in range(mib * 2048):
        sector = bytearray(512)
        sector[0x36:0x3B] = b"FAT16"
        sector[0x13] = 1                      # one sector
        sector[0x27:0x2B] = struct.pack("<I", s)  # serial number: each sector differs
        sector[510:512] = b"\x55\xaa"
        out.write(sector)
PY
}

seconds() {  # runs "$@" and prints the wall time in seconds
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

large=$((small * 4))
make_image "$work/small.img" "$small"
make_image "$work/large.img" "$large"
t_small=$(seconds "$quendrix" -q find-partitions "$work/small.img")
t_large=$(seconds "$quendrix" -q find-partitions "$work/large.img")
awk -v s="$t_small" -v l="$t_large" -v a="$small" -v b="$large" 'BEGIN {
  printf "%4d MiB, every sector a boot sector: %.3f s\n", a, s
  printf "%4d MiB, every sector a boot sector: %.3f s\n", b, l
  printf "time ratio for 4x the size: %.1f  (linear ~4, quadratic ~16)\n", l / s
}'
