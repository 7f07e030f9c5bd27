/*
 * Serves the results tree of a Deep scan. NTFS requests go straight to the NTFS listing. FAT
 * requests first switch params_ to the found file system that the folder came from, then go to the
 * FAT listing built over params_.
 */
#include "deepsearch/deep_listing.hpp"

#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/ntfs_volume.hpp"

namespace quendrix::deepsearch {

DeepListing::DeepListing(storage::Volume& volume, const fsrecovery::VolumeParams& working,
                         const FoundFileSystemTable& found, fsrecovery::RecoveredItemModel& model,
                         const fsrecovery::LocalClock& clock)
    : volume_(volume),
      found_(found),
      model_(model),
      params_(working),
      rangeLast_(working.lastSector),
      ntfs_(working.fileSystemType == "NTFS"),
      fat_(volume, params_, model, clock),
      ntfsListing_(model, clock) {
  if (ntfs_) {
    // A record size of 0 is replaced by 2 before any record is read; the NTFS scan sets the same
    // value.
    if (params_.mftRecordSize == 0) params_.mftRecordSize = 2;
    ntfsListing_.setMissingSizeSource(
        [this](const fsrecovery::NtfsEntryRow& row) -> std::optional<std::uint64_t> {
          const auto record = fsrecovery::readFileRecord(volume_, params_, row.sector);
          if (!record) return std::nullopt;
          return fsrecovery::unnamedDataSize(*record);
        });
  }
}

void DeepListing::makeCurrentFor(fsrecovery::ItemId item) {
  const auto& tree = model_.tree();
  // An item with no folder node passes a Cluster0 sector of 0.
  const fsrecovery::FolderNode* node = tree.contains(item) ? tree.node(item) : nullptr;
  makeFolderFileSystemCurrent(found_, node != nullptr ? node->cluster0Sector : 0, rangeLast_,
                              params_);
}

void DeepListing::readChildren(fsrecovery::ItemId item, std::stop_token stop) {
  if (ntfs_) return ntfsListing_.readChildren(item, stop);
  makeCurrentFor(item);
  fat_.readChildren(item, stop);
}

std::vector<fsrecovery::FileListRow> DeepListing::populate(fsrecovery::ItemId item,
                                                           std::stop_token stop) {
  if (ntfs_) return ntfsListing_.populate(item, stop);
  // With no found file system there is nothing to switch to, so no rows are listed.
  if (found_.empty()) return {};
  makeCurrentFor(item);
  return fat_.populate(item, stop);
}

}  // namespace quendrix::deepsearch
