#pragma once

#include <cstdint>
#include <string>

#include "storage/disk_geometry.hpp"

namespace quendrix::storage {

// The disk a partition reader or a partition search works on: where to read it, its number,
// its exact size in 512-byte sectors and its geometry.
struct DiskSource {
  std::string devicePath;
  std::uint32_t diskNumber = 0;
  std::uint64_t totalSectors = 0;
  DiskGeometry geometry;

  // "Disk" followed by the number, as the disk's details show it.
  std::string diskName() const { return "Disk" + std::to_string(diskNumber); }
};

}  // namespace quendrix::storage
