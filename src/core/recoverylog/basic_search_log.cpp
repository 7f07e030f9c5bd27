/*
 * Converts between a Basic Search and its log header: basicSearchLogHeader gathers the chosen
 * media, the request and the outcome's parameters into a LogHeader, and the two functions after it
 * rebuild a request and an outcome from a loaded header. The request comes back through
 * media.devicePath, volume.firstSector, volume.sectorCount and working.fileSystemType, so those
 * fields carry what a reload needs.
 */
#include "recoverylog/basic_search_log.hpp"

namespace quendrix::recoverylog {

LogHeader basicSearchLogHeader(const ChosenMedia& chosen,
                               const fsrecovery::BasicSearchRequest& request,
                               const fsrecovery::BasicSearchOutcome& outcome,
                               std::uint64_t volumeSerial) {
  LogHeader h;
  h.driveKind = chosen.driveKind;
  h.selectionText = chosen.description;
  h.mode = LogMode::Basic;
  h.media.kind = chosen.kind;
  h.media.devicePath = request.devicePath;
  // A logical volume is identified by its serial, a physical one by its disk number; only one of
  // the two media fields is set.
  if (chosen.kind == MediaIdentity::Kind::Logical) {
    h.media.volumeIdentity = volumeSerial;
  } else {
    h.media.diskNumber = chosen.diskNumber;
  }
  const auto& p = outcome.params;
  h.volume = {.diskNumber = chosen.diskNumber,
              .partitionNumber = chosen.partitionNumber,
              .fileSystemType = request.fileSystemType,
              .description = chosen.description,
              .firstSector = request.firstSector,
              .lastSector = p.lastSector,
              .sectorCount = request.sectorCount,
              .volumeIdentity = volumeSerial,
              .sizeInBytes = p.sizeInBytes};
  // Basic Search reads the copy it validated.
  h.validated = p;
  // The validated and working copies hold the same parameters.
  h.working = p;
  return h;
}

fsrecovery::BasicSearchRequest basicSearchRequestOf(const LogHeader& header) {
  return {.devicePath = header.media.devicePath,
          .firstSector = header.volume.firstSector,
          .sectorCount = header.volume.sectorCount,
          .fileSystemType = header.working.fileSystemType};
}

fsrecovery::BasicSearchOutcome basicSearchOutcomeOf(const LogHeader& header,
                                                    const fsrecovery::RecoveredItemModel& model) {
  fsrecovery::BasicSearchOutcome outcome;
  // A rebuilt outcome is marked Completed whatever result the logged search had.
  outcome.result = fsrecovery::BasicSearchOutcome::Result::Completed;
  outcome.params = header.working;
  // The counts come from the loaded model: its folder nodes as directories and its NTFS entries as
  // files.
  outcome.directoriesFound = model.nodes().size();
  outcome.filesFound = model.ntfsEntries().size();
  return outcome;
}

}  // namespace quendrix::recoverylog
