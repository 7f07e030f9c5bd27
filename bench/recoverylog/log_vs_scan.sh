#!/usr/bin/env bash
# Times what a recovery log saves: writing the log after a Basic Search, and loading it and
# listing every file, each against scanning the volume again.
#   bench/recoverylog/log_vs_scan.sh [BUILD_DIR] [ROUNDS] [WORKDIR]
# Two measures, each with a warm page cache (the image read twice beforehand) and a cold one
# (sync; echo 3 > /proc/sys/vm/drop_caches before each timed step; needs root, otherwise the
# cold runs are left out and the output says so):
# - in one process, the driver log_bench (bench/recoverylog/log_bench.cpp, built on demand in
#   BUILD_DIR) times the scan, encoding, writing (with its fsync), loading and listing apart;
# - whole CLI processes: basic --tree, basic --tree --save-log, basic --all and
#   basic --load-log --all.
# - both measures again, cold, with the image behind a read-only loop device whose reads are
#   throttled (cgroup v1 blkio, or cgroup v2 io.max) to the speeds in LOG_BENCH_MBPS (default
#   "30 90 150": a USB 2 stick, a fast memory card, a hard disk), cache cold; the log itself
#   stays on WORKDIR's disk, as it would on the user's own drive. Needs root; left out otherwise.
# Best of ROUNDS each; the load average is printed beside the figures, since the machine may be
# shared. The image is the 50,000-file NTFS image of the file-system benchmarks (mkntfs, then
# ntfs-3g through FUSE). Without a working FUSE it is their 20,000-file FAT32 image (mtools)
# instead, and the output says so. WORKDIR keeps the image between runs (default: a temporary
# folder, removed at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
quendrix=$build/bin/quendrix
[ -x "$quendrix" ] || { echo "no $quendrix; run scripts/build first" >&2; exit 1; }
cmake --build "$build" --target log_bench >/dev/null
driver=$build/bin/log_bench
dev=
temporary=0
if [ -n "${3:-}" ]; then
  work=$3
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/quendrix-bench.XXXXXX")
  temporary=1
fi
cleanup() {
  leave_throttled 2>/dev/null || true
  if [ -n "$dev" ]; then losetup -d "$dev" 2>/dev/null || true; fi
  if [ "$temporary" = 1 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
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
log=$work/scan.DPR

can_drop() { [ -w /proc/sys/vm/drop_caches ]; }
drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}
warm_up() {
  cat "$img" >/dev/null
  cat "$img" >/dev/null
}

# Seconds of wall time "$@" takes, output discarded; with cold=1 the page cache is dropped first.
# A command that fails says so on stderr: its time would flatter the figures.
cold=0
seconds() {
  local start end
  [ "$cold" = 1 ] && drop_caches
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "FAILED (its time is not a measure): $*" >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
best() { printf '%s\n' "$@" | sort -g | head -1; }

# whole_process [SOURCE]: the CLI steps over SOURCE (default: the image).
whole_process() {
  local src=${1:-$img} scan=() scan_list=() scan_save=() load_list=() r
  for ((r = 0; r < rounds; r++)); do
    scan+=("$(seconds "$quendrix" -q basic "$src" --tree)")
    scan_save+=("$(seconds "$quendrix" -q basic "$src" --tree --save-log "$log")")
    scan_list+=("$(seconds "$quendrix" -q basic "$src" --all)")
    load_list+=("$(seconds "$quendrix" -q basic --load-log "$log" --all)")
  done
  local s ss sl ll size
  s=$(best "${scan[@]}")
  ss=$(best "${scan_save[@]}")
  sl=$(best "${scan_list[@]}")
  ll=$(best "${load_list[@]}")
  size=$(stat -c %s "$log")
  awk -v s="$s" -v ss="$ss" -v sl="$sl" -v ll="$ll" -v size="$size" 'BEGIN {
    w = ss - s; if (w < 0) w = 0
    printf "scan (basic --tree)                 best %.3f s\n", s
    printf "scan and write the log (--save-log) best %.3f s  -> writing %.3f s, log %.1f MiB\n", ss, w, size / 1048576
    printf "scan and list every file (--all)    best %.3f s\n", sl
    printf "load the log and list every file    best %.3f s\n", ll
    printf "writing / scanning again:           %.3f  (target < 0.1)\n", w / s
    printf "load and list / scan and list:      %.3f  (target < 0.1)\n", ll / sl
    printf "load and list / scan:               %.3f\n", ll / s
  }'
}

# in_process SOURCE [--cold]: the driver's steps over SOURCE.
in_process() {
  local src=$1 out
  shift
  out=$("$driver" "$src" "$log" "$rounds" "$@")
  echo "$out"
  echo "$out" | awk '$2 == "best" { t[$1] = $3 } END {
    printf "writing (encode + write) / scan:    %.3f  (target < 0.1)\n", (t["encode"] + t["write"]) / t["scan"]
    printf "load + list / scan + list:          %.3f  (target < 0.1)\n", (t["load"] + t["list-load"]) / (t["scan"] + t["list-scan"])
    printf "load + list / scan:                 %.3f\n", (t["load"] + t["list-load"]) / t["scan"]
  }'
}

