#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quendrix::storage {

// One 16-byte partition entry of a master or extended boot record. The first sector is
// relative to the disk in a master boot record and to the extended partition (or the
// record itself) in an extended one; the reader that follows the table decides.
struct BootRecordEntry {
  static constexpr std::size_t kSize = 16;

  std::uint8_t status = 0;  // 0x80: active
  std::uint8_t type = 0;    // 0: empty entry
  std::uint32_t firstSector = 0;
  std::uint32_t sectorCount = 0;

  // nullopt when fewer than 16 bytes are given.
  static std::optional<BootRecordEntry> decode(std::span<const std::byte> entry);

  bool empty() const { return type == 0; }
  // 5 and 0x0F mark an extended partition.
  bool isExtended() const { return type == 0x05 || type == 0x0F; }
};

}  // namespace quendrix::storage
