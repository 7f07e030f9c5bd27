/*
 * Scans the sectors just before a found file system's Cluster0Start for the first two that begin
 * like a FAT copy, and records their positions, SPF and root start in the row.
 */
#include "deepsearch/fat_copy_locator.hpp"

#include <algorithm>
#include <vector>

namespace quendrix::deepsearch {

void locateFatCopies(storage::Volume& volume, FoundFileSystem& fs) {
  fs.fatLocated = true;
  const std::uint64_t distance = fs.type == "FAT32" ? 30000 : 550;
  // Example: a FAT16 Cluster0Start of 1000 scans 450..999; one of 63 or less scans nothing.
  const std::uint64_t from = fs.cluster0Start > distance ? fs.cluster0Start - distance : 63;
  const std::uint64_t to = fs.cluster0Start;
  if (from >= to) return;
  constexpr std::uint32_t kChunk = 256;
  std::vector<std::byte> buffer(std::size_t{kChunk} * storage::kSectorSize);
  std::uint64_t found[2] = {0, 0};
  int count = 0;
  for (std::uint64_t at = from; at < to && count < 2;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, to - at));
    // Volume offsets are relative to firstSector(), so absolute sectors are shifted before each
    // read.
    if (!volume.readSectors(at - volume.firstSector(), n, buffer)) {
      // Sector by sector, so that one bad sector does not hide the chunk.
      for (std::uint32_t i = 0; i < n && count < 2; ++i) {
        const auto s = volume.sector(at + i - volume.firstSector());
        if (s && (*s)[0] == std::byte{0xF8} && (*s)[1] == std::byte{0xFF} &&
            (*s)[2] == std::byte{0xFF}) {
          found[count++] = at + i;
        }
      }
    } else {
      for (std::uint32_t i = 0; i < n && count < 2; ++i) {
        const std::byte* s = buffer.data() + std::size_t{i} * storage::kSectorSize;
        if (s[0] == std::byte{0xF8} && s[1] == std::byte{0xFF} && s[2] == std::byte{0xFF}) {
          found[count++] = at + i;
        }
      }
    }
    at += n;
  }
  if (count < 2) return;
  fs.firstFat = found[0];
  fs.secondFat = found[1];
  // The gap between the copies is taken as SPF, capped to 32 bits.
  fs.spf = static_cast<std::uint32_t>(std::min<std::uint64_t>(found[1] - found[0], 0xFFFFFFFFu));
  fs.rootStart = fs.type == "FAT32" ? 2 : found[1] + fs.spf;
}

}  // namespace quendrix::deepsearch
