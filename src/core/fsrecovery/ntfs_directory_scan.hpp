#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "progress_sink.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

inline constexpr std::string_view kNtfsScanningText = "sectors scanned of total";
inline constexpr std::string_view kNtfsStoringText =
    "Storing Directory Information. Please wait...";

// The MFT is read this many sectors (1 MiB) at a time, less at a fragment's end.
inline constexpr std::uint32_t kMftBatchSectors = 2048;

struct NtfsScanSummary {
  std::uint64_t recordsRead = 0;        // FILE records parsed
  std::uint64_t directoriesFound = 0;   // directory records placed or pending
  std::uint64_t filesFound = 0;         // rows added to the NTFS entry table
  std::uint64_t unreadableRecords = 0;  // records skipped because a sector could not be read
  bool stopped = false;
};

// The directory scan of an NTFS volume. Walks every record of the MFT fragments as one
// stream (a record cut by a fragment's end continues in the next fragment), read in batches
// of kMftBatchSectors; a batch that cannot be read is read again record by record so that
// only the bad records are skipped. Directory records (flags' low byte 3, or 2 when deleted)
// become folders, placed at once when their parent is "Root" (record 5), the folder added
// last or any folder already in the tree, pending otherwise; "QVX_Miscellaneous" comes with
// the first one. Every other base record with a name becomes a row of the model's NTFS entry
// table. Then the pending folders are arranged under their parents, those whose parent is
// neither pending nor in the tree under "QVX_Miscellaneous". The stop token is polled
// between records; a stopped scan still arranges what it found.
NtfsScanSummary scanNtfsDirectories(storage::Volume& volume, const VolumeParams& params,
                                    const MftFragmentList& fragments, RecoveredItemModel& model,
                                    DirNameCounter& dirNames, const LocalDateTime& scanStart,
                                    ProgressSink& progress, std::stop_token stop);

}  // namespace quendrix::fsrecovery
