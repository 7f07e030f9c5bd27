# The images the file-system benchmarks share. Source this file; each function makes one image.

# make_ntfs_image IMG MNT: a 1 GiB NTFS image filled through ntfs-3g (needs a working FUSE).
make_ntfs_image() {
  local img=$1 mnt=$2 t s f top dir
  rm -f "$img"
  mkdir -p "$mnt"
  # Real bytes, not a sparse file: the kernel would hand back holes without touching the cache.
  head -c 1G /dev/urandom >"$img"
  mkntfs -F -q -Q -s 512 -c 4096 -L BENCH "$img" >/dev/null 2>&1
  ntfs-3g "$img" "$mnt"
  # 50 top folders of 100 subfolders with 10 files each: 5,050 folders and 50,000 files of
  # 200 to 3,000 bytes (some resident in their records, some not), with long names.
  local body
  body=$(head -c 3000 /dev/zero | tr '\0' 'q')
  for ((t = 1; t <= 50; t++)); do
    top=$(printf '%s/Top Folder %02d' "$mnt" "$t")
    mkdir "$top"
    for ((s = 1; s <= 100; s++)); do
      dir=$(printf '%s/Sub Folder %03d' "$top" "$s")
      mkdir "$dir"
      for ((f = 1; f <= 10; f++)); do
        printf '%s' "${body:0:$(((t * 131 + s * 17 + f * 1031) % 2800 + 200))}" \
          >"$(printf '%s/Picture %02d-%03d-%02d.jpg' "$dir" "$t" "$s" "$f")"
      done
    done
  done
  # Deleted: every tenth subfolder of the first ten top folders (with their files), and the
  # first file of every folder of the next ten.
  for ((t = 1; t <= 10; t++)); do
    for ((s = 10; s <= 100; s += 10)); do rm -r "$(printf '%s/Top Folder %02d/Sub Folder %03d' "$mnt" "$t" "$s")"; done
  done
  for ((t = 11; t <= 20; t++)); do
    for ((s = 1; s <= 100; s++)); do
      rm "$(printf '%s/Top Folder %02d/Sub Folder %03d/Picture %02d-%03d-01.jpg' "$mnt" "$t" "$s" "$t" "$s")"
    done
  done
  fusermount -u "$mnt"
}


# make_fat32_image IMG WORK: a 2 GiB FAT32 image filled with mtools; WORK holds scratch files.
make_fat32_image() {
  local img=$1 work=$2 tree=$2/tree t s f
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

# compare_with_fls QUENDRIX IMG ROUNDS WORK PATTERN: times `quendrix basic --all --json` against
# `fls -r -p` on the page-cached IMG, best of ROUNDS each, and prints the ratio and quendrix's
# peak RSS; PATTERN counts the files in quendrix's JSON.
compare_with_fls() {
  local quendrix=$1 img=$2 rounds=$3 work=$4 pattern=$5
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
  files=$("$quendrix" -q basic "$img" --all --json | grep -o "$pattern" | wc -l)
  awk -v f="$fls_best" -v q="$q_best" -v rss="$q_rss" -v n="$files" 'BEGIN {
    printf "fls -r -p                   best %.2f s\n", f
    printf "quendrix basic --all --json best %.2f s  (%d files listed)\n", q, n
    printf "time ratio (quendrix / fls): %.2f  (target <= 1.5)\n", q / f
    printf "quendrix peak RSS: %.1f MiB  (target < 256)\n", rss / 1024
  }'
}
