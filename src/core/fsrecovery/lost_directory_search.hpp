#pragma once

#include <cstdint>
#include <stop_token>

#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "progress_sink.hpp"
#include "storage/raw_device.hpp"
#include "storage/sequential_scan.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

struct LostDirectoryResult {
  std::uint64_t directoriesFound = 0;  // directory clusters recognised, copies included
  storage::ScanSummary scan;
  bool opened = true;  // false when the device could not be opened for the scan
};

// Reads the data area of a FAT volume from cluster 2 to the last sector in 256 KiB blocks and
// examines the first sector of every cluster for a directory. The "QVX_Miscellaneous" row is
// appended first; after the first block the root directory's folders go to RootDirTable.
// A directory whose "." entry names its own cluster is named "DIR" and the found counter, or
// after its root-directory entry (the row is taken); with parent 0 it is added under "Root"
// at once, otherwise it becomes a pending row. The stop token ends the scan between blocks;
// what was found stays. Arranging is the caller's next step.
LostDirectoryResult searchLostDirectories(storage::RawDeviceOpener& opener, storage::Volume& volume,
                                          const VolumeParams& params, RecoveredItemModel& model,
                                          const LocalDateTime& scanStart, ProgressSink& progress,
                                          std::stop_token stop);

}  // namespace quendrix::fsrecovery
