/*
 * Decides which file system a sector names, and maps between file system kinds, their names and
 * partition type bytes. recognizeBootSector decodes the sector both as a FAT boot sector and as an
 * NTFS one and checks the name fields in a fixed order. kindOf maps a match to a FileSystemKind.
 * looksLikeVolumeBootSector adds the exFAT and FAT12 names to that test so that a bare volume can
 * be told from a partitioned disk. The type-byte fallbacks are used only when no name is found.
 */
#include "storage/boot_sector_recognition.hpp"

#include <algorithm>
#include <string_view>

#include "storage/fat_boot_sector.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "storage/on_disk_bytes.hpp"

namespace quendrix::storage {

std::string_view typeName(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::Fat16:
      return "FAT16";
    case FileSystemKind::Fat32:
      return "FAT32";
    case FileSystemKind::Ntfs:
      return "NTFS";
  }
  // A value outside the three listed kinds gets an empty name.
  return {};
}

// The match is exact and case-sensitive: "FAT32" matches, "fat32" does not.
std::optional<FileSystemKind> kindFromTypeName(std::string_view name) {
  for (auto kind : {FileSystemKind::Fat16, FileSystemKind::Fat32, FileSystemKind::Ntfs}) {
    if (typeName(kind) == name) return kind;
  }
  return std::nullopt;
}

BootSectorMatch recognizeBootSector(std::span<const std::byte> sector, bool allowGptHeader) {
  const auto fat = FatBootSector::decode(sector);
  const auto ntfs = NtfsBootSector::decode(sector);
  // Both decodes must succeed before any name is looked at; if either fails, the result is None.
  if (!fat || !ntfs) return BootSectorMatch::None;
  // The FAT32 field is tested first, so a sector that carries both "FAT32" and "FAT16" is taken as
  // FAT32.
  if (fat->fat32Type().starts_with("FAT32")) return BootSectorMatch::Fat32;
  if (fat->fat16Type().starts_with("FAT16")) return BootSectorMatch::Fat16;
  if (ntfs->oem().starts_with("NTFS")) return BootSectorMatch::Ntfs;
  // The first three bytes of "EFI PART", the GPT header signature.
  if (allowGptHeader && hasTextAt(sector, 0, "EFI")) return BootSectorMatch::GptHeader;
  return BootSectorMatch::None;
}

// GptHeader and None have no file system kind, so both give nullopt.
std::optional<FileSystemKind> kindOf(BootSectorMatch match) {
  switch (match) {
    case BootSectorMatch::Fat32:
      return FileSystemKind::Fat32;
    case BootSectorMatch::Fat16:
      return FileSystemKind::Fat16;
    case BootSectorMatch::Ntfs:
      return FileSystemKind::Ntfs;
    default:
      return std::nullopt;
  }
}

bool hasBootSignature(std::span<const std::byte> sector) {
  return hasTextAt(sector, 510, "\x55\xAA");
}

bool saysExfat(std::span<const std::byte> sector) {
  // exFAT keeps its name where NTFS keeps its OEM identifier.
  const auto boot = NtfsBootSector::decode(sector);
  // All eight characters are compared, trailing spaces included.
  return boot && boot->oem() == "EXFAT   ";
}

bool looksLikeVolumeBootSector(std::span<const std::byte> sector) {
  if (!hasBootSignature(sector)) return false;
  const auto fat = FatBootSector::decode(sector);
  // FAT12 and exFAT are accepted here as volume boot sectors even though neither is a
  // FileSystemKind. GPT headers are left out because allowGptHeader is false.
  return recognizeBootSector(sector, false) != BootSectorMatch::None || saysExfat(sector) ||
         (fat && fat->fat16Type().starts_with("FAT12"));
}

std::optional<FileSystemKind> primaryTypeFallback(std::uint8_t partitionType) {
  switch (partitionType) {
    case 0x07:
      return FileSystemKind::Ntfs;
    case 0x04:
    case 0x06:
    case 0x0E:
      return FileSystemKind::Fat16;
    case 0x0B:
    case 0x0C:
      return FileSystemKind::Fat32;
    default:
      return std::nullopt;
  }
}

std::optional<FileSystemKind> logicalTypeFallback(std::uint8_t partitionType) {
  // Type 1 is accepted only for logical entries; every other byte goes to the primary table.
  if (partitionType == 0x01) return FileSystemKind::Fat16;
  return primaryTypeFallback(partitionType);
}

}  // namespace quendrix::storage
