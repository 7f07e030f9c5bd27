/*
 * Maps cluster numbers to absolute sectors, and absolute sectors to the volume's relative
 * numbering, guarding each product and sum against 64-bit overflow.
 */
#include "fsrecovery/fat_geometry.hpp"

#include <limits>

namespace quendrix::fsrecovery {

std::optional<storage::SectorNumber> clusterFirstSector(const VolumeParams& params,
                                                        std::uint64_t cluster) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // With spc 0 the test is skipped, and the product is then 0.
  if (params.spc != 0 && cluster > kMax / params.spc) return std::nullopt;
  const std::uint64_t offset = cluster * params.spc;
  if (params.cluster0Start > kMax - offset) return std::nullopt;
  return params.cluster0Start + offset;
}

std::uint64_t clusterCount(const VolumeParams& params) {
  if (params.spc == 0) return 0;
  const auto first = clusterFirstSector(params, 2);
  if (!first || *first > params.lastSector) return 0;
  // With cluster0Start 1000 and spc 8, cluster 2 starts at 1016; a lastSector of 1815 gives (1815
  // - 1016 + 1) / 8 = 100 clusters. A partial cluster at the end is not counted.
  return (params.lastSector - *first + 1) / params.spc;
}

std::optional<std::span<const std::byte, storage::kSectorSize>> absoluteSector(
    storage::Volume& volume, storage::SectorNumber absolute) {
  if (absolute < volume.firstSector()) return std::nullopt;
  return volume.sector(absolute - volume.firstSector());
}

}  // namespace quendrix::fsrecovery
