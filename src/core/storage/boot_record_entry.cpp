/*
 * Reads the status, type, first sector and sector count of one 16-byte partition entry, after a
 * size check.
 */
#include "storage/boot_record_entry.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::storage {

std::optional<BootRecordEntry> BootRecordEntry::decode(std::span<const std::byte> entry) {
  if (entry.size() < kSize) return std::nullopt;
  BootRecordEntry e;
  e.status = u8Or0(entry, 0);
  e.type = u8Or0(entry, 4);
  // These 32-bit fields sit at offsets 8 and 12 and are read little-endian.
  e.firstSector = u32Or0(entry, 8);
  e.sectorCount = u32Or0(entry, 12);
  return e;
}

}  // namespace quendrix::storage
