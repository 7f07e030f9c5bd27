/*
 * Wires the `basic` subcommand into a CLI11 app and runs it: the parsed options go into one shared
 * Options, whose callback calls runBasic. runBasic gets its results either by loading a recovery
 * log, handing a Deep Search log over to runDeepLog, or by scanBasic. scanBasic resolves SOURCE,
 * lets chooseVolume pick the volume or partition, runs the Basic Search with a progress display
 * and may save the log. runBasic then opens the volume, builds an NTFS or FAT listing over the
 * model, and hands everything to reportFolderResults, with saving as an alternative action and
 * basicJson for JSON.
 */
#include <cctype>
#include <ostream>

#include "basic_log.hpp"
#include "basic_output.hpp"
#include "basic_save.hpp"
#include "commands.hpp"
#include "decimal_option.hpp"
#include "deep_log.hpp"
#include "folder_results.hpp"
#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_deleted_marks.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "partition_output.hpp"
#include "progress_display.hpp"
#include "source_arg.hpp"
#include "storage/partition_listing.hpp"
#include "storage/source_kind.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {
namespace {

// Filled in by CLI11 while the command line is parsed, then read once by runBasic in the callback.
struct Options {
  std::string source;
  std::optional<std::uint64_t> partition;
  bool tree = false;
  std::optional<std::string> list;
  bool all = false;
  bool json = false;
  std::optional<std::string> fileSystem;  // SOURCE is a volume of this type, whatever sector 0 says
  SaveOptions save;
  std::optional<std::string> saveLog;  // write the recovery log after the scan
  std::optional<std::string> loadLog;  // load a recovery log instead of scanning
  bool yes = false;                    // answer Yes to the log's questions
};

// A scan's or a loaded log's results, ready to be listed.
struct BasicResults {
  fsrecovery::BasicSearchRequest request;
  fsrecovery::BasicSearchOutcome outcome;
  // True when a stop was requested by the time the scan returned; a loaded log always sets false.
  bool stopped = false;
};

// Folders found without a name are numbered for the whole run, as the program does.
fsrecovery::DirNameCounter& dirNames() {
  static fsrecovery::DirNameCounter counter;
  return counter;
}

// The volume to search: SOURCE itself when its first sector is a volume boot sector,
// otherwise the partition chosen on the disk. Prints why and returns nullopt when none.
std::optional<fsrecovery::BasicSearchRequest> chooseVolume(CliContext& ctx, const Options& o,
                                                           const ResolvedSource& source,
                                                           std::uint32_t& partitionNumber) {
  // An empty type means no FAT or NTFS volume was seen at sector 0, which sends SOURCE down the
  // partition-table path below.
  std::string type = storage::volumeFileSystemAt(openerOf(ctx), source.path);
  if (o.fileSystem) {
    // A volume whose boot sector is damaged or gone: its parameters are worked out from the
    // backup boot sector or from its directory clusters.
    if (o.partition) {
      fail(ctx, kExitUsage, "--fs names the file system of a volume; --partition is for disks");
      return std::nullopt;
    }
    // The named type replaces the probe's answer, so --fs always takes the whole-volume path, even
    // when sector 0 says nothing.
    type = *o.fileSystem;
  }
  if (!type.empty()) {
    if (o.partition) {
      fail(ctx, kExitUsage, source.path + " is a " + type + " volume; --partition is for disks");
      return std::nullopt;
    }
    // A volume is searched whole: from sector 0 over every sector of SOURCE.
    return fsrecovery::BasicSearchRequest{source.path, 0, source.totalSectors, type};
  }
  const auto listing =
      storage::listPartitions(openerOf(ctx), storage::diskSourceOf(source), reporterOf(ctx));
  const auto& parts = listing.table.entries();
  const storage::PartitionRecord* chosen = nullptr;
  if (o.partition) {
    // The loop has no break, so when several records carry the asked number the last one is kept.
    for (const auto& p : parts) {
      if (p.number == *o.partition) chosen = &p;
    }
    if (chosen == nullptr) {
      fail(ctx, kExitUsage, "no partition " + std::to_string(*o.partition) + " on " + source.path);
      if (!parts.empty()) printPartitionTable(*ctx.err, parts);
      return std::nullopt;
    }
  } else if (parts.size() == 1) {
    chosen = &parts.front();
  } else {
    fail(ctx, kExitUsage,
         parts.empty() ? "no FAT or NTFS volume or partition found on " + source.path
                       : source.path + " has " + std::to_string(parts.size()) +
                             " partitions; choose one with --partition N");
    if (!parts.empty()) printPartitionTable(*ctx.err, parts);
    return std::nullopt;
  }
  // Stays 0 for a volume source; chosenMediaOf receives it when the log is saved.
  partitionNumber = chosen->number;
  return fsrecovery::BasicSearchRequest{source.path, chosen->start, chosen->sectorCount(),
                                        chosen->typeName};
}

// Scans the chosen volume into the model, and writes its log when asked: a stopped scan
// writes what it found.
std::optional<BasicResults> scanBasic(CliContext& ctx, const Options& o,
                                      fsrecovery::RecoveredItemModel& model,
                                      const fsrecovery::LocalClock& clock) {
  const auto source = resolveSource(ctx, o.source);
  if (!source) return std::nullopt;
  std::uint32_t partitionNumber = 0;
  auto request = chooseVolume(ctx, o, *source, partitionNumber);
  if (!request) return std::nullopt;
  const bool ntfs = request->fileSystemType == "NTFS";
  // Other partition types, such as a typeName from the table, stop here with kExitFailure rather
  // than a usage error.
  if (!ntfs && request->fileSystemType != "FAT16" && request->fileSystemType != "FAT32") {
    fail(ctx, kExitFailure,
         request->fileSystemType +
             " volumes are not supported by basic (FAT16, FAT32 and NTFS are)");
    return std::nullopt;
  }
  // A partition of a disk whose NTFS boot sectors are both gone: point at the partition search.
  if (ntfs && request->firstSector != 0) {
    request->offerPartitionSearch = [&ctx, disk = source->path] {
      *ctx.err << "no usable NTFS boot sector; `quendrix find-partitions " << disk
               << "` searches the disk for the volumes no table lists\n";
    };
  }

  ProgressDisplay display(*ctx.err, ProgressDisplay::styleFor(ctx.quiet), 512, "folders");
  fsrecovery::BasicSearch search(openerOf(ctx), model, dirNames(), clock, reporterOf(ctx));
  auto outcome = search.run(*request, display, ctx.stop.get_token());
  display.finish();
  using Result = fsrecovery::BasicSearchOutcome::Result;
  // Failed and Unsupported print the outcome's message; Faulted only sets the exit code.
  if (outcome.result == Result::Failed || outcome.result == Result::Unsupported) {
    fail(ctx, kExitFailure, outcome.message);
    return std::nullopt;
  }
  if (outcome.result == Result::Faulted) {
    ctx.exitCode = kExitFailure;
    return std::nullopt;
  }
  // Read after the search returns, so the results of an interrupted scan are still listed and
  // logged, only marked as stopped.
  const bool stopped = ctx.stop.get_token().stop_requested();
  if (o.saveLog) {
    const auto chosen = chosenMediaOf(ctx, *source, *request, partitionNumber);
    // A failed log write ends the command with that code, before anything is listed.
    ctx.exitCode = saveBasicLog(ctx, *o.saveLog, chosen, *request, outcome, model);
    if (ctx.exitCode != kExitOk) return std::nullopt;
  }
  return BasicResults{std::move(*request), std::move(outcome), stopped};
}

int runBasic(CliContext& ctx, const Options& o) {
  // A log replaces every scan input; the print and save options still apply to what it loads.
  if (o.loadLog && (!o.source.empty() || o.partition || o.fileSystem || o.saveLog)) {
    return fail(ctx, kExitUsage, "--load-log takes the place of SOURCE and of the scan");
  }
  if (!o.loadLog && o.source.empty()) return fail(ctx, kExitUsage, "SOURCE is required");
  fsrecovery::RecoveredItemModel model;
  fsrecovery::SystemLocalClock clock;
  std::optional<BasicResults> results;
  bool deletedFilesKept = false;
  if (o.loadLog) {
    bool deepLog = false;
    auto loaded = loadBasicLog(ctx, *o.loadLog, o.yes, model, deepLog);
    // A Deep Search log is listed by runDeepLog with the same print flags and save options, and
    // its exit code is returned as it stands.
    if (deepLog) {
      return runDeepLog(ctx, *o.loadLog, o.yes, {o.tree, o.list, o.all, o.json, {}}, o.save);
    }
    if (loaded) {
      deletedFilesKept = loaded->deletedFilesKept;
      results = BasicResults{std::move(loaded->request), std::move(loaded->outcome), false};
    }
  } else {
    results = scanBasic(ctx, o, model, clock);
  }
  // Returns whatever exit code the failing step left in ctx.
  if (!results) return ctx.exitCode;
  const auto* request = &results->request;
  const auto& outcome = results->outcome;
  const bool stopped = results->stopped;
  const bool ntfs = request->fileSystemType == "NTFS";

  auto volume = storage::Volume::open(openerOf(ctx), request->devicePath, request->firstSector,
                                      request->sectorCount);
  if (!volume) return fail(ctx, kExitFailure, "cannot open " + request->devicePath);
  // Only a loaded NTFS log that did not keep its deleted files needs this: the deleted marks are
  // read again from the attached volume into the model's NTFS entries.
  if (o.loadLog && ntfs && !deletedFilesKept) {
    fsrecovery::readNtfsDeletedMarks(model.ntfsEntries(), *volume, ctx.stop.get_token());
  }
  std::unique_ptr<fsrecovery::FolderListing> listingOf;
  if (ntfs) {
    listingOf = std::make_unique<fsrecovery::NtfsListing>(model, clock);
  } else {
    listingOf = std::make_unique<fsrecovery::FatListing>(*volume, outcome.params, model, clock);
  }
  fsrecovery::FolderListing& listing = *listingOf;
  const auto& p = outcome.params;
  // Left empty unless saving was asked for; when set it is passed to reportFolderResults next to
  // the print flags.
  std::function<int()> instead;
  if (o.save.wanted()) {
    instead = [&] {
      return runBasicSave(ctx, o.save,
                          {model, listing, outcome.params, *volume, request->devicePath});
    };
  }
  // Taken from outcome.params, so the sectors are the ones the search settled on; for example
  // "FAT32 volume disk.img, sectors 0 to 2097151 (parameters calculated): 120 folders".
  const std::string headline = p.fileSystemType + " volume " + p.devicePath + ", sectors " +
                               std::to_string(p.firstSector) + " to " +
                               std::to_string(p.lastSector) +
                               (outcome.calculated ? " (parameters calculated)" : "") + ": " +
                               std::to_string(model.nodes().size()) + " folders";
  return reportFolderResults(
      ctx, model, listing, ntfs ? fsrecovery::FolderTimes::Ntfs : fsrecovery::FolderTimes::Fat,
      clock, {o.tree, o.list, o.all, o.json, instead}, stopped, headline,
      [&](const std::vector<PathRow>& folders, const std::vector<PathRow>& files) {
        // The third argument tells the JSON whether the results came from a loaded log rather than
        // a scan.
        return basicJson(outcome, stopped, o.loadLog.has_value(), folders, files);
      });
}

}  // namespace

void addBasicCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "basic",
      "Basic Search: rebuild the folder tree of a FAT16, FAT32 or NTFS volume, lost and "
      "deleted folders included");
  // Held by a shared_ptr that the callback lambda copies, so the Options stay alive after this
  // function returns while CLI11 still writes into its fields; ctx is captured by reference and
  // must outlive the app.
  auto o = std::make_shared<Options>();
  cmd->add_option("SOURCE", o->source,
                  "Volume or disk: image file, block device or disk:N (not with --load-log)");
  addDecimalOption(*cmd, "--partition", o->partition,
                   "On a disk: the partition, numbered as `quendrix partitions` does");
  cmd->add_flag("--tree", o->tree, "Print the rebuilt tree, deleted folders marked");
  cmd->add_option("--list", o->list, "Print one folder's rows, such as Root/dir1/dir2");
  cmd->add_flag("--all", o->all, "Print every folder's files");
  cmd->add_flag("--json", o->json, "Print the volume, the folders and the listed files as JSON");
  cmd->add_option("--fs", o->fileSystem,
                  "Read SOURCE as a volume of this file system even when its boot sector is "
                  "damaged or gone")
      ->check(CLI::IsMember({"FAT16", "FAT32", "NTFS"}, CLI::ignore_case))
      ->transform([](std::string v) {
        // Upper-cases the accepted value, so "ntfs" is stored as "NTFS" and matches the exact
        // comparisons in scanBasic and runBasic.
        for (auto& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return v;
      });
  cmd->add_option("--save-log", o->saveLog,
                  "After the scan, write its recovery log (.DPR) to this file; a stopped scan "
                  "writes what it found");
  cmd->add_option("--load-log", o->loadLog,
                  "Load a recovery log (.DPR) instead of scanning; the volume must be attached");
  cmd->add_flag("--yes", o->yes, "Answer Yes to the questions of loading a log");
  addSaveOptions(*cmd, o->save);
  cmd->callback([&ctx, o] { ctx.exitCode = runBasic(ctx, *o); });
}

}  // namespace quendrix::cli
