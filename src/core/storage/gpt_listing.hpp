#pragma once

#include "storage/disk_partition_table.hpp"
#include "storage/volume.hpp"

namespace quendrix::storage {

// Lists the partitions of the disk's GPT. The header (or its backup) says where the entry
// array lies and how many entries it holds; what is listed follows the listing's own rules:
// Microsoft reserved entries are passed over, the first entry with last LBA 0 ends the
// listing, and only entries whose boot sector names FAT32, FAT16 or NTFS are listed. An entry
// whose first LBA lies past its last, or whose last LBA is 2^64 - 1, is never a partition.
// A disk without a usable GPT lists nothing.
void listGptPartitions(Volume& disk, DiskPartitionTable& table);

}  // namespace quendrix::storage
