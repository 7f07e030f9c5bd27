#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "deepsearch/fat_candidates.hpp"
#include "deepsearch/found_file_system_table.hpp"
#include "deepsearch/ntfs_deep_scan.hpp"
#include "diagnostics/error_guard.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "progress_sink.hpp"
#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::deepsearch {

// The Deep scan reads this many sectors (512 KiB) at a time.
inline constexpr std::uint32_t kDeepBlockSectors = 1024;
inline constexpr std::string_view kScannedOfTotalText = "sectors scanned of total ";

// The tables one Deep scan fills; emptied when the next one starts.
struct DeepScanTables {
  BootCandidateTable boots;
  DirCandidateTable dirs;
  FoundFileSystemTable found;
  IndexBufferTable indexBuffers;
  void clear();
};

struct DeepSearchRequest {
  std::string devicePath;
  storage::SectorNumber firstSector = 0;
  storage::SectorNumber lastSector = 0;  // inclusive
  std::string wantedType;                // "FAT16", "FAT32" or "NTFS"
};

struct DeepSearchOutcome {
  enum class Result {
    Completed,  // the range was read and analysed
    Stopped,    // the stop token ended the reading; what was met is analysed and arranged
    Refused,    // a check of Start failed; message says which
    Failed,     // the device could not be opened
    Faulted,    // a step failed unexpectedly and was reported
  };
  Result result = Result::Completed;
  std::string message;
  // The number of found file systems (FAT) or of MFT records met (NTFS); 0: nothing found.
  std::uint64_t foundCount = 0;
  std::uint64_t filesFound = 0;  // NTFS: rows of the entry table
  std::uint64_t sectorsScanned = 0;
  std::uint64_t unreadableSectors = 0;
  NtfsVolumeOrigin ntfsOrigin;      // NTFS only
  fsrecovery::VolumeParams params;  // the working parameters: the first found file system
};

// The Deep Search worker: reads every sector of a range once, classifies it for the wanted
// type, analyses what it met and arranges the folders into the model's tree (with the NTFS
// files in the model's entry table). The stop token ends the reading between blocks; what was
// met is still analysed and arranged.
class DeepSearch {
 public:
  DeepSearch(storage::RawDeviceOpener& opener, fsrecovery::RecoveredItemModel& model,
             DeepScanTables& tables, fsrecovery::DirNameCounter& dirNames,
             const fsrecovery::LocalClock& clock, diagnostics::ErrorReporter& reporter);

  DeepSearchOutcome run(const DeepSearchRequest& request, ProgressSink& progress,
                        std::stop_token stop);

 private:
  storage::RawDeviceOpener& opener_;
  fsrecovery::RecoveredItemModel& model_;
  DeepScanTables& tables_;
  fsrecovery::DirNameCounter& dirNames_;
  const fsrecovery::LocalClock& clock_;
  diagnostics::ErrorReporter& reporter_;
};

}  // namespace quendrix::deepsearch
