#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "deepsearch/found_file_system_table.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/folder_listing.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

// The results list over a Deep scan. FAT: before a folder is read or listed, the file system
// it was found in (by its Cluster0Start; the first one for "Root" and "QVX_Miscellaneous") is
// made current, so one tree may span several found file systems. NTFS: the files of the entry
// table; a row whose size is empty (an MFT record) shows the size of its record's unnamed
// $DATA, read from the record as saving reads it. `volume` starts at sector 0 of the scanned
// device; `working` is the scan's working parameters (device, type, range).
class DeepListing final : public fsrecovery::FolderListing {
 public:
  DeepListing(storage::Volume& volume, const fsrecovery::VolumeParams& working,
              const FoundFileSystemTable& found, fsrecovery::RecoveredItemModel& model,
              const fsrecovery::LocalClock& clock);

  void readChildren(fsrecovery::ItemId item, std::stop_token stop = {}) override;
  std::vector<fsrecovery::FileListRow> populate(fsrecovery::ItemId item,
                                                std::stop_token stop = {}) override;

  // The working parameters as the last call left them.
  const fsrecovery::VolumeParams& current() const { return params_; }

 private:
  void makeCurrentFor(fsrecovery::ItemId item);

  storage::Volume& volume_;
  const FoundFileSystemTable& found_;
  fsrecovery::RecoveredItemModel& model_;
  fsrecovery::VolumeParams params_;
  std::uint64_t rangeLast_;
  bool ntfs_;
  fsrecovery::FatListing fat_;
  fsrecovery::NtfsListing ntfsListing_;
};

}  // namespace quendrix::deepsearch
