#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "storage/boot_sector_recognition.hpp"
#include "storage/sector.hpp"

namespace quendrix::deepsearch {

// A sector that passed the boot-sector tests of a partition search, with the partition it
// describes: from its own sector to its own sector plus the volume's sector count.
struct BootSectorCandidate {
  storage::FileSystemKind kind = storage::FileSystemKind::Fat16;
  storage::SectorNumber start = 0;
  storage::SectorNumber end = 0;
};

// The disk search tests "32" at 0x55, then "16" at 0x39, then "NTFS" at 3.
std::optional<BootSectorCandidate> examineDiskSector(std::span<const std::byte> sector,
                                                     storage::SectorNumber at);

// The logical-drive search tests "NTFS" at 3 first, then "16" at 0x39, then "32" at 0x55. An
// NTFS count of 0 is passed over, and one larger than the drive is cut down to the drive.
// (The disk search passes over an NTFS count of 0 as well. Both pass over a count that would
// carry the end past the last sector number.)
std::optional<BootSectorCandidate> examineDriveSector(std::span<const std::byte> sector,
                                                      storage::SectorNumber at,
                                                      std::uint64_t driveSectors);

}  // namespace quendrix::deepsearch
