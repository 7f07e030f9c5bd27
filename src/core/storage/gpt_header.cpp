/*
 * Decodes a GPT header and checks its CRC while decoding, so callers test headerCrcMatches rather
 * than recomputing it.
 */
#include "storage/gpt_header.hpp"

#include <vector>

#include "storage/crc32.hpp"
#include "storage/little_endian.hpp"
#include "storage/on_disk_bytes.hpp"

namespace quendrix::storage {

std::optional<GptHeader> GptHeader::decode(std::span<const std::byte> sector) {
  if (sector.size() < kMinSize) return std::nullopt;
  GptHeader h;
  h.signature = hasTextAt(sector, 0, "EFI PART");
  h.revision = u32Or0(sector, 8);
  h.headerSize = u32Or0(sector, 12);
  h.headerCrc32 = u32Or0(sector, 16);
  h.currentLba = u64Or0(sector, 24);
  h.backupLba = u64Or0(sector, 32);
  h.firstUsableLba = u64Or0(sector, 40);
  h.lastUsableLba = u64Or0(sector, 48);
  h.diskGuid = bytesAt<16>(sector, 56);
  h.entriesLba = u64Or0(sector, 72);
  h.entryCount = u32Or0(sector, 80);
  h.entrySize = u32Or0(sector, 84);
  h.entriesCrc32 = u32Or0(sector, 88);
  // A headerSize below 92 or past the end of the sector leaves headerCrcMatches false instead of
  // reading out of range.
  if (h.headerSize >= kMinSize && h.headerSize <= sector.size()) {
    std::vector<std::byte> copy(sector.begin(), sector.begin() + h.headerSize);
    // Bytes 16 to 19 hold the CRC itself, which is computed with that field as zeros.
    std::fill(copy.begin() + 16, copy.begin() + 20, std::byte{0});
    h.headerCrcMatches = crc32(copy) == h.headerCrc32;
  }
  return h;
}

}  // namespace quendrix::storage
