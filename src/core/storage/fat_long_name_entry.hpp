#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quendrix::storage {

// A 32-byte long-name entry of a FAT directory (attributes 0x0F). Each holds 13 UTF-16 code
// units of the name, at byte offsets 1 to 10, 14 to 25 and 28 to 31, in that order; the
// entries of one name precede its short entry, the last part first.
struct FatLongNameEntry {
  static constexpr std::size_t kSize = 32;
  static constexpr std::size_t kUnits = 13;
  static constexpr std::uint8_t kLastPartFlag = 0x40;

  std::uint8_t order = 0;  // 0: sequence number from 1, 0x40 on the last part
  std::array<std::uint16_t, kUnits> units{};
  std::uint8_t attributes = 0;        // 11: 0x0F
  std::uint8_t type = 0;              // 12: 0
  std::uint8_t checksum = 0;          // 13: of the short entry's 11 name bytes
  std::uint16_t firstClusterLow = 0;  // 26: 0

  // nullopt when fewer than 32 bytes are given.
  static std::optional<FatLongNameEntry> decode(std::span<const std::byte> entry);

  bool lastPart() const { return (order & kLastPartFlag) != 0; }
  std::uint8_t sequence() const { return order & 0x1F; }
};

// The checksum a long name carries of its short entry's 11 name and extension bytes.
std::uint8_t longNameChecksum(std::span<const std::uint8_t, 11> shortName);

}  // namespace quendrix::storage
