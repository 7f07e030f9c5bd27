/*
 * Builds the rows of the found-partition list from a boot sector candidate and the bytes of its
 * boot sector, and keeps that list with two indexes. makeFoundPartitionRow fills the common
 * columns, then decodes the boot sector as NTFS or FAT to fill the type-specific values and the
 * tree item label. FoundPartitionList::append updates the rows, the per-drive count and the
 * identity set together, so countFor and contains answer without walking the rows, and clear
 * empties all three at once.
 */
#include "deepsearch/found_partition_row.hpp"

#include <algorithm>

#include "storage/fat_boot_sector.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "storage/size_text.hpp"

namespace quendrix::deepsearch {
namespace {

// Clusters per index record at 0x44: a negative byte is a power of two in bytes (0xF4 is
// 4096 bytes, 8 sectors), a positive one counts clusters.
std::int64_t indexRecordSectors(const storage::NtfsBootSector& boot, std::uint32_t perCluster) {
  // The byte is signed: 0xF4 is -12, so 4096 bytes divided by 512 gives 8 sectors; a shift below 9
  // (under one sector) or of 40 and more gives 0.
  const std::int8_t raw = boot.clustersPerIndexRecord();
  if (raw < 0) {
    const int shift = -raw;
    return shift >= 9 && shift < 40 ? (std::int64_t{1} << shift) / storage::kSectorSize : 0;
  }
  // A positive value counts clusters: 1 with 8 sectors per cluster gives 8; a zero byte gives 0.
  return static_cast<std::int64_t>(raw) * perCluster;
}

// The MFT and mirror columns hold the low 32 bits of their clusters; the sector count keeps
// all 64.
std::vector<std::string> ntfsValues(std::span<const std::byte> sector) {
  // A sector that does not decode yields a default boot sector, so the row still gets values
  // rather than failing.
  const auto boot = storage::NtfsBootSector::decode(sector).value_or(storage::NtfsBootSector{});
  const std::uint32_t perCluster = boot.sectorsPerCluster;
  return {std::to_string(perCluster),
          std::to_string(indexRecordSectors(boot, perCluster)),
          "2",
          std::to_string(boot.totalSectors),
          std::to_string(static_cast<std::uint32_t>(boot.mftCluster)),
          std::to_string(static_cast<std::uint32_t>(boot.mftMirrorCluster))};
}

std::vector<std::string> fatValues(storage::FileSystemKind kind, storage::SectorNumber start,
                                   std::span<const std::byte> sector) {
  // The same default fallback as for NTFS when the sector does not decode.
  const auto boot = storage::FatBootSector::decode(sector).value_or(storage::FatBootSector{});
  const bool fat32 = kind == storage::FileSystemKind::Fat32;
  const std::int64_t s = static_cast<std::int64_t>(start);
  const std::int64_t perFat = fat32 ? boot.sectorsPerFat32 : boot.sectorsPerFat16;
  const std::int64_t perCluster = boot.sectorsPerCluster;
  const std::int64_t reserved = boot.reservedSectors;
  // Root directory entries are 32 bytes, 16 to a 512-byte sector: 512 entries give 32 root
  // sectors.
  const std::int64_t rootSectors = fat32 ? 0 : boot.rootEntryCount / 16;
  // For FAT16 the absolute sector after the reserved area and two FAT copies; for FAT32 the root
  // directory's cluster number.
  const std::int64_t rootStartOrCluster = fat32 ? boot.rootCluster : s + reserved + 2 * perFat;
  // Where cluster 0 would lie, two clusters before the data area: start 63, reserved 1, 200 per
  // FAT, 4 per cluster and 32 root sectors put data at 496 and cluster 0 at 488.
  const std::int64_t cluster0 = s + reserved + 2 * (perFat - perCluster) + rootSectors;
  return {std::to_string(perFat),       std::to_string(perCluster),
          std::to_string(rootSectors),  std::to_string(rootStartOrCluster),
          std::to_string(reserved),     std::to_string(cluster0),
          std::to_string(s + reserved), std::to_string(s + reserved + perFat)};
}

}  // namespace

std::vector<std::string> FoundPartitionRow::columns() const {
  // The six common columns come first, then the type-specific values in the order built above.
  std::vector<std::string> out{driveKey, name, typeName, std::to_string(start), std::to_string(end),
                               sizeText};
  out.insert(out.end(), typeValues.begin(), typeValues.end());
  return out;
}

std::string driveKey(std::string_view driveName) {
  return "Log|" + std::string(driveName) + "|";
}

FoundPartitionRow makeFoundPartitionRow(std::string_view driveName, std::uint32_t number,
                                        const BootSectorCandidate& found,
                                        std::span<const std::byte> boot) {
  FoundPartitionRow row;
  row.driveKey = driveKey(driveName);
  // The number comes from the caller, which passes the drive's row count plus one.
  row.name = "Recognised" + std::to_string(number);
  row.typeName = std::string(storage::typeName(found.kind));
  row.start = found.start;
  row.end = found.end;
  // The size covers end minus start sectors, not an inclusive count.
  const std::uint64_t bytes = storage::sectorToByte(found.end - found.start);
  row.sizeText = storage::sizeText(bytes);
  // NTFS is decoded as NTFS; any other kind is decoded as a FAT boot sector.
  row.typeValues = found.kind == storage::FileSystemKind::Ntfs
                       ? ntfsValues(boot)
                       : fatValues(found.kind, found.start, boot);
  // The size in the label uses the trimmed size text rather than the list's size column.
  row.itemLabel = row.name + " - " + storage::trimmedSizeText(bytes) + " - " + row.typeName;
  return row;
}

std::uint32_t FoundPartitionList::countFor(std::string_view key) const {
  // Uses find, so asking about a drive with no rows returns 0 without adding a key.
  const auto it = countByKey_.find(std::string(key));
  return it == countByKey_.end() ? 0 : it->second;
}

bool FoundPartitionList::contains(std::string_view key, storage::SectorNumber start,
                                  storage::SectorNumber end, std::string_view typeName) const {
  // The type is part of the identity, so the same range listed under another type counts as a
  // different row.
  return identities_.contains(Identity{std::string(key), start, end, std::string(typeName)});
}

void FoundPartitionList::append(FoundPartitionRow row) {
  // Count, identity and row are updated in the same call, so the indexes always agree with rows_.
  ++countByKey_[row.driveKey];
  identities_.emplace(row.driveKey, row.start, row.end, row.typeName);
  rows_.push_back(std::move(row));
}

void FoundPartitionList::clear() {
  rows_.clear();
  countByKey_.clear();
  identities_.clear();
}

}  // namespace quendrix::deepsearch
