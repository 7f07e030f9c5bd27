/*
 * Runs one Deep scan from start to end. It checks the request, opens a sequential reader for the
 * sweep and a volume from sector 0 for later reads, then reads the range block by block, sorting
 * sectors into NTFS records or FAT boot and directory candidates. After the sweep, even a stopped
 * one, it analyses what was met. NTFS finishes the record scan and records one found file system;
 * FAT confirms boot sectors, derives file systems, reads their roots and arranges folders into the
 * model. Each stage runs under guardStep, so an unexpected failure is reported instead of
 * propagating.
 */
#include "deepsearch/deep_search.hpp"

#include <memory>

#include "deepsearch/deep_search_checks.hpp"
#include "deepsearch/fat_analysis.hpp"
#include "deepsearch/fat_found_arranging.hpp"
#include "storage/scan_reader.hpp"
#include "storage/sequential_scan.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

namespace {

diagnostics::ErrorIdentity step(std::string code, std::string text) {
  // Every step of this scan shares the two fixed identity fields; only the code and the text vary.
  return {std::move(code), "DS", "D", std::move(text)};
}

// A root-directory entry that already names a directory cluster: the last one with its
// cluster.
void nameFromRootTable(fsrecovery::RootDirTable& table, DirCandidateTable& dirs, DirCandidate& d) {
  // Rows whose self cluster matches d are taken while the table yields them, and only the last
  // one's name is kept.
  if (table.empty()) return;
  std::optional<fsrecovery::RootDirRow> last;
  while (auto row = table.takeBySelf(d.self)) last = std::move(row);
  if (last) dirs.setName(d, std::move(last->name));
}

}  // namespace

// Also asks to release the index buffers' capacity, so that a large earlier scan does not keep its
// memory.
void DeepScanTables::clear() {
  boots.clear();
  dirs.clear();
  found.clear();
  indexBuffers.clear();
  indexBuffers.shrink_to_fit();
}

DeepSearch::DeepSearch(storage::RawDeviceOpener& opener, fsrecovery::RecoveredItemModel& model,
                       DeepScanTables& tables, fsrecovery::DirNameCounter& dirNames,
                       const fsrecovery::LocalClock& clock, diagnostics::ErrorReporter& reporter)
    : opener_(opener),
      model_(model),
      tables_(tables),
      dirNames_(dirNames),
      clock_(clock),
      reporter_(reporter) {}

