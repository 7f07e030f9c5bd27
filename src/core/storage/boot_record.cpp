/*
 * Decodes a master or extended boot record from a sector of at least 512 bytes: four 16-byte
 * entries starting at 446, and the signature check.
 */
#include "storage/boot_record.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::storage {

std::optional<BootRecord> BootRecord::decode(std::span<const std::byte> sector) {
  if (sector.size() < kSize) return std::nullopt;
  BootRecord record;
  for (std::size_t i = 0; i < kEntries; ++i) {
    // The dereference holds because the size check above guarantees that every 16-byte slice is
    // there.
    record.entries[i] = *BootRecordEntry::decode(
        sector.subspan(kFirstEntry + i * BootRecordEntry::kSize, BootRecordEntry::kSize));
  }
  record.signature = u8Or0(sector, 510) == 0x55 && u8Or0(sector, 511) == 0xAA;
  return record;
}

}  // namespace quendrix::storage
