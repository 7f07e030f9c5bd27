/*
 * Converts Deep Search's found file systems to and from the string rows of the log's found-volume
 * table, builds the log header for a finished Deep scan, and rebuilds a scan's state from a loaded
 * header. deepSearchLogHeader turns each found file system into a row with foundVolumeRow, and
 * deepScanOf turns rows back with foundFileSystemOf, so both must keep the same twelve-column
 * order. NTFS headers keep no rows; deepScanOf instead builds their one volume from the working
 * parameters.
 */
#include "recoverylog/deep_search_log.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace quendrix::recoverylog {

namespace {

// True only when the whole text is one number in range: an empty string, trailing characters or a
// value too large for T all fail, and from_chars takes no leading whitespace or '+'.
template <typename T>
bool parse(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

DeepLogFields::FoundVolumeRow foundVolumeRow(const deepsearch::FoundFileSystem& fs) {
  // Each numeric field is widened to 64 bits and written in decimal.
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  // Column order is what foundFileSystemOf reads back: 9 is the derived total, 10 the type text
  // and 11 the end sector.
  return {n(fs.startSector),    n(fs.spf),       n(fs.spc),
          n(fs.rootSectors),    n(fs.rootStart), n(fs.reserve),
          n(fs.cluster0Start),  n(fs.firstFat),  n(fs.secondFat),
          n(fs.totalSectors()), fs.type,         n(fs.endSector)};
}

std::optional<deepsearch::FoundFileSystem> foundFileSystemOf(
    const DeepLogFields::FoundVolumeRow& row) {
  deepsearch::FoundFileSystem fs;
  std::uint64_t total = 0;
  // Stops at the first column that is not a number; column 9 is only checked and then dropped.
  const bool numbers =
      parse(row[0], fs.startSector) && parse(row[1], fs.spf) && parse(row[2], fs.spc) &&
      parse(row[3], fs.rootSectors) && parse(row[4], fs.rootStart) && parse(row[5], fs.reserve) &&
      parse(row[6], fs.cluster0Start) && parse(row[7], fs.firstFat) &&
      parse(row[8], fs.secondFat) && parse(row[9], total) && parse(row[11], fs.endSector);
  if (!numbers) return std::nullopt;
  fs.type = row[10];
  // The row does not keep whether the FAT copies were found, so a non-zero first FAT stands for
  // it.
  fs.fatLocated = fs.firstFat != 0;
  return fs;
}

LogHeader deepSearchLogHeader(const ChosenMedia& chosen,
                              const deepsearch::DeepSearchRequest& request,
                              const deepsearch::DeepSearchOutcome& outcome,
                              const deepsearch::FoundFileSystemTable& found,
                              std::vector<DeepLogFields::DriveExtentRow> driveExtents) {
  LogHeader h;
  h.driveKind = chosen.driveKind;
  h.selectionText = chosen.description;
  h.mode = LogMode::Deep;
  h.media.kind = chosen.kind;
  h.media.devicePath = request.devicePath;
  // Only physical media carry a disk number in the media identity.
  if (chosen.kind == MediaIdentity::Kind::Physical) h.media.diskNumber = chosen.diskNumber;
  // The range is inclusive: sectors 100 to 199 give 100 sectors and a size of 51200 bytes.
  const std::uint64_t count = request.lastSector - request.firstSector + 1;
  h.volume = {.diskNumber = chosen.diskNumber,
              .partitionNumber = chosen.partitionNumber,
              .fileSystemType = request.wantedType,
              .description = chosen.description,
              .firstSector = request.firstSector,
              .lastSector = request.lastSector,
              .sectorCount = count,
              .volumeIdentity = 0,
              .sizeInBytes = count * 512};
  // Both copies start from the scan's parameters; only the working copy also gets the device path.
  h.validated = outcome.params;
  h.working = outcome.params;
  h.working.devicePath = request.devicePath;
  // The encoder writes found-volume rows only for non-NTFS Deep logs, so NTFS headers keep none.
  if (!h.ntfs()) {
    for (const auto& fs : found.rows()) h.deep.foundVolumes.push_back(foundVolumeRow(fs));
  }
  h.deep.driveExtents = std::move(driveExtents);
  return h;
}

std::optional<LoadedDeepScan> deepScanOf(const LogHeader& header,
                                         const fsrecovery::RecoveredItemModel& model) {
  LoadedDeepScan scan;
  scan.request.devicePath = header.media.devicePath;
  scan.request.firstSector = header.volume.firstSector;
  // Keeps the last sector at least the first, so the range holds at least one sector.
  scan.request.lastSector = std::max(header.volume.lastSector, header.volume.firstSector);
  scan.request.wantedType = header.volume.fileSystemType;
  auto& outcome = scan.outcome;
  outcome.result = deepsearch::DeepSearchOutcome::Result::Completed;
  outcome.params = header.working;
  outcome.params.devicePath = header.media.devicePath;
  if (header.ntfs()) {
    deepsearch::FoundFileSystem fs;
    fs.type = "NTFS";
    // The NTFS volume's start and cluster 0 both come from the working cluster 0 start.
    fs.startSector = header.working.cluster0Start;
    fs.cluster0Start = header.working.cluster0Start;
    fs.spc = header.working.spc;
    // The end sector is one past the last sector of the range.
    fs.endSector = scan.request.lastSector + 1;
    scan.found.append(std::move(fs));
    outcome.ntfsOrigin.start = header.working.cluster0Start;
    outcome.ntfsOrigin.spc = header.working.spc;
    outcome.filesFound = model.ntfsEntries().size();
    // Files are the NTFS entries; the found count adds the folder nodes to them.
    outcome.foundCount = model.ntfsEntries().size() + model.nodes().size();
  } else {
    for (const auto& row : header.deep.foundVolumes) {
      auto fs = foundFileSystemOf(row);
      // One row that does not parse fails the whole rebuild.
      if (!fs) return std::nullopt;
      scan.found.append(std::move(*fs));
    }
    // For FAT the found count is the number of rebuilt rows.
    outcome.foundCount = scan.found.size();
  }
  return scan;
}

}  // namespace quendrix::recoverylog
