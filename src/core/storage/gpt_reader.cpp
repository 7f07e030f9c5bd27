/*
 * Reads a GPT by trying the primary header at sector 1, then the backup at the last sector. Each
 * copy must pass its signature, header CRC, array-shape and entry-array CRC checks before its
 * entries are decoded. Any failure yields nullopt for that copy, never a partial table.
 */
#include "storage/gpt_reader.hpp"

#include "storage/crc32.hpp"

namespace quendrix::storage {
namespace {

bool arrayShapeIsSane(const GptHeader& h, SectorNumber headerLba, std::uint64_t diskSectors) {
  if (h.entrySize < GptEntry::kMinSize || h.entrySize > kMaxGptEntrySize || h.entrySize % 8 != 0) {
    return false;
  }
  if (h.entryCount == 0 || h.entryCount > kMaxGptEntryCount) return false;
  if (h.entryArrayBytes() > kMaxGptArrayBytes) return false;
  // Rounded up so that a partly filled last sector is still read.
  const std::uint64_t sectors = (h.entryArrayBytes() + kSectorSize - 1) / kSectorSize;
  // The subtraction form cannot overflow the way entriesLba + sectors could near 2^64.
  if (h.entriesLba == 0 || h.entriesLba >= diskSectors || diskSectors - h.entriesLba < sectors) {
    return false;
  }
  const bool coversHeader = h.entriesLba <= headerLba && headerLba < h.entriesLba + sectors;
  return !coversHeader;
}

std::optional<GptTable> readCopy(Volume& disk, SectorNumber headerLba, bool backup) {
  const auto sector = disk.sector(headerLba);
  if (!sector) return std::nullopt;
  const auto header = GptHeader::decode(*sector);
  if (!header || !header->signature || !header->headerCrcMatches) return std::nullopt;
  if (!arrayShapeIsSane(*header, headerLba, disk.totalSectors())) return std::nullopt;
  const std::uint64_t bytes = header->entryArrayBytes();
  const auto sectors = static_cast<std::uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
  std::vector<std::byte> array(std::size_t{sectors} * kSectorSize);
  if (!disk.readSectors(header->entriesLba, sectors, array)) return std::nullopt;
  // The CRC covers only the counted bytes, not the padding in the last sector.
  const auto entryBytes = std::span<const std::byte>(array).first(static_cast<std::size_t>(bytes));
  if (crc32(entryBytes) != header->entriesCrc32) return std::nullopt;
  GptTable table{*header, backup, {}};
  table.entries.reserve(header->entryCount);
  for (std::uint32_t i = 0; i < header->entryCount; ++i) {
    // Each slice is at least 128 bytes because entrySize was checked, so decode cannot return
    // nullopt here.
    table.entries.push_back(*GptEntry::decode(
        entryBytes.subspan(std::size_t{i} * header->entrySize, header->entrySize)));
  }
  return table;
}

}  // namespace

std::optional<GptTable> readGpt(Volume& disk) {
  if (disk.totalSectors() < 3) return std::nullopt;
  if (auto primary = readCopy(disk, 1, false)) return primary;
  return readCopy(disk, disk.totalSectors() - 1, true);
}

}  // namespace quendrix::storage
