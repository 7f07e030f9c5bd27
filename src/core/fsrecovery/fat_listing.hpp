#pragma once

#include <stop_token>
#include <vector>

#include "fsrecovery/fat_directory_reader.hpp"
#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// The results list of a FAT volume: what selecting a tree item shows. Files are read from
// the volume on every selection; nothing is kept between them.
class FatListing final : public FolderListing {
 public:
  FatListing(storage::Volume& volume, const VolumeParams& params, RecoveredItemModel& model,
             const LocalClock& clock);

  // The first selection of a folder: reads its directory in folder mode, renames every child
  // folder whose entry is there (same self and parent reference) to the entry's name, a
  // sibling's name numbered as when adding, and marks it deleted when the entry is. Later
  // calls, "Root" and "QVX_Miscellaneous" read nothing.
  void readChildren(ItemId item, std::stop_token stop = {}) override;

  // The rows of the selected item, after its first-selection reading: one per child folder
  // (a child with the same name, self and parent as one listed is listed once), then one per
  // file of its directory (the root directory for "Root"), parsed in list mode with folders
  // skipped. The stop token ends the listing early with the rows so far.
  std::vector<FileListRow> populate(ItemId item, std::stop_token stop = {}) override;

  // The file row of one parsed entry of the folder whose self reference is `folderSelf`.
  static FileListRow fileRow(const ParsedEntry& entry, bool fat32, std::uint32_t folderSelf);

 private:
  std::vector<SectorRun> directoryOf(const FolderNode* node, std::stop_token stop);

  storage::Volume& volume_;
  const VolumeParams& params_;
  RecoveredItemModel& model_;
  const LocalClock& clock_;
};

}  // namespace quendrix::fsrecovery
