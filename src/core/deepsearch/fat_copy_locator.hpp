#pragma once

#include "deepsearch/found_file_system_table.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

// Looks for the two FAT copies of a found file system before its Cluster0Start: from
// Cluster0Start - 30000 (FAT32) or - 550 (FAT16), or from sector 63 when Cluster0Start is not
// larger than that, the first sector beginning 0xF8 0xFF 0xFF is the first FAT and the next
// one the second. With both, SPF is their distance and Root Start becomes the sector after the
// second FAT on FAT16, cluster 2 on FAT32. The row is marked located either way. `volume`
// starts at sector 0 of the scanned device.
void locateFatCopies(storage::Volume& volume, FoundFileSystem& fs);

}  // namespace quendrix::deepsearch
