/*
 * Gives a disk without reported geometry the usual layout of 255 heads and 63 sectors per track,
 * with the cylinder count taken from its size.
 */
#include "storage/disk_geometry.hpp"

namespace quendrix::storage {
namespace {

constexpr std::uint32_t kHeads = 255;
constexpr std::uint32_t kSectorsPerTrack = 63;

}  // namespace

DiskGeometry DiskGeometry::synthesized(std::uint64_t totalSectors) {
  // The heads, sectors per track and 512-byte sector size are borrowed from the byte form; only
  // the cylinders are replaced.
  DiskGeometry g = synthesizedForBytes(0, kSectorSize);
  // There are 16065 sectors per cylinder, so 1000000 sectors give 62 cylinders and the remainder
  // is dropped.
  g.cylinders = totalSectors / (std::uint64_t{kHeads} * kSectorsPerTrack);
  return g;
}

DiskGeometry DiskGeometry::synthesizedForBytes(std::uint64_t sizeBytes,
                                               std::uint32_t bytesPerSector) {
  DiskGeometry g;
  g.heads = kHeads;
  g.sectorsPerTrack = kSectorsPerTrack;
  // A reported sector size of 0 falls back to 512, which also keeps the division below from
  // dividing by zero.
  g.bytesPerSector = bytesPerSector == 0 ? kSectorSize : bytesPerSector;
  g.cylinders = sizeBytes / (std::uint64_t{kHeads} * kSectorsPerTrack * g.bytesPerSector);
  return g;
}

}  // namespace quendrix::storage
