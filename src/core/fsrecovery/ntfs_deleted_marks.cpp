#include "fsrecovery/ntfs_deleted_marks.hpp"

#include <array>

#include "fsrecovery/ntfs_record.hpp"

namespace quendrix::fsrecovery {

void readNtfsDeletedMarks(NtfsEntryTable& table, storage::Volume& volume, std::stop_token stop) {
  std::array<std::byte, storage::kSectorSize> sector{};
  for (auto& row : table.rows()) {
    if (stop.stop_requested()) return;
    if (row.indexEntry || row.sector < volume.firstSector()) continue;
    // The signature and the flags lie in the record's first sector, before any fix-up. Each
    // record is read once, so the volume's cache is left to the listing.
    if (!volume.readSectors(row.sector - volume.firstSector(), 1, sector)) continue;
    if (!hasFileSignature(sector)) continue;
    const auto header = NtfsRecordHeader::decode(sector);
    if (header.isDirectory()) continue;
    row.deleted = !header.inUse();
  }
}

}  // namespace quendrix::fsrecovery