echo "image: $kind"
echo
echo "== warm page cache, in one process ($(uptime | sed 's/.*load/load/'))"
warm_up
in_process "$img"
echo
echo "== warm page cache, whole processes ($(uptime | sed 's/.*load/load/'))"
warm_up
cold=0 whole_process
if can_drop; then
  echo
  echo "== cold page cache (dropped before each step), in one process ($(uptime | sed 's/.*load/load/'))"
  in_process "$img" --cold
  echo
  echo "== cold page cache (dropped before each step), whole processes ($(uptime | sed 's/.*load/load/'))"
  cold=1
  whole_process
  cold=0
else
  echo
  echo "(cold runs left out: /proc/sys/vm/drop_caches is not writable; run as root)"
fi

# The image as a throttled device: a read-only loop device, and this shell in a block-I/O
# cgroup that limits reads from it. Prints nothing and returns 1 when the machine cannot.
throttle_group=
home_group=  # the cgroup this shell came from, to go back to
attach_throttled() {
  local mbps=$1 dev=$2 bps majmin
  bps=$((mbps * 1000 * 1000))
  majmin=$(lsblk -dno MAJ:MIN "$dev" | tr -d ' ')
  if [ -d /sys/fs/cgroup/blkio ]; then
    home_group=/sys/fs/cgroup/blkio$(awk -F: '$2 ~ /(^|,)blkio(,|$)/ { print $3 }' /proc/self/cgroup)
    throttle_group=/sys/fs/cgroup/blkio/quendrix-log-bench
    mkdir -p "$throttle_group"
    echo "$majmin $bps" >"$throttle_group/blkio.throttle.read_bps_device" || return 1
  elif [ -f /sys/fs/cgroup/cgroup.controllers ]; then
    home_group=/sys/fs/cgroup$(awk -F: '$1 == "0" { print $3 }' /proc/self/cgroup)
    throttle_group=/sys/fs/cgroup/quendrix-log-bench
    echo +io >/sys/fs/cgroup/cgroup.subtree_control 2>/dev/null || true
    mkdir -p "$throttle_group"
    echo "$majmin rbps=$bps" >"$throttle_group/io.max" || return 1
  else
    return 1
  fi
  echo $$ >"$throttle_group/cgroup.procs"
}
leave_throttled() {
  [ -n "$throttle_group" ] || return 0
  echo $$ >"$home_group/cgroup.procs" 2>/dev/null ||
    echo $$ >"$(dirname "$throttle_group")/cgroup.procs"
  rmdir "$throttle_group" 2>/dev/null || true
  throttle_group=
}

if ! can_drop || ! command -v losetup >/dev/null; then
  echo
  echo "(throttled runs left out: they need root and losetup)"
else
  for mbps in ${LOG_BENCH_MBPS:-30 90 150}; do
    if ! dev=$(losetup -r -f --show "$img" 2>/dev/null); then
      dev=
      echo
      echo "(throttled runs left out: no free loop device for $img)"
      break
    fi
    if attach_throttled "$mbps" "$dev"; then
      echo
      echo "== $dev, reads throttled to $mbps MB/s, cold cache, in one process ($(uptime | sed 's/.*load/load/'))"
      in_process "$dev" --cold
      echo
      echo "== $dev, reads throttled to $mbps MB/s, cold cache, whole processes ($(uptime | sed 's/.*load/load/'))"
      cold=1
      whole_process "$dev"
      cold=0
      leave_throttled
    else
      echo
      echo "(throttled runs left out: no block-I/O cgroup to limit $dev)"
      break
    fi
    losetup -d "$dev"
    dev=
  done
fi
