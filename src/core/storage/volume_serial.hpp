#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::storage {

// The volume serial a boot sector carries: the FAT volume ID (at 0x27 on FAT12/16, at 0x43 on
// FAT32, each behind the extended boot signature 0x29) or the 64-bit NTFS serial at 0x48.
// nullopt for a sector that is neither, or has no serial.
std::optional<std::uint64_t> bootSectorSerial(std::span<const std::byte> sector);

// The serial of the volume whose boot sector lies at that sector of the path: nullopt when the
// path cannot be opened or the sector read, 0 when the sector carries no serial.
std::optional<std::uint64_t> volumeSerialAt(RawDeviceOpener& opener, std::string_view path,
                                            SectorNumber sector);

}  // namespace quendrix::storage
