#pragma once

#include <cstdint>

#include "deepsearch/partition_search_mode.hpp"
#include "storage/disk_source.hpp"

namespace quendrix::deepsearch {

// Bytes per unit of the done count that the partition searches report, for a display that
// shows their speed: the disk search's Standard mode counts cylinders, its Advanced mode and
// the logical-drive search count sectors.
std::uint64_t diskSearchProgressUnitBytes(PartitionSearchMode mode,
                                          const storage::DiskSource& disk);
std::uint64_t driveSearchProgressUnitBytes();

}  // namespace quendrix::deepsearch
