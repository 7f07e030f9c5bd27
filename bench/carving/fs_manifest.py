#!/usr/bin/env python3
"""Writes a recall manifest for a disk image that holds a file system (a test image with an
answer key, the bundled sample card): every regular file The Sleuth Kit lists in it, deleted
ones and NTFS streams included, is copied out with icat, and those whose first bytes show a
type that carving looks for are listed, once per content.

  fs_manifest.py IMAGE OUTDIR
writes OUTDIR/originals/ and OUTDIR/manifest.tsv (path, 0, size, extension), the format
recall.py reads.
"""
import hashlib
import os
import re
import subprocess
import sys

MAGIC = [(b'\xff\xd8\xff', 0, 'jpg'), (b'\x89PNG\r\n\x1a\n', 0, 'png'), (b'GIF8', 0, 'gif'),
         (b'ftyp', 4, 'mp4'), (b'moov', 4, 'mov'), (b'mdat', 4, 'mov'), (b'RIFF', 0, 'avi'),
         (b'II*\x00', 0, 'tif'), (b'MM\x00*', 0, 'tif'), (b'BM', 0, 'bmp')]


def kind(data):
    for magic, at, ext in MAGIC:
        if data[at:at + len(magic)] == magic:
            if ext == 'mp4' and data[8:10] == b'qt':
                return 'mov'
            return ext
    return None


def partitions(image):
    """Start sectors of the file systems: the partitions mmls lists, or 0 for a bare one."""
    out = subprocess.run(['mmls', image], capture_output=True, text=True)
    starts = []
    for line in out.stdout.splitlines():
        m = re.match(r'\s*\d+:\s+\d+:\d+\s+(\d+)\s+\d+\s+\d+\s+(.*)', line)
        if m and not re.search(r'Unallocated|Table|Extended', m.group(2)):
            starts.append(int(m.group(1)))
    return starts or [0]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    image, out = sys.argv[1:]
    originals = os.path.join(out, 'originals')
    os.makedirs(originals, exist_ok=True)
    seen = set()
    rows = []
    for start in partitions(image):
        listing = subprocess.run(['fls', '-r', '-p', '-o', str(start), image],
                                 capture_output=True, text=True).stdout
        for line in listing.splitlines():
            m = re.match(r'[r-]/r (\* )?([0-9-]+)(\(realloc\))?:\t(.*)', line)
            if not m:
                continue
            address, name = m.group(2), m.group(4)
            data = subprocess.run(['icat', '-o', str(start), image, address],
                                  capture_output=True).stdout
            ext = kind(data)
            if ext is None or len(data) < 512:
                continue
            digest = hashlib.md5(data).hexdigest()
            if digest in seen:
                continue
            seen.add(digest)
            path = os.path.join(originals, '%d_%s_%s' % (start, address,
                                                          re.sub(r'[^\w.-]', '_', name)))
            with open(path, 'wb') as f:
                f.write(data)
            rows.append('%s\t0\t%d\t%s\n' % (os.path.abspath(path), len(data), ext))
    with open(os.path.join(out, 'manifest.tsv'), 'w') as f:
        f.writelines(rows)
    print('%d originals' % len(rows))


if __name__ == '__main__':
    main()
