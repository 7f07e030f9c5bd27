#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quendrix::storage {

// The header of a GUID partition table, decoded once from its sector. Decoding checks only
// that the bytes are there; validity (signature, CRC, bounds) is asked for separately.
struct GptHeader {
  static constexpr std::size_t kMinSize = 92;

  bool signature = false;                // 0: "EFI PART"
  std::uint32_t revision = 0;            // 8
  std::uint32_t headerSize = 0;          // 12: bytes covered by the header CRC
  std::uint32_t headerCrc32 = 0;         // 16
  std::uint64_t currentLba = 0;          // 24: where this copy lies
  std::uint64_t backupLba = 0;           // 32: where the other copy lies
  std::uint64_t firstUsableLba = 0;      // 40
  std::uint64_t lastUsableLba = 0;       // 48
  std::array<std::byte, 16> diskGuid{};  // 56
  std::uint64_t entriesLba = 0;          // 72: first sector of the entry array
  std::uint32_t entryCount = 0;          // 80
  std::uint32_t entrySize = 0;           // 84
  std::uint32_t entriesCrc32 = 0;        // 88
  // The CRC-32 of the header's first headerSize bytes with its CRC field as zeros equals
  // headerCrc32 (false when headerSize is below 92 or past the sector).
  bool headerCrcMatches = false;

  // nullopt when fewer than 92 bytes are given.
  static std::optional<GptHeader> decode(std::span<const std::byte> sector);

  // The bytes of the entry array, count x size, in 64 bits.
  std::uint64_t entryArrayBytes() const { return std::uint64_t{entryCount} * entrySize; }
};

}  // namespace quendrix::storage
