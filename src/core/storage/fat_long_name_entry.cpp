/*
 * Decodes the name units and fields of a FAT long-name entry, and computes the checksum that ties
 * such entries to their short entry.
 */
#include "storage/fat_long_name_entry.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::storage {
namespace {

// Byte offsets of the 13 code units.
constexpr std::array<std::size_t, FatLongNameEntry::kUnits> kUnitOffsets = {
    1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

}  // namespace

std::optional<FatLongNameEntry> FatLongNameEntry::decode(std::span<const std::byte> entry) {
  if (entry.size() < kSize) return std::nullopt;
  FatLongNameEntry e;
  e.order = u8Or0(entry, 0);
  for (std::size_t i = 0; i < kUnits; ++i) e.units[i] = u16Or0(entry, kUnitOffsets[i]);
  e.attributes = u8Or0(entry, 11);
  e.type = u8Or0(entry, 12);
  e.checksum = u8Or0(entry, 13);
  e.firstClusterLow = u16Or0(entry, 26);
  return e;
}

std::uint8_t longNameChecksum(std::span<const std::uint8_t, 11> shortName) {
  std::uint8_t sum = 0;
  for (std::uint8_t c : shortName) {
    // Rotates the sum right by one bit, then adds the byte, modulo 256: a sum of 0x03 becomes 0x81
    // before the add.
    sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + c);
  }
  return sum;
}

}  // namespace quendrix::storage
