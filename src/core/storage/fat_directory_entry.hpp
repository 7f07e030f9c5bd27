#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quendrix::storage {

// A 32-byte short (8.3) entry of a FAT directory, decoded once. A long-name entry has the
// same size and attributes 0x0F; FatLongNameEntry decodes its other fields.
struct FatDirectoryEntry {
  static constexpr std::size_t kSize = 32;
  static constexpr std::uint8_t kEndOfDirectory = 0x00;
  static constexpr std::uint8_t kDeletedMark = 0xE5;
  static constexpr std::uint8_t kLongNameAttributes = 0x0F;
  static constexpr std::uint8_t kDirectoryAttribute = 0x10;

  std::array<std::uint8_t, 8> name{};       // 0, blank-padded; name[0] 0 ends the directory
  std::array<std::uint8_t, 3> extension{};  // 8, blank-padded
  std::uint8_t attributes = 0;              // 11
  std::uint8_t caseFlags = 0;               // 12
  std::uint8_t creationTenths = 0;          // 13
  std::uint16_t creationTime = 0;           // 14
  std::uint16_t creationDate = 0;           // 16
  std::uint16_t accessDate = 0;             // 18
  std::uint16_t firstClusterHigh = 0;       // 20 (FAT32)
  std::uint16_t writeTime = 0;              // 22
  std::uint16_t writeDate = 0;              // 24
  std::uint16_t firstClusterLow = 0;        // 26
  std::uint32_t size = 0;                   // 28

  // nullopt when fewer than 32 bytes are given.
  static std::optional<FatDirectoryEntry> decode(std::span<const std::byte> entry);

  bool endOfDirectory() const { return name[0] == kEndOfDirectory; }
  bool deleted() const { return name[0] == kDeletedMark; }
  bool isLongName() const { return attributes == kLongNameAttributes; }
  bool isDirectory() const { return (attributes & kDirectoryAttribute) != 0; }
  // FAT32 joins both words; FAT16 has the low word alone.
  std::uint32_t firstCluster(bool fat32) const {
    return fat32 ? (std::uint32_t{firstClusterHigh} << 16) | firstClusterLow : firstClusterLow;
  }
  // The 11 name and extension bytes, as the long-name checksum covers them.
  std::array<std::uint8_t, 11> shortName() const;
};

}  // namespace quendrix::storage
