/*
 * Runs a Basic Search on one chosen volume and reports the result in a BasicSearchOutcome. run
 * first fills outcome.params from chosenVolumeParams, then sends NTFS to runNtfs and FAT16 or
 * FAT32 through validation, parameter calculation when validation fails, the lost-directory search
 * and folder arranging. Every other type is refused as Unsupported. Each scan clears the model and
 * runs inside diagnostics::guardStep, and a step that does not finish overrides any result with
 * Faulted. The stop token ends a scan as Stopped, and the results found so far stay in the model.
 */
#include "fsrecovery/basic_search.hpp"

#include "fsrecovery/fat_volume_params.hpp"
#include "fsrecovery/folder_arranging.hpp"
#include "fsrecovery/lost_directory_search.hpp"
#include "fsrecovery/ntfs_directory_scan.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

namespace {

std::string cannotOpenText(const std::string& path) {
  return "Cannot open " + path + " for reading.";
}

}  // namespace

BasicSearch::BasicSearch(storage::RawDeviceOpener& opener, RecoveredItemModel& model,
                         DirNameCounter& dirNames, const LocalClock& clock,
                         diagnostics::ErrorReporter& reporter)
    : opener_(opener), model_(model), dirNames_(dirNames), clock_(clock), reporter_(reporter) {}

std::unique_ptr<storage::Volume> BasicSearch::openToValidate(const BasicSearchRequest& request,
                                                             ProgressSink& progress,
                                                             BasicSearchOutcome& outcome) {
  // The status is shown before the open, so it appears even when the device cannot be opened.
  progress.status(kValidatingText);
  auto volume = storage::Volume::open(opener_, request.devicePath, request.firstSector,
                                      request.sectorCount);
  if (!volume) {
    outcome.result = BasicSearchOutcome::Result::Failed;
    outcome.message = cannotOpenText(request.devicePath);
  }
  return volume;
}

BasicSearchOutcome BasicSearch::run(const BasicSearchRequest& request, ProgressSink& progress,
                                    std::stop_token stop) {
  using Result = BasicSearchOutcome::Result;
  BasicSearchOutcome outcome;
  outcome.params = chosenVolumeParams(request.devicePath, request.firstSector, request.sectorCount,
                                      request.fileSystemType);
  // The outcome is moved into runNtfs so that the chosen parameters already set carry over.
  if (request.fileSystemType == "NTFS") return runNtfs(request, progress, stop, std::move(outcome));
  // The check is exact and case-sensitive: only the strings "FAT16" and "FAT32" continue.
  if (request.fileSystemType != "FAT16" && request.fileSystemType != "FAT32") {
    outcome.result = Result::Unsupported;
    outcome.message =
        "Basic Search reads FAT16, FAT32 and NTFS volumes; " +
        (request.fileSystemType.empty() ? std::string("this volume") : request.fileSystemType) +
        " is not supported yet.";
    return outcome;
  }

  const diagnostics::ErrorIdentity step{"4B_S_1", "BS", "B",
                                        "Searching lost directories of the selected drive..."};
  const bool finished = diagnostics::guardStep(reporter_, step, [&] {
    // The model is cleared inside the guarded step, so earlier results never mix with this scan's.
    model_.clear();
    const LocalDateTime scanStart = clock_.now();
    auto volume = openToValidate(request, progress, outcome);
    if (!volume) return;
    // Validation and calculation work on a copy; outcome.params takes it only once the parameters
    // are usable.
    VolumeParams params = outcome.params;
    if (!validateFatVolume(*volume, params)) {
      progress.status(kCalculatingText);
      // The flag is set before the calculation, so it stays true even when the calculation fails.
      outcome.calculated = true;
      if (!calculateFatVolumeParams(opener_, *volume, params, progress, stop)) {
        // A calculation that failed because of a stop request reports Stopped instead of the
        // failure message.
        if (stop.stop_requested()) {
          outcome.result = Result::Stopped;
        } else {
          outcome.result = Result::Failed;
          outcome.message = std::string(kUnableToCalculateText);
        }
        return;
      }
    }
    outcome.params = params;
    const auto found =
        searchLostDirectories(opener_, *volume, params, model_, scanStart, progress, stop);
    outcome.directoriesFound = found.directoriesFound;
    outcome.unreadableSectors = found.scan.unreadableSectors;
    progress.status(kSearchingLostText);
    // Arranging runs even after a stop or a failed open, so whatever was found still reaches the
    // tree.
    arrangeFolders(model_, dirNames_, progress);
    // The search itself may fail to open the device although the volume opened; that counts as
    // Failed after arranging.
    if (!found.opened) {
      outcome.result = Result::Failed;
      outcome.message = cannotOpenText(request.devicePath);
    } else if (stop.stop_requested()) {
      outcome.result = Result::Stopped;
    }
  });
  // Overrides whatever result the step had set, because the step did not run to its end.
  if (!finished) outcome.result = Result::Faulted;
  return outcome;
}

BasicSearchOutcome BasicSearch::runNtfs(const BasicSearchRequest& request, ProgressSink& progress,
                                        std::stop_token stop, BasicSearchOutcome outcome) {
  using Result = BasicSearchOutcome::Result;
  const diagnostics::ErrorIdentity step{"4B_S_2", "BS", "B",
                                        "Searching directories of the selected NTFS drive..."};
  const bool finished = diagnostics::guardStep(reporter_, step, [&] {
    model_.clear();
    const LocalDateTime scanStart = clock_.now();
    auto volume = openToValidate(request, progress, outcome);
    if (!volume) return;
    VolumeParams params = outcome.params;
    const auto validation = validateNtfsVolume(*volume, params);
    if (validation != NtfsValidation::Valid) {
      // Only a missing boot sector offers the partition search, and only when the request supplies
      // a callback. Any other invalid result simply fails.
      if (validation == NtfsValidation::NoBootSector && request.offerPartitionSearch) {
        request.offerPartitionSearch();
      }
      outcome.result = Result::Failed;
      outcome.message = std::string(kNtfsUnusableText);
      return;
    }
    outcome.params = params;
    const auto fragments = buildMftFragments(*volume, params, stop);
    outcome.mftFragments = fragments.size();
    progress.status(kNtfsScanningText);
    // The directory scan fills the model's tree and its NTFS entry table, using the fragments
    // found for the MFT.
    const auto found = scanNtfsDirectories(*volume, params, fragments, model_, dirNames_, scanStart,
                                           progress, stop);
    outcome.directoriesFound = found.directoriesFound;
    outcome.filesFound = found.filesFound;
    // The entry table's counter takes the file count, cut to 32 bits.
    model_.ntfsEntries().setFileEntryCounter(static_cast<std::uint32_t>(found.filesFound));
    // The count of unreadable MFT records is multiplied by params.mftRecordSize to give the
    // reported figure.
    outcome.unreadableSectors = found.unreadableRecords * params.mftRecordSize;
    // Either the scan's own report or the token alone marks the outcome Stopped.
    if (found.stopped || stop.stop_requested()) outcome.result = Result::Stopped;
  });
  if (!finished) outcome.result = Result::Faulted;
  return outcome;
}

}  // namespace quendrix::fsrecovery
