#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "fsrecovery/volume_params.hpp"
#include "storage/sector.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// Where a FAT volume's parts lie, from its VolumeParams. The parameters give absolute sector
// numbers; the Volume the readers hold starts at the volume's first sector.

inline bool isFat32(const VolumeParams& params) {
  return params.fileSystemType == "FAT32";
}

// The first sector of cluster c (c >= 2); nullopt when the sum would overflow.
std::optional<storage::SectorNumber> clusterFirstSector(const VolumeParams& params,
                                                        std::uint64_t cluster);

// How many clusters the data area holds from cluster 2 to the volume's last sector; the
// chain walk takes no more links than this.
std::uint64_t clusterCount(const VolumeParams& params);

// One sector by its absolute number, through the volume's cache; nullopt before the volume
// or when the read fails.
std::optional<std::span<const std::byte, storage::kSectorSize>> absoluteSector(
    storage::Volume& volume, storage::SectorNumber absolute);

}  // namespace quendrix::fsrecovery