DeepSearchOutcome DeepSearch::run(const DeepSearchRequest& request, ProgressSink& progress,
                                  std::stop_token stop) {
  using Result = DeepSearchOutcome::Result;
  DeepSearchOutcome outcome;
  // driveSelected is always true here, so only the order of the ends and the type can refuse the
  // run.
  const DeepStartCheck check =
      checkDeepStart({true, request.firstSector, request.lastSector, request.wantedType});
  if (!check.ok()) {
    outcome.result = Result::Refused;
    outcome.message = check.message;
    return outcome;
  }
  auto reader = storage::ScanReader::open(opener_, request.devicePath);
  if (!reader) {
    outcome.result = Result::Failed;
    outcome.message = std::string(kDriveUnavailableText);
    return outcome;
  }
  // When the size can't be read it counts as 0, and the volume then ends right after lastSector:
  // lastSector 999 gives 1000 sectors.
  const std::uint64_t deviceBytes = reader->sizeBytes().value_or(0);
  const std::uint64_t deviceSectors =
      deviceBytes != 0 ? deviceBytes / storage::kSectorSize : request.lastSector + 1;
  // The volume starts at sector 0 of the device, not at firstSector, so later reads use absolute
  // sector numbers.
  auto volume = storage::Volume::open(opener_, request.devicePath, 0, deviceSectors);
  if (!volume) {
    outcome.result = Result::Failed;
    outcome.message = std::string(kDriveUnavailableText);
    return outcome;
  }

  const bool ntfs = request.wantedType == "NTFS";
  // Any type other than FAT32 maps to Fat16, NTFS included; the value is used only on the FAT
  // path.
  const FatKind wanted = request.wantedType == "FAT32" ? FatKind::Fat32 : FatKind::Fat16;
  fsrecovery::VolumeParams& working = outcome.params;
  working.devicePath = request.devicePath;
  working.fileSystemType = request.wantedType;
  working.firstSector = request.firstSector;
  working.lastSector = request.lastSector;
  // The range is inclusive: sectors 0 to 999 are 1000 sectors, or 1000 times kSectorSize bytes.
  working.sizeInBytes = (request.lastSector - request.firstSector + 1) * storage::kSectorSize;

  const bool finished =
      diagnostics::guardStep(reporter_, step("2TH", "Serarching for lost data..."), [&] {
        // The previous scan's results are dropped before anything is read, so a stopped or failed
        // scan leaves only its own findings.
        model_.clear();
        tables_.clear();
        const fsrecovery::LocalDateTime scanStart = clock_.now();
        NtfsDeepScan ntfsScan(*volume, model_, tables_.indexBuffers, scanStart);

        const std::uint64_t total = request.lastSector - request.firstSector + 1;
        progress.status(std::string(kScannedOfTotalText) + std::to_string(total));
        storage::ScanOptions options;
        options.onFailure = storage::ReadFailurePolicy::Skip;
        options.progress = &progress;
        // Progress shows the MFT records met for NTFS, or the directory candidates for FAT.
        options.foundCount = [&] {
          return ntfs ? ntfsScan.recordsFound() : std::uint64_t{tables_.dirs.size()};
        };
        storage::SequentialScan scan(*reader, options);
        storage::ScanPlan plan;
        plan.first = request.firstSector;
        plan.end = request.lastSector + 1;
        plan.blockSectors = kDeepBlockSectors;
        storage::ScanSummary summary;
        const bool read = diagnostics::guardStep(
            reporter_,
            ntfs ? step("3E", "Add mft...") : step("2B", "Searching for lost fat directories..."),
            [&] {
              summary = scan.run(plan, stop, [&](const storage::ScannedBlock& block) {
                // For FAT, a block that starts past the device's reported size is passed over, and
                // returning true keeps the scan going.
                if (!ntfs && deviceBytes != 0 &&
                    storage::sectorToByte(block.firstSector) >= deviceBytes) {
                  return true;
                }
                const std::size_t sectors = block.bytes.size() / storage::kSectorSize;
                for (std::size_t i = 0; i < sectors; ++i) {
                  // NTFS gets the rest of the block from this sector onwards; FAT looks at one
                  // sector only.
                  const auto bytes = block.bytes.subspan(i * storage::kSectorSize);
                  const storage::SectorNumber at = block.firstSector + i;
                  if (ntfs) {
                    ntfsScan.examine(bytes, at);
                    continue;
                  }
                  const auto sector = bytes.first(storage::kSectorSize);
                  // Both tests run, so one sector can be both a boot candidate and a directory
                  // candidate.
                  if (auto boot = fatBootCandidate(sector, at)) tables_.boots.append(*boot);
                  if (auto dir = fatDirCandidate(sector, at)) {
                    // Root-directory entries that point at this cluster name the candidate before
                    // it is stored.
                    nameFromRootTable(model_.rootDir(), tables_.dirs, *dir);
                    tables_.dirs.append(*dir);
                  }
                }
                // Blocks passed over above are not counted.
                outcome.sectorsScanned += sectors;
                return true;
              });
            });
        outcome.unreadableSectors = summary.unreadableSectors;
        // A stop seen after the reading ended also marks the result Stopped.
        if (summary.end == storage::ScanEnd::Stopped || stop.stop_requested()) {
          outcome.result = Result::Stopped;
        }
        // If the reading step faulted, analysis is skipped and the partial outcome stands.
        if (!read) return;

        // What was met is analysed whether or not the reading was stopped.
        if (ntfs) {
          diagnostics::guardStep(reporter_, step("3C", std::string(kAssigningText)), [&] {
            ntfsScan.finish(working.sizeInBytes, dirNames_, progress, {});
          });
          outcome.foundCount = ntfsScan.recordsFound();
          outcome.filesFound = model_.ntfsEntries().size();
          outcome.ntfsOrigin = ntfsScan.origin(request.firstSector);
          // Only when records were met is a found NTFS file system recorded. It runs from the
          // detected origin up to the end of the range, with an exclusive end.
          if (outcome.foundCount != 0) {
            FoundFileSystem fs;
            fs.type = "NTFS";
            fs.startSector = outcome.ntfsOrigin.start;
            fs.cluster0Start = outcome.ntfsOrigin.start;
            fs.spc = outcome.ntfsOrigin.spc;
            fs.endSector = request.lastSector + 1;
            tables_.found.append(std::move(fs));
          }
          // The working parameters take the detected origin even when no record was met, with the
          // record size 2 that DeepListing also assumes.
          working.fileSystemType = "NTFS";
          working.cluster0Start = outcome.ntfsOrigin.start;
          working.spc = outcome.ntfsOrigin.spc;
          working.mftRecordSize = 2;
          return;
        }
        FatDeepContext ctx{*volume, working, request.lastSector};
        diagnostics::guardStep(reporter_, step("2C", "Analyzing file system..."), [&] {
          // With no directory candidates, the only evidence left is boot sectors. Otherwise boot
          // candidates are checked against the directories, and file systems are derived from the
          // directories.
          if (tables_.dirs.empty()) {
            acceptLoneBootSector(ctx, tables_.boots, tables_.found);
          } else {
            confirmBootCandidates(tables_.boots, tables_.dirs, tables_.found, progress);
            deriveFileSystems(tables_.dirs, wanted, tables_.found, progress);
          }
        });
        outcome.foundCount = tables_.found.size();
        // When nothing is found, working keeps the request's values and no tree is built.
        if (tables_.found.empty()) return;
        locateMissingFatCopies(ctx, tables_.found);
        // The first found file system is made current before the roots are read, the same row that
        // DeepFileSystemSwitch starts from.
        makeCurrent(tables_.found.rows().front(), request.lastSector, working);
        readFoundRootDirectories(ctx, tables_.found, model_);
        arrangeFoundFileSystems(ctx, tables_.dirs, tables_.found, model_, dirNames_, scanStart,
                                progress);
      });
  // Only a failure that escapes the outer step lands here; inner steps report their own failures
  // and just end the work early.
  if (!finished) outcome.result = Result::Faulted;
  return outcome;
}

}  // namespace quendrix::deepsearch
