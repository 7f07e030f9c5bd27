/*
 * Registers find-partitions, which decides whether SOURCE is searched as a disk or as a volume. It
 * then runs the matching deep search with a progress display on stderr. The disk path lists the
 * current partition table, searches in standard or advanced mode and prints the partitions it
 * added. The volume path looks for the boot sectors of earlier file systems and prints one row for
 * each. Both paths print JSON or text to stdout, and finish turns opened, stopped and faulted into
 * the exit code.
 */
#include <ostream>

#include "commands.hpp"
#include "deepsearch/disk_partition_search.hpp"
#include "deepsearch/logical_drive_search.hpp"
#include "deepsearch/partition_search_messages.hpp"
#include "deepsearch/search_progress_unit.hpp"
#include "partition_output.hpp"
#include "progress_display.hpp"
#include "source_arg.hpp"
#include "storage/partition_listing.hpp"
#include "storage/sector.hpp"
#include "storage/source_kind.hpp"

namespace quendrix::cli {
namespace {

// Puts the source's name before the search's " / N reading" line.
class NamedProgress final : public ProgressSink {
 public:
  // Keeps a reference to inner, which must outlive this object. In both searches the display is
  // declared just before it in the same function.
  NamedProgress(ProgressSink& inner, std::string name) : inner_(inner), name_(std::move(name)) {}
  void progress(std::uint64_t done, std::uint64_t total, std::uint64_t found) override {
    inner_.progress(done, total, found);
  }
  void status(std::string_view text) override {
    // A status such as " / 5 reading" becomes "Searching /dev/sdb / 5 reading". The progress
    // counts pass through unchanged.
    inner_.status("Searching " + name_ + std::string(text));
  }

