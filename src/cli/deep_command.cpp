#include <cctype>
#include <ostream>

#include "basic_save.hpp"
#include "commands.hpp"
#include "decimal_option.hpp"
#include "deep_output.hpp"
#include "deepsearch/deep_file_system_switch.hpp"
#include "deepsearch/deep_listing.hpp"
#include "deepsearch/deep_search.hpp"
#include "deepsearch/deep_search_checks.hpp"
#include "folder_results.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "progress_display.hpp"
#include "source_arg.hpp"
#include "storage/partition_listing.hpp"
#include "storage/source_kind.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {
namespace {

struct Options {
  std::string source;
  std::optional<std::string> type;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  FolderResultsOptions results;
  SaveOptions save;
};

fsrecovery::DirNameCounter& dirNames() {
  static fsrecovery::DirNameCounter counter;
  return counter;
}

// The type the source itself suggests: a volume's own file system, or the type of the only
// partition a disk lists. "Unknown" when neither tells.
std::string presetType(CliContext& ctx, const ResolvedSource& source) {
  std::string type = storage::volumeFileSystemAt(openerOf(ctx), source.path);
  if (type.empty()) {
    const auto listing =
        storage::listPartitions(openerOf(ctx), storage::diskSourceOf(source), reporterOf(ctx));
    const auto& parts = listing.table.entries();
    if (parts.size() == 1) type = parts.front().typeName;
  }
  return deepsearch::wantedTypePreset(type);
}

int runDeep(CliContext& ctx, const Options& o) {
  const auto source = resolveSource(ctx, o.source);
  if (!source) return ctx.exitCode;
  if (source->totalSectors == 0) return fail(ctx, kExitFailure, source->path + " is empty");
  deepsearch::DeepSearchRequest request;
  request.devicePath = source->path;
  request.firstSector = o.start.value_or(0);
  request.lastSector = o.end.value_or(source->totalSectors - 1);
  request.wantedType = o.type ? *o.type : presetType(ctx, *source);
  const auto check = deepsearch::checkDeepStart(
      {true, request.firstSector, request.lastSector, request.wantedType});
  if (!check.ok()) {
    std::string message = check.message;
    if (check.refusal == deepsearch::DeepStartRefusal::NoType) {
      message += " (--type FAT16, FAT32 or NTFS)";
    }
    return fail(ctx, kExitUsage, message);
  }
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
  display.finish();
  using Result = deepsearch::DeepSearchOutcome::Result;
  if (outcome.result == Result::Refused) return fail(ctx, kExitUsage, outcome.message);
  if (outcome.result == Result::Failed) return fail(ctx, kExitFailure, outcome.message);
  if (outcome.result == Result::Faulted) return kExitFailure;
  const bool stopped = outcome.result == Result::Stopped;

  auto volume = storage::Volume::open(openerOf(ctx), request.devicePath, 0, source->totalSectors);
  if (!volume) return fail(ctx, kExitFailure, "cannot open " + request.devicePath);
  deepsearch::DeepListing listing(*volume, outcome.params, tables.found, model, clock);

  std::string headline = "Deep Search for " + request.wantedType + " on " + request.devicePath +
                         ", sectors " + std::to_string(request.firstSector) + " to " +
                         std::to_string(request.lastSector) + (stopped ? " (stopped)" : "") + ": ";
  if (request.wantedType == "NTFS") {
    headline += std::to_string(outcome.foundCount) + " MFT records, " +
                std::to_string(outcome.filesFound) + " files, " +
                std::to_string(model.nodes().size()) + " folders; volume start " +
                std::to_string(outcome.ntfsOrigin.start) + ", " +
                std::to_string(outcome.ntfsOrigin.spc) + " sectors per cluster (" +
                (outcome.ntfsOrigin.derived ? "derived from $MFT and $MFTMirr"
                                            : "assumed: range start, 8 sectors per cluster") +
                ")";
  } else {
    headline += std::to_string(tables.found.size()) + " file systems found, " +
                std::to_string(model.nodes().size()) + " folders\n" +
                foundFileSystemsText(tables.found);
    if (!headline.empty() && headline.back() == '\n') headline.pop_back();
  }
  if (outcome.foundCount == 0 && !o.results.json) {
    *ctx.out << headline << "\nno " << request.wantedType << " file system traces found\n";
    return stopped ? kExitInterrupted : kExitOk;
  }
  const auto times =
      request.wantedType == "NTFS" ? fsrecovery::FolderTimes::Ntfs : fsrecovery::FolderTimes::Fat;
  FolderResultsOptions results = o.results;
  deepsearch::DeepFileSystemSwitch switcher(*volume, tables.found, outcome.params);
  if (o.save.wanted()) {
    results.instead = [&] {
      ScannedVolume scanned{model, listing, switcher.params(), *volume, source->path};
      scanned.switcher = &switcher;
      scanned.extractor = switcher.canExtract() ? &switcher.extractor() : nullptr;
      return runBasicSave(ctx, o.save, scanned);
    };
  }
  return reportFolderResults(
      ctx, model, listing, times, clock, results, stopped, headline,
      [&](const std::vector<PathRow>& folders, const std::vector<PathRow>& files) {
        return deepJson(request, outcome, tables, stopped, folders, files);
      });
}

}  // namespace

void addDeepCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "deep",
      "Deep Search: read every sector of a range for the remains of FAT16, FAT32 or NTFS file "
      "systems whose partition table or boot sector is lost, and rebuild their folders");
  auto o = std::make_shared<Options>();
  cmd->add_option("SOURCE", o->source, "Disk, partition or image: file, block device or disk:N")
      ->required();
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
  cmd->callback([&ctx, o] { ctx.exitCode = runDeep(ctx, *o); });
}

}  // namespace quendrix::cli
