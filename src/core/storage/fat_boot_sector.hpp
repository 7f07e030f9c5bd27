#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quendrix::storage {

// The fields of a FAT16 or FAT32 boot sector, decoded once from its 512 bytes. Nothing here is
// checked for sense: the readers and recognisers apply their own rules to the values.
struct FatBootSector {
  static constexpr std::size_t kSize = 512;

  std::array<char, 8> oemName{};        // 0x03
  std::uint16_t bytesPerSector = 0;     // 0x0B
  std::uint8_t sectorsPerCluster = 0;   // 0x0D
  std::uint16_t reservedSectors = 0;    // 0x0E
  std::uint8_t fatCount = 0;            // 0x10
  std::uint16_t rootEntryCount = 0;     // 0x11 (FAT16)
  std::uint16_t totalSectors16 = 0;     // 0x13
  std::uint8_t media = 0;               // 0x15
  std::uint16_t sectorsPerFat16 = 0;    // 0x16 (FAT16)
  std::uint16_t sectorsPerTrack = 0;    // 0x18
  std::uint16_t heads = 0;              // 0x1A
  std::uint32_t hiddenSectors = 0;      // 0x1C
  std::uint32_t totalSectors32 = 0;     // 0x20
  std::uint32_t sectorsPerFat32 = 0;    // 0x24 (FAT32)
  std::uint32_t rootCluster = 0;        // 0x2C (FAT32)
  std::uint16_t fsInfoSector = 0;       // 0x30 (FAT32)
  std::uint16_t backupBootSector = 0;   // 0x32 (FAT32)
  std::array<char, 8> fat16TypeText{};  // 0x36: "FAT16   " on a FAT16 volume
  std::array<char, 8> fat32TypeText{};  // 0x52: "FAT32   " on a FAT32 volume
  std::uint16_t signature = 0;          // 0x1FE: 0xAA55 when the sector ends with 0x55 0xAA

  // nullopt when fewer than 512 bytes are given.
  static std::optional<FatBootSector> decode(std::span<const std::byte> sector);

  // The volume's sector count: the 16-bit field, or the 32-bit one when that is 0 (volumes of
  // 65,536 sectors and more).
  std::uint32_t totalSectors() const {
    return totalSectors16 != 0 ? totalSectors16 : totalSectors32;
  }
  bool hasBootSignature() const { return signature == 0xAA55; }
  std::string_view fat16Type() const { return {fat16TypeText.data(), fat16TypeText.size()}; }
  std::string_view fat32Type() const { return {fat32TypeText.data(), fat32TypeText.size()}; }
};

}  // namespace quendrix::storage
