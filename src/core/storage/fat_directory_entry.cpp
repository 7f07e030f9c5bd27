/*
 * Decodes a 32-byte FAT directory entry field by field and rebuilds its 11-byte short name for the
 * long-name checksum. Decoding does not tell short entries from long-name ones; only the
 * attributes do.
 */
#include "storage/fat_directory_entry.hpp"

#include <algorithm>

#include "storage/little_endian.hpp"

namespace quendrix::storage {

std::optional<FatDirectoryEntry> FatDirectoryEntry::decode(std::span<const std::byte> entry) {
  if (entry.size() < kSize) return std::nullopt;
  FatDirectoryEntry e;
  for (std::size_t i = 0; i < e.name.size(); ++i) e.name[i] = u8Or0(entry, i);
  for (std::size_t i = 0; i < e.extension.size(); ++i) e.extension[i] = u8Or0(entry, 8 + i);
  e.attributes = u8Or0(entry, 11);
  e.caseFlags = u8Or0(entry, 12);
  e.creationTenths = u8Or0(entry, 13);
  e.creationTime = u16Or0(entry, 14);
  e.creationDate = u16Or0(entry, 16);
  e.accessDate = u16Or0(entry, 18);
  e.firstClusterHigh = u16Or0(entry, 20);
  e.writeTime = u16Or0(entry, 22);
  e.writeDate = u16Or0(entry, 24);
  e.firstClusterLow = u16Or0(entry, 26);
  e.size = u32Or0(entry, 28);
  return e;
}

// Name bytes land at 0 to 7 and extension bytes at 8 to 10, with blanks kept and no dot added,
// which is the form the checksum expects.
std::array<std::uint8_t, 11> FatDirectoryEntry::shortName() const {
  std::array<std::uint8_t, 11> out{};
  std::copy(name.begin(), name.end(), out.begin());
  std::copy(extension.begin(), extension.end(), out.begin() + 8);
  return out;
}

}  // namespace quendrix::storage
