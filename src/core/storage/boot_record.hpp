#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "storage/boot_record_entry.hpp"

namespace quendrix::storage {

// A master boot record or an extended boot record: four partition entries from offset 446
// and the 0x55 0xAA signature at 510. An extended boot record uses its first two entries by
// convention; all four are decoded.
struct BootRecord {
  static constexpr std::size_t kSize = 512;
  static constexpr std::size_t kFirstEntry = 446;
  static constexpr std::size_t kEntries = 4;

  std::array<BootRecordEntry, kEntries> entries{};
  bool signature = false;  // bytes 510 and 511 are 0x55 0xAA

  // nullopt when fewer than 512 bytes are given.
  static std::optional<BootRecord> decode(std::span<const std::byte> sector);
};

}  // namespace quendrix::storage
