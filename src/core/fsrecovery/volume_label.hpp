#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// The label a FAT boot sector gives its volume: the 11 characters at 0x2B (FAT16) or 0x47
// (FAT32), when the extended boot signature 0x29 precedes them, without trailing spaces;
// empty when there is none or it is "NO NAME". Bytes that are no printable ASCII become '?'.
std::string fatBootLabel(std::span<const std::byte> bootSector, bool fat32);

// The name in the $VOLUME_NAME attribute (0x60) of a fixed-up $Volume record, as UTF-8;
// empty when it has none.
std::string ntfsVolumeName(std::span<const std::byte> record);

// The label of a volume of this type ("FAT16", "FAT32" or "NTFS"), read from its boot sector
// or, on NTFS, from the $Volume record in the MFT's first run; empty when it has none or it
// cannot be read.
std::string readVolumeLabel(storage::Volume& volume, std::string_view typeName);

}  // namespace quendrix::fsrecovery
