#pragma once

#include <cstdint>

#include "storage/sector.hpp"

namespace quendrix::storage {

// A disk's layout as the platform reports it, or the usual 255 heads x 63 sectors per track
// laid over its size. Only the cylinder scan of the partition search and the disk's details
// use it; sizes and positions always come from the exact 512-byte sector count.
struct DiskGeometry {
  std::uint64_t cylinders = 0;
  std::uint32_t heads = 0;  // tracks per cylinder
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t bytesPerSector = kSectorSize;

  // 255 x 63 over a count of 512-byte sectors.
  static DiskGeometry synthesized(std::uint64_t totalSectors);
  // 255 x 63 over a size in bytes, for a device with the given sector size (0: 512).
  static DiskGeometry synthesizedForBytes(std::uint64_t sizeBytes, std::uint32_t bytesPerSector);

  friend bool operator==(const DiskGeometry&, const DiskGeometry&) = default;
};

}  // namespace quendrix::storage