 private:
  ProgressSink& inner_;
  std::string name_;
};

// CLI11 fills this through the shared_ptr the callback captures. mode stays "standard" unless
// --mode changes it, and --disk excludes --volume, so at most one of those two is set.
struct Options {
  std::string source;
  std::string mode = "standard";
  bool json = false;
  bool volume = false;
  bool disk = false;
};

void writeRowJson(JsonText& json, const deepsearch::FoundPartitionRow& row) {
  json.beginObject()
      .field("driveKey", row.driveKey)
      .field("name", row.name)
      .field("type", row.typeName)
      .field("start", row.start)
      .field("end", row.end)
      .field("bytes", storage::sectorToByte(row.end > row.start ? row.end - row.start : 0))
      .field("size", row.sizeText)
      .field("item", row.itemLabel)
      .key("columns")
      .beginArray();
  for (const auto& c : row.columns()) json.value(c);
  json.endArray().endObject();
}

// A line for the sectors the search passed over because they could not be read.
void printUnreadable(std::ostream& out, std::uint64_t sectors, std::optional<std::uint64_t> first) {
  // Nothing is printed when every sector was read. The first sector shows as 0 when the outcome
  // kept no sector number.
  if (sectors == 0) return;
  out << sectors << (sectors == 1 ? " sector" : " sectors")
      << " could not be read, the first at sector " << first.value_or(0) << '\n';
}

// A source that could not be opened is a failure even when stopped. An interrupt comes before a
// fault, so a stopped and faulted search exits with kExitInterrupted.
int finish(CliContext& ctx, bool opened, bool stopped, bool faulted, const std::string& path) {
  if (!opened) return fail(ctx, kExitFailure, "cannot open " + path + " for reading");
  if (stopped) return kExitInterrupted;
  return faulted ? kExitFailure : kExitOk;
}

int searchDisk(CliContext& ctx, const Options& o, const ResolvedSource& resolved) {
  const storage::DiskSource disk = storage::diskSourceOf(resolved);
  // A disk that reports zero sectors is refused before its table is listed.
  if (disk.totalSectors == 0) {
    return fail(ctx, kExitFailure, deepsearch::noDiskStorageMessage(disk.diskNumber));
  }
  auto listing = storage::listPartitions(openerOf(ctx), disk, reporterOf(ctx));
  // Any text other than "advanced" means standard, and the IsMember check allows only those two
  // names.
  const auto mode = o.mode == "advanced" ? deepsearch::PartitionSearchMode::Advanced
                                         : deepsearch::PartitionSearchMode::Standard;
  ProgressDisplay display(*ctx.err, ProgressDisplay::styleFor(ctx.quiet),
                          deepsearch::diskSearchProgressUnitBytes(mode, disk), "partitions");
  NamedProgress progress(display, disk.devicePath);
  const deepsearch::PartitionSearchContext context{openerOf(ctx), progress, ctx.stop.get_token(),
                                                   reporterOf(ctx)};
  auto outcome = deepsearch::searchDiskPartitions(context, disk, mode, listing.table);
  display.finish();
  if (o.json) {
    JsonText out;
    out.beginObject().field("kind", "Disk").key("disk");
    writeDiskJson(out, disk);
    // The JSON "faulted" also covers a fault while listing the table. The exit code from finish
    // looks only at the search's own faulted flag.
    out.field("mode", o.mode)
        .field("modeNumber", static_cast<std::uint32_t>(mode))
        .field("message", outcome.message)
        .field("found", outcome.found)
        .field("stopped", outcome.stopped)
        .field("unreadableSectors", outcome.unreadableSectors)
        .field("faulted", outcome.faulted || listing.faulted)
        .key("added")
        .beginArray();
    for (const auto& p : outcome.added) writePartitionJson(out, p);
    out.endArray().key("partitions").beginArray();
    // The whole table passed to the search is printed under "partitions", next to the "added"
    // array.
    for (const auto& p : listing.table.entries()) writePartitionJson(out, p);
    out.endArray().endObject();
    *ctx.out << out.text() << '\n';
  } else {
    *ctx.out << outcome.message << '\n';
    printUnreadable(*ctx.out, outcome.unreadableSectors, outcome.firstUnreadable);
    if (!outcome.added.empty()) printPartitionTable(*ctx.out, outcome.added);
    // The advanced-mode hint appears only when a standard search ran to the end and added nothing.
    if (outcome.added.empty() && !outcome.stopped &&
        mode == deepsearch::PartitionSearchMode::Standard) {
      *ctx.out << "The standard search reads only the start of each cylinder; "
                  "--mode advanced reads every sector.\n";
    }
  }
  return finish(ctx, outcome.opened, outcome.stopped, outcome.faulted, disk.devicePath);
}

int searchVolume(CliContext& ctx, const Options& o, const ResolvedSource& resolved) {
  // The drive's name is SOURCE as typed, and its path is the resolved one.
  const deepsearch::DriveSource drive{resolved.path, o.source, resolved.totalSectors};
  if (drive.totalSectors == 0) {
    return fail(ctx, kExitFailure, deepsearch::noDriveStorageMessage(drive.driveName));
  }
  ProgressDisplay display(*ctx.err, ProgressDisplay::styleFor(ctx.quiet),
                          deepsearch::driveSearchProgressUnitBytes(), "partitions");
  NamedProgress progress(display, drive.devicePath);
  const deepsearch::PartitionSearchContext context{openerOf(ctx), progress, ctx.stop.get_token(),
                                                   reporterOf(ctx)};
  deepsearch::FoundPartitionList list;
  auto outcome = deepsearch::searchLogicalDrive(context, drive, list);
  display.finish();
  if (o.json) {
    JsonText out;
    out.beginObject()
        .field("kind", "Drive")
        .field("drive", drive.driveName)
        .field("path", drive.devicePath)
        .field("totalSectors", drive.totalSectors)
        .field("message", outcome.message)
        .field("found", outcome.found)
        .field("stopped", outcome.stopped)
        .field("unreadableSectors", outcome.unreadableSectors)
        .field("faulted", outcome.faulted)
        .key("selectedItem");
    // selectedItem is null when the search reports no last item.
    if (outcome.lastItemLabel) {
      out.value(*outcome.lastItemLabel);
    } else {
      out.null();
    }
    out.key("rows").beginArray();
    for (const auto& row : outcome.added) writeRowJson(out, row);
    out.endArray().endObject();
    *ctx.out << out.text() << '\n';
  } else {
    *ctx.out << outcome.message << '\n';
    printUnreadable(*ctx.out, outcome.unreadableSectors, outcome.firstUnreadable);
    for (const auto& row : outcome.added) {
      *ctx.out << row.itemLabel << "  start " << row.start << "  end " << row.end << '\n';
    }
  }
  return finish(ctx, outcome.opened, outcome.stopped, outcome.faulted, drive.devicePath);
}

}  // namespace

void addFindPartitionsCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "find-partitions",
      "Search a disk for partitions its table does not list, or a volume for the boot sectors "
      "of earlier file systems");
  auto o = std::make_shared<Options>();
  cmd->add_option("SOURCE", o->source, "Image file, block device or disk:N")->required();
  cmd->add_option("--mode", o->mode, "Disk search: standard (cylinder starts) or advanced")
      ->check(CLI::IsMember({"standard", "advanced"}));
  cmd->add_flag("--json", o->json, "Print every field as JSON");
  auto* volume = cmd->add_flag("--volume", o->volume,
                               "Search SOURCE as a volume (the default when its first sector is "
                               "a FAT, NTFS or exFAT boot sector)");
  cmd->add_flag("--disk", o->disk, "Search SOURCE as a disk whatever its first sector holds")
      ->excludes(volume);
  cmd->callback([&ctx, o] {
    auto resolved = resolveSource(ctx, o->source);
    if (!resolved) return;
    // --volume or --disk forces the kind. With neither, sourceKindOf decides from sector zero.
    const auto choice = o->volume ? storage::SourceKindChoice::Volume
                        : o->disk ? storage::SourceKindChoice::Disk
                                  : storage::SourceKindChoice::BySectorZero;
    const auto kind = storage::sourceKindOf(choice, openerOf(ctx), resolved->path);
    // Every kind other than Volume goes to the disk search.
    ctx.exitCode = kind == storage::SourceKind::Volume ? searchVolume(ctx, *o, *resolved)
                                                       : searchDisk(ctx, *o, *resolved);
  });
}

}  // namespace quendrix::cli
