/*
 * Extracts the volume serial from a boot sector, trying the NTFS layout first and then the
 * FAT12/16 and FAT32 layouts, and reads that sector from a device path to get one.
 */
#include "storage/volume_serial.hpp"

#include <array>

#include "storage/fat_boot_sector.hpp"
#include "storage/little_endian.hpp"
#include "storage/ntfs_boot_sector.hpp"

namespace quendrix::storage {

std::optional<std::uint64_t> bootSectorSerial(std::span<const std::byte> sector) {
  const auto ntfs = NtfsBootSector::decode(sector);
  // When the NTFS decode gives nothing, the FAT layout is not tried either.
  if (!ntfs) return std::nullopt;
  if (ntfs->oem() == "NTFS    ") return ntfs->serialNumber;
  const auto fat = FatBootSector::decode(sector);
  if (!fat->hasBootSignature() || fat->bytesPerSector == 0) return std::nullopt;
  // FAT32 keeps no 16-bit sectors-per-FAT count; its extended fields lie 0x1C bytes later.
  const std::size_t extended = fat->sectorsPerFat16 == 0 ? 0x42 : 0x26;
  // The 32-bit volume ID follows the 0x29 signature: at 0x27 for FAT12/16 and at 0x43 for FAT32.
  if (u8Or0(sector, extended) != 0x29) return std::nullopt;
  return readU32(sector, extended + 1);
}

std::optional<std::uint64_t> volumeSerialAt(RawDeviceOpener& opener, std::string_view path,
                                            SectorNumber sector) {
  auto device = opener.open(path);
  if (!device) return std::nullopt;
  std::array<std::byte, kSectorSize> bytes{};
  const auto got = device->readAt(sectorToByte(sector), bytes);
  if (!got || *got != bytes.size()) return std::nullopt;
  // A sector that was read but has no serial gives 0, so nullopt means only that opening or
  // reading failed.
  return bootSectorSerial(bytes).value_or(0);
}

}  // namespace quendrix::storage
