#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quendrix::storage {

// The fields of an NTFS boot sector, decoded once from its 512 bytes. The sector count keeps
// all 64 bits: volumes of 2 TiB and more count past 2^32.
struct NtfsBootSector {
  static constexpr std::size_t kSize = 512;

  std::array<char, 8> oemId{};                  // 0x03: "NTFS    "
  std::uint16_t bytesPerSector = 0;             // 0x0B
  std::uint8_t sectorsPerCluster = 0;           // 0x0D
  std::uint8_t media = 0;                       // 0x15
  std::uint16_t sectorsPerTrack = 0;            // 0x18
  std::uint16_t heads = 0;                      // 0x1A
  std::uint32_t hiddenSectors = 0;              // 0x1C
  std::uint64_t totalSectors = 0;               // 0x28
  std::uint64_t mftCluster = 0;                 // 0x30
  std::uint64_t mftMirrorCluster = 0;           // 0x38
  std::int8_t clustersPerFileRecord = 0;        // 0x40: negative: 2^-n bytes
  std::uint32_t clustersPerIndexRecordRaw = 0;  // 0x44, the whole 32-bit field
  std::uint64_t serialNumber = 0;               // 0x48
  std::uint16_t signature = 0;                  // 0x1FE

  // nullopt when fewer than 512 bytes are given.
  static std::optional<NtfsBootSector> decode(std::span<const std::byte> sector);

  // The byte at 0x44 as a signed count: negative is a power of two in bytes.
  std::int8_t clustersPerIndexRecord() const {
    return static_cast<std::int8_t>(clustersPerIndexRecordRaw & 0xFF);
  }
  bool hasBootSignature() const { return signature == 0xAA55; }
  std::string_view oem() const { return {oemId.data(), oemId.size()}; }
};

}  // namespace quendrix::storage
