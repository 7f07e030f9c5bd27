/*
 * Runs the deep subcommand, which either scans a sector range of a disk, partition or image for
 * FAT16, FAT32 or NTFS remains, or loads a saved recovery log in place of the scan. runDeep checks
 * the options, resolves the source and range, presets the wanted type from the source when --type
 * is absent, runs DeepSearch with a progress display tied to ctx.stop, and can write the log. Both
 * paths end in showDeepResults, which opens the device as a volume, builds a listing and a
 * file-system switch, composes a headline and hands off to reportFolderResults or to the save
 * path.
 */
#include <cctype>
#include <ostream>

#include "basic_log.hpp"
#include "basic_save.hpp"
#include "commands.hpp"
#include "decimal_option.hpp"
#include "deep_log.hpp"
#include "deep_output.hpp"
#include "deepsearch/deep_file_system_switch.hpp"
#include "deepsearch/deep_listing.hpp"
#include "deepsearch/deep_search.hpp"
#include "deepsearch/deep_search_checks.hpp"
#include "folder_results.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/ntfs_deleted_marks.hpp"
#include "progress_display.hpp"
#include "recoverylog/deep_search_log.hpp"
#include "recoverylog/log_messages.hpp"
#include "source_arg.hpp"
#include "storage/partition_listing.hpp"
#include "storage/source_kind.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {
namespace {

struct Options {
  // CLI11 writes straight into these fields; the optionals stay nullopt when their option is
  // absent, which is how runDeep tells a given value from a default.
  std::string source;
  std::optional<std::string> type;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  FolderResultsOptions results;
  SaveOptions save;
  std::optional<std::string> saveLog;  // write the recovery log after the scan
  std::optional<std::string> loadLog;  // load a recovery log instead of scanning
  bool yes = false;                    // answer Yes to the log's questions
};

fsrecovery::DirNameCounter& dirNames() {
  // A function-local static: one counter shared by every scan in the process, created on first
  // call.
  static fsrecovery::DirNameCounter counter;
  return counter;
}

// The type the source itself suggests: a volume's own file system, or the type of the only
// partition a disk lists. "Unknown" when neither tells.
std::string presetType(CliContext& ctx, const ResolvedSource& source) {
  std::string type = storage::volumeFileSystemAt(openerOf(ctx), source.path);
  // When the source yields no file-system type of its own, the partition listing of the source's
  // disk is tried next.
  if (type.empty()) {
    const auto listing =
        storage::listPartitions(openerOf(ctx), storage::diskSourceOf(source), reporterOf(ctx));
    const auto& parts = listing.table.entries();
    // With no partitions or with more than one, no single type is implied and type stays empty for
    // wantedTypePreset to map.
    if (parts.size() == 1) type = parts.front().typeName;
  }
  return deepsearch::wantedTypePreset(type);
}

// What a scan or a loaded log leaves for listing and saving.
struct DeepResults {
  // These references borrow the caller's request, outcome and tables, so a DeepResults must not
  // outlive them; runDeep and runDeepLog build it as a temporary argument.
  const deepsearch::DeepSearchRequest& request;
  const deepsearch::DeepSearchOutcome& outcome;
  const deepsearch::DeepScanTables& tables;
  bool stopped;
  std::uint64_t totalSectors;  // of the scanned device
  // Both default to false, so runDeep's five-value brace initialiser describes a fresh scan.
  bool fromLog = false;
  bool deletedFilesKept = false;  // the log kept which NTFS files were deleted
};

int showDeepResults(CliContext& ctx, const DeepResults& r, fsrecovery::RecoveredItemModel& model,
                    const FolderResultsOptions& resultOptions, const SaveOptions& saveOptions) {
  const auto& request = r.request;
  const auto& outcome = r.outcome;
  const bool stopped = r.stopped;
  fsrecovery::SystemLocalClock clock;
  // The volume spans the whole device, sector 0 across totalSectors, not only the scanned range.
  auto volume = storage::Volume::open(openerOf(ctx), request.devicePath, 0, r.totalSectors);
  if (!volume) return fail(ctx, kExitFailure, "cannot open " + request.devicePath);
  // Only a loaded NTFS log that lacks the deleted marks reads them back from the volume, before
  // the listing is built; a fresh scan skips this step.
  if (r.fromLog && !r.deletedFilesKept && request.wantedType == "NTFS") {
    fsrecovery::readNtfsDeletedMarks(model.ntfsEntries(), *volume, ctx.stop.get_token());
  }
  deepsearch::DeepListing listing(*volume, outcome.params, r.tables.found, model, clock);

  // A stopped NTFS scan of sectors 0 to 999, for example, begins "Deep Search for NTFS on
  // <device>, sectors 0 to 999 (stopped): ".
  std::string headline = "Deep Search for " + request.wantedType + " on " + request.devicePath +
                         ", sectors " + std::to_string(request.firstSector) + " to " +
                         std::to_string(request.lastSector) + (stopped ? " (stopped)" : "") + ": ";
  if (request.wantedType == "NTFS") {
    // A log does not keep how many records the scan met.
    if (!r.fromLog) headline += std::to_string(outcome.foundCount) + " MFT records, ";
    headline += std::to_string(outcome.filesFound) + " files, " +
                std::to_string(model.nodes().size()) + " folders; volume start " +
                std::to_string(outcome.ntfsOrigin.start) + ", " +
                std::to_string(outcome.ntfsOrigin.spc) + " sectors per cluster (" +
                (r.fromLog                    ? "as the log keeps them"
                 : outcome.ntfsOrigin.derived ? "derived from $MFT and $MFTMirr"
                                              : "assumed: range start, 8 sectors per cluster") +
                ")";
  } else {
    headline += std::to_string(r.tables.found.size()) + " file systems found, " +
                std::to_string(model.nodes().size()) + " folders\n" +
                foundFileSystemsText(r.tables.found);
    // foundFileSystemsText ends each row with a newline, so the last one is dropped here; when no
    // rows exist, the newline after the folder count is dropped instead.
    if (!headline.empty() && headline.back() == '\n') headline.pop_back();
  }
  // With nothing found and no JSON wanted, only the headline and a note are printed, and a stopped
  // scan still returns the interrupted code; with --json an empty result still goes on to produce
  // JSON.
  if (outcome.foundCount == 0 && !resultOptions.json) {
    *ctx.out << headline << "\nno " << request.wantedType << " file system traces found\n";
    return stopped ? kExitInterrupted : kExitOk;
  }
  const auto times =
      request.wantedType == "NTFS" ? fsrecovery::FolderTimes::Ntfs : fsrecovery::FolderTimes::Fat;
  FolderResultsOptions results = resultOptions;
  // The save closure captures switcher, volume and listing by reference; it runs inside
  // reportFolderResults while these locals are still alive.
  deepsearch::DeepFileSystemSwitch switcher(*volume, r.tables.found, outcome.params);
  if (saveOptions.wanted()) {
    // Only when save options are given is a save action handed over through results.instead, built
    // over the same model, listing and volume as the listing would use.
    results.instead = [&] {
      ScannedVolume scanned{model, listing, switcher.params(), *volume, request.devicePath};
      scanned.switcher = &switcher;
      scanned.extractor = switcher.canExtract() ? &switcher.extractor() : nullptr;
      return runBasicSave(ctx, saveOptions, scanned);
    };
  }
  return reportFolderResults(
      ctx, model, listing, times, clock, results, stopped, headline,
      [&](const std::vector<PathRow>& folders, const std::vector<PathRow>& files) {
        // The JSON builder receives the folder and file rows that reportFolderResults collected,
        // plus the scan state held here.
        return deepJson(request, outcome, r.tables, stopped, r.fromLog, folders, files);
      });
}

// Writes the log of a Deep scan: the range as the chosen item, the found file systems and
// the extents of the partitions the disk lists.
int saveDeepLog(CliContext& ctx, const std::string& path, const ResolvedSource& source,
                const deepsearch::DeepSearchRequest& request,
                const deepsearch::DeepSearchOutcome& outcome,
                const deepsearch::FoundFileSystemTable& found,
                const fsrecovery::RecoveredItemModel& model) {
  // The log keeps the range as a start and a count: sectors 100 to 199 give a count of 100, from
  // 199 − 100 + 1.
  const fsrecovery::BasicSearchRequest range{request.devicePath, request.firstSector,
                                             request.lastSector - request.firstSector + 1,
                                             request.wantedType};
  const auto chosen = chosenMediaOf(ctx, source, range, 0);
  std::vector<recoverylog::DeepLogFields::DriveExtentRow> extents;
  const auto listing =
      storage::listPartitions(openerOf(ctx), storage::diskSourceOf(source), reporterOf(ctx));
  for (const auto& part : listing.table.entries()) {
    // The last sector is inclusive: a partition at 2048 with 4096 sectors ends at 6143, and an
    // empty one gets its start as last instead of start − 1.
    const std::uint64_t last = part.start + (part.sectorCount() == 0 ? 0 : part.sectorCount() - 1);
    extents.push_back({std::to_string(chosen.diskNumber), std::to_string(part.number),
                       std::to_string(part.start), std::to_string(last), std::to_string(part.start),
                       std::to_string(source.totalSectors - 1)});
  }
  return writeRecoveryLog(
      ctx, path,
      recoverylog::deepSearchLogHeader(chosen, request, outcome, found, std::move(extents)), model);
}

int runDeep(CliContext& ctx, const Options& o) {
  if (o.loadLog) {
    // Loading a log takes the place of the scan, so SOURCE, the range, --type and --save-log are
    // all refused alongside it.
    if (!o.source.empty() || o.type || o.start || o.end || o.saveLog) {
      return fail(ctx, kExitUsage, "--load-log takes the place of SOURCE and of the scan");
    }
    return runDeepLog(ctx, *o.loadLog, o.yes, o.results, o.save);
  }
  if (o.source.empty()) return fail(ctx, kExitUsage, "SOURCE is required");
  const auto source = resolveSource(ctx, o.source);
  // On failure the command returns whatever ctx.exitCode holds rather than a fixed code.
  if (!source) return ctx.exitCode;
  // Checked before the defaults are computed, since totalSectors − 1 below would wrap to
  // 18446744073709551615 for an empty source.
  if (source->totalSectors == 0) return fail(ctx, kExitFailure, source->path + " is empty");
  deepsearch::DeepSearchRequest request;
  request.devicePath = source->path;
  request.firstSector = o.start.value_or(0);
  // The end is inclusive and defaults to the last sector, for example 999 on a source of 1000
  // sectors.
  request.lastSector = o.end.value_or(source->totalSectors - 1);
  request.wantedType = o.type ? *o.type : presetType(ctx, *source);
  const auto check = deepsearch::checkDeepStart(
      {true, request.firstSector, request.lastSector, request.wantedType});
  // A NoType refusal gets the accepted --type values appended, so the user sees what to pass.
  if (!check.ok()) {
    std::string message = check.message;
    if (check.refusal == deepsearch::DeepStartRefusal::NoType) {
      message += " (--type FAT16, FAT32 or NTFS)";
    }
    return fail(ctx, kExitUsage, message);
  }
  // Because lastSector is inclusive, on a source of 1000 sectors --end 999 is accepted and --end
  // 1000 is refused.
  if (request.lastSector >= source->totalSectors) {
    return fail(ctx, kExitUsage,
                "--end lies past the last sector of " + source->path + " (" +
                    std::to_string(source->totalSectors - 1) + ")");
  }

  fsrecovery::RecoveredItemModel model;
  deepsearch::DeepScanTables tables;
  fsrecovery::SystemLocalClock clock;
  ProgressDisplay display(*ctx.err, ProgressDisplay::styleFor(ctx.quiet), 512,
                          request.wantedType == "NTFS" ? "records" : "directories");
  deepsearch::DeepSearch search(openerOf(ctx), model, tables, dirNames(), clock, reporterOf(ctx));
  const auto outcome = search.run(request, display, ctx.stop.get_token());
  // The progress display is finished before any outcome message, so messages from fail print after
  // it.
  display.finish();
  using Result = deepsearch::DeepSearchOutcome::Result;
  if (outcome.result == Result::Refused) return fail(ctx, kExitUsage, outcome.message);
  if (outcome.result == Result::Failed) return fail(ctx, kExitFailure, outcome.message);
  // Faulted returns the failure code without printing a message here.
  if (outcome.result == Result::Faulted) return kExitFailure;
  // A stopped scan is not an error: it still writes its log when asked and shows what it found.
  const bool stopped = outcome.result == Result::Stopped;

  if (o.saveLog) {
    // The log is written before results are shown; a failed write ends the command and nothing is
    // listed.
    ctx.exitCode = saveDeepLog(ctx, *o.saveLog, *source, request, outcome, tables.found, model);
    if (ctx.exitCode != kExitOk) return ctx.exitCode;
  }
  return showDeepResults(ctx, {request, outcome, tables, stopped, source->totalSectors}, model,
                         o.results, o.save);
}

}  // namespace

