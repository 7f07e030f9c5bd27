#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"

namespace quendrix::fsrecovery {

// The results list of an NTFS volume. Folders carry their names from their own records, so
// nothing is read on a first selection; the files of a folder are the rows of the NTFS
// entry table whose parent is the folder's record number (5 for "Root").
class NtfsListing final : public FolderListing {
 public:
  NtfsListing(RecoveredItemModel& model, const LocalClock& clock);

  void readChildren(ItemId item, std::stop_token stop = {}) override;
  // The child folders (a child with the same name, self and parent as one listed is listed
  // once), then the files: name, type, size, creation date and time (no time-zone shift),
  // the record sector as "SelfCluster" with the record number beside it, the folder's record
  // number as "ParentCluster". "QVX_Miscellaneous" has no files of its own.
  std::vector<FileListRow> populate(ItemId item, std::stop_token stop = {}) override;

  // The file row of one entry-table row.
  static FileListRow fileRow(const NtfsEntryRow& entry);

  // Where the size of a row whose size cell is empty comes from (Deep Search's MFT-record
  // rows leave it to be read from the record); without it such rows show 0.
  using SizeSource = std::function<std::optional<std::uint64_t>(const NtfsEntryRow&)>;
  void setMissingSizeSource(SizeSource source) { missingSize_ = std::move(source); }

 private:
  SizeSource missingSize_;
  RecoveredItemModel& model_;
  const LocalClock& clock_;
};

}  // namespace quendrix::fsrecovery
