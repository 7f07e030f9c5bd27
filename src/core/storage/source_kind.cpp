/*
 * Decides whether a source is one volume or a partitioned disk by reading its sector 0 and testing
 * it as a volume boot sector. sourceKindOf lets an explicit user choice override that test.
 */
#include "storage/source_kind.hpp"

#include <array>

#include "storage/boot_sector_recognition.hpp"
#include "storage/read_sectors.hpp"

namespace quendrix::storage {

std::string volumeFileSystemAt(RawDeviceOpener& opener, std::string_view path) {
  std::array<std::byte, kSectorSize> sector{};
  if (!ReadSectors(opener, 1, path, 0, sector)) return {};
  if (!looksLikeVolumeBootSector(sector)) return {};
  if (auto kind = kindOf(recognizeBootSector(sector, false))) {
    return std::string(typeName(*kind));
  }
  // A sector that looks like a volume boot sector but that recognizeBootSector maps to no kind is
  // named exFAT when saysExfat holds, and FAT12 otherwise.
  return saysExfat(sector) ? "exFAT" : "FAT12";
}

SourceKind sourceKindOf(SourceKindChoice choice, RawDeviceOpener& opener, std::string_view path) {
  switch (choice) {
    case SourceKindChoice::Volume:
      return SourceKind::Volume;
    case SourceKindChoice::Disk:
      return SourceKind::Disk;
    case SourceKindChoice::BySectorZero:
      break;
  }
  // Only BySectorZero reaches here; a sector 0 that cannot be read also gives an empty name, and
  // so Disk.
  return volumeFileSystemAt(opener, path).empty() ? SourceKind::Disk : SourceKind::Volume;
}

}  // namespace quendrix::storage
