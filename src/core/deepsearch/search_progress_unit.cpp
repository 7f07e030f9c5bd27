/*
 * Gives the number of bytes one counted unit of partition-search progress covers, so that a speed
 * display can turn counts into bytes.
 */
#include "deepsearch/search_progress_unit.hpp"

#include "deepsearch/disk_partition_search.hpp"
#include "storage/sector.hpp"

namespace quendrix::deepsearch {

std::uint64_t diskSearchProgressUnitBytes(PartitionSearchMode mode,
                                          const storage::DiskSource& disk) {
  if (mode != PartitionSearchMode::Standard) return storage::kSectorSize;
  const CylinderLayout layout = cylinderLayout(disk.geometry, disk.totalSectors);
  // One cylinder: with 255 heads and 63 sectors per track, a unit is 16065 sectors.
  return std::uint64_t{layout.heads} * layout.sectorsPerTrack * storage::kSectorSize;
}

std::uint64_t driveSearchProgressUnitBytes() {
  return storage::kSectorSize;
}

}  // namespace quendrix::deepsearch
