#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "diagnostics/error_guard.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "storage/volume.hpp"
#include "progress_sink.hpp"
#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::fsrecovery {

inline constexpr std::string_view kValidatingText = "Validating Partition ...";
inline constexpr std::string_view kCalculatingText = "Calculating Partition Params: ";
inline constexpr std::string_view kNtfsUnusableText =
    "No usable NTFS boot sector or MFT was found on this volume, nor in the backup boot sector "
    "at its last sector.";
inline constexpr std::string_view kSearchingLostText = "Searching Lost Directories. Please wait...";
inline constexpr std::string_view kUnableToCalculateText =
    "Unable to calculate partition parameters.\n\nPlease select the partition from the list of "
    "Logical Drive or click on \u2018Search more Partitions\u2019 in case of deleted or missing "
    "Drives.";

// The volume a Basic Search runs on, as chosen.
struct BasicSearchRequest {
  std::string devicePath;
  storage::SectorNumber firstSector = 0;
  std::uint64_t sectorCount = 0;
  std::string fileSystemType;  // "FAT16", "FAT32" or "NTFS"
  // NTFS: called when neither the boot sector nor its backup is usable, so that the caller
  // can offer the partition search. Left empty where that makes no sense (a logical drive,
  // a scan already running).
  std::function<void()> offerPartitionSearch{};
};

struct BasicSearchOutcome {
  enum class Result {
    Completed,    // the tree is built
    Stopped,      // the stop token ended the scan; the tree holds what was found
    Failed,       // the parameters could not be found, or the device could not be opened
    Unsupported,  // not a FAT16, FAT32 or NTFS volume
    Faulted,      // a step failed unexpectedly and was reported
  };
  Result result = Result::Completed;
  std::string message;      // the text shown for Failed
  VolumeParams params;      // the working copy the scan used
  bool calculated = false;  // the boot sector was unusable; the parameters were calculated
  std::uint64_t directoriesFound = 0;
  std::uint64_t unreadableSectors = 0;
  std::uint64_t filesFound = 0;    // NTFS: rows of the entry table
  std::uint64_t mftFragments = 0;  // NTFS: pieces the MFT lies in
};

// The scan worker of Basic Search. FAT: validates the volume, calculates its parameters when
// that fails, searches the lost directories and arranges every folder found into the model's
// tree. NTFS: validates the volume, finds the MFT's fragments and runs the directory scan,
// which fills the tree and the model's NTFS entry table. Progress and status texts go to the sink;
// the stop token is polled between sectors, entries and blocks, and a stopped scan still arranges
// what it found.
class BasicSearch {
 public:
  BasicSearch(storage::RawDeviceOpener& opener, RecoveredItemModel& model, DirNameCounter& dirNames,
              const LocalClock& clock, diagnostics::ErrorReporter& reporter);

  BasicSearchOutcome run(const BasicSearchRequest& request, ProgressSink& progress,
                         std::stop_token stop);

 private:
  storage::RawDeviceOpener& opener_;
  RecoveredItemModel& model_;
  DirNameCounter& dirNames_;
  const LocalClock& clock_;
  diagnostics::ErrorReporter& reporter_;

  BasicSearchOutcome runNtfs(const BasicSearchRequest& request, ProgressSink& progress,
                             std::stop_token stop, BasicSearchOutcome outcome);
  // Shows the validating status and opens the request's volume; nullptr, with the outcome
  // failed, when it cannot be opened.
  std::unique_ptr<storage::Volume> openToValidate(const BasicSearchRequest& request,
                                                  ProgressSink& progress,
                                                  BasicSearchOutcome& outcome);
};

}  // namespace quendrix::fsrecovery