// Loads the log into a fresh model, rebuilds the scan from its header, and requires the named
// device to be attached and large enough before the results are shown as a complete, not stopped,
// run.
int runDeepLog(CliContext& ctx, const std::string& path, bool yes,
               const FolderResultsOptions& results, const SaveOptions& save) {
  fsrecovery::RecoveredItemModel model;
  const auto loaded = readRecoveryLog(ctx, path, yes, recoverylog::LogMode::Deep, model);
  // A null result returns the code already in ctx.exitCode; any result other than Loaded ends with
  // the failure code.
  if (!loaded) return ctx.exitCode;
  if (loaded->result != recoverylog::LoadOutcome::Result::Loaded) return kExitFailure;
  auto scan = recoverylog::deepScanOf(loaded->header, model);
  // A Deep header whose scan cannot be rebuilt is reported with the log's corrupted-file text.
  if (!scan) return fail(ctx, kExitFailure, std::string(recoverylog::kCorruptedText));
  const auto source = resolveSource(ctx, scan->request.devicePath);
  if (!source) return ctx.exitCode;
  // lastSector is inclusive, so a device of exactly lastSector sectors is one too small.
  if (scan->request.lastSector >= source->totalSectors) {
    return fail(ctx, kExitFailure,
                scan->request.devicePath + " is smaller than the range the log was saved for");
  }
  deepsearch::DeepScanTables tables;
  // Only the found file systems come from the log; the other scan tables stay empty, and deepJson
  // prints their counts as null because fromLog is set.
  tables.found = std::move(scan->found);
  return showDeepResults(ctx,
                         {scan->request, scan->outcome, tables, false, source->totalSectors, true,
                          loaded->deletedFilesKept},
                         model, results, save);
}

void addDeepCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "deep",
      "Deep Search: read every sector of a range for the remains of FAT16, FAT32 or NTFS file "
      "systems whose partition table or boot sector is lost, and rebuild their folders");
  // Options lives in a shared_ptr owned by the callback, so the fields CLI11 writes to outlive
  // addDeepCommand.
  auto o = std::make_shared<Options>();
  cmd->add_option("SOURCE", o->source,
                  "Disk, partition or image: file, block device or disk:N (not with --load-log)");
  cmd->add_option("--type", o->type,
                  "The file system to look for; by default the source's own or its only "
                  "partition's type")
      ->check(CLI::IsMember({"FAT16", "FAT32", "NTFS"}, CLI::ignore_case))
      ->transform([](std::string v) {
        for (auto& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return v;
      });
  addDecimalOption(*cmd, "--start", o->start, "First sector of the range (default 0)");
  addDecimalOption(*cmd, "--end", o->end, "Last sector of the range (default the source's last)");
  cmd->add_flag("--tree", o->results.tree, "Print the rebuilt tree, deleted folders marked");
  cmd->add_option("--list", o->results.list, "Print one folder's rows, such as Root/dir1/dir2");
  cmd->add_flag("--all", o->results.all, "Print every folder's files");
  cmd->add_flag("--json", o->results.json,
                "Print the scan, the found file systems, the folders and the listed files as JSON");
  addSaveOptions(*cmd, o->save);
  cmd->add_option("--save-log", o->saveLog,
                  "After the scan, write its recovery log (.DPR) to this file; a stopped scan "
                  "writes what it found");
  cmd->add_option("--load-log", o->loadLog,
                  "Load a Deep Search recovery log (.DPR) instead of scanning; the disk must be "
                  "attached");
  cmd->add_flag("--yes", o->yes, "Answer Yes to the questions of loading a log");
  // ctx is captured by reference and must outlive the app's parse and run.
  cmd->callback([&ctx, o] { ctx.exitCode = runDeep(ctx, *o); });
}

}  // namespace quendrix::cli
