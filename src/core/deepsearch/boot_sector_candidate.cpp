#include "deepsearch/boot_sector_candidate.hpp"

#include <algorithm>
#include <string_view>

#include "storage/fat_boot_sector.hpp"
#include "storage/ntfs_boot_sector.hpp"

namespace quendrix::deepsearch {
namespace {

using storage::FileSystemKind;

// The decoded views of one sector; both read the same 512 bytes.
struct Views {
  storage::FatBootSector fat;
  storage::NtfsBootSector ntfs;

  // "32" at 0x55 and "16" at 0x39: the last two characters of "FAT32" at 0x52 and of "FAT16"
  // at 0x36. "NTFS" at 3.
  bool saysFat32() const { return fat.fat32Type().substr(3, 2) == "32"; }
  bool saysFat16() const { return fat.fat16Type().substr(3, 2) == "16"; }
  bool saysNtfs() const { return ntfs.oem().starts_with("NTFS"); }
};

std::optional<Views> decode(std::span<const std::byte> sector) {
  auto fat = storage::FatBootSector::decode(sector);
  auto ntfs = storage::NtfsBootSector::decode(sector);
  if (!fat || !ntfs) return std::nullopt;
  return Views{*fat, *ntfs};
}

// The partition from at over count sectors; nullopt when its end would pass the last sector
// number.
std::optional<BootSectorCandidate> spanning(FileSystemKind kind, storage::SectorNumber at,
                                            std::uint64_t count) {
  if (count > ~std::uint64_t{0} - at) return std::nullopt;
  return BootSectorCandidate{kind, at, at + count};
}

}  // namespace

std::optional<BootSectorCandidate> examineDiskSector(std::span<const std::byte> sector,
                                                     storage::SectorNumber at) {
  const auto v = decode(sector);
  if (!v) return std::nullopt;
  if (v->saysFat32()) return spanning(FileSystemKind::Fat32, at, v->fat.totalSectors());
  if (v->saysFat16()) return spanning(FileSystemKind::Fat16, at, v->fat.totalSectors());
  if (v->saysNtfs()) {
    if (v->ntfs.totalSectors == 0) return std::nullopt;
    return spanning(FileSystemKind::Ntfs, at, v->ntfs.totalSectors);
  }
  return std::nullopt;
}

std::optional<BootSectorCandidate> examineDriveSector(std::span<const std::byte> sector,
                                                      storage::SectorNumber at,
                                                      std::uint64_t driveSectors) {
  const auto v = decode(sector);
  if (!v) return std::nullopt;
  if (v->saysNtfs()) {
    const std::uint64_t count = std::min(v->ntfs.totalSectors, driveSectors);
    if (count == 0) return std::nullopt;
    return spanning(FileSystemKind::Ntfs, at, count);
  }
  if (v->saysFat16()) return spanning(FileSystemKind::Fat16, at, v->fat.totalSectors());
  if (v->saysFat32()) return spanning(FileSystemKind::Fat32, at, v->fat.totalSectors());
  return std::nullopt;
}

}  // namespace quendrix::deepsearch
