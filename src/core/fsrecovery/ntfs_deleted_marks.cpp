#include "fsrecovery/ntfs_deleted_marks.hpp"

#include "fsrecovery/ntfs_record.hpp"

namespace quendrix::fsrecovery {

void readNtfsDeletedMarks(NtfsEntryTable& table, storage::Volume& volume, std::stop_token stop) {
  for (auto& row : table.rows()) {
    if (stop.stop_requested()) return;
    if (row.indexEntry || row.sector < volume.firstSector()) continue;
    // The signature and the flags lie in the record's first sector, before any fix-up.
    const auto sector = volume.sector(row.sector - volume.firstSector());
    if (!sector || !hasFileSignature(*sector)) continue;
    const auto header = NtfsRecordHeader::decode(*sector);
    if (header.isDirectory()) continue;
    row.deleted = !header.inUse();
  }
}

}  // namespace quendrix::fsrecovery
