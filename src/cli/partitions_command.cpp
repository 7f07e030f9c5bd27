/*
 * Registers the partitions command. Its callback resolves the source and checks whether the whole
 * device holds a file system; only if it does not is the partition table read. It then prints
 * JSON, a note about the volume, an empty-listing message or a table with volume labels.
 */
#include <ostream>

#include "commands.hpp"
#include "partition_output.hpp"
#include "source_arg.hpp"
#include "storage/partition_listing.hpp"
#include "storage/source_kind.hpp"

namespace quendrix::cli {

void addPartitionsCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("partitions", "List the partitions of a disk or disk image");
  // Option storage is held in shared_ptrs captured by the callback, because the callback runs
  // during parsing, after this function has returned.
  auto source = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("SOURCE", *source, "Image file, block device or disk:N")->required();
  cmd->add_flag("--json", *json, "Print every field as JSON");
  cmd->callback([&ctx, source, json] {
    auto resolved = resolveSource(ctx, *source);
    if (!resolved) return;
    const storage::DiskSource disk = storage::diskSourceOf(*resolved);
    const std::string volume = storage::volumeFileSystemAt(openerOf(ctx), disk.devicePath);
    storage::PartitionListing listing;
    // When a volume is found the table is not read, so parts stays empty and the listing keeps its
    // constructed state.
    if (volume.empty()) listing = storage::listPartitions(openerOf(ctx), disk, reporterOf(ctx));
    if (listing.readError) {
      fail(ctx, kExitFailure,
           "cannot read " + disk.devicePath + ": " + listing.readError.message());
      return;
    }
    const auto& parts = listing.table.entries();
    const auto volumeLabels = readVolumeLabels(openerOf(ctx), disk.devicePath, parts);
    if (*json) {
      JsonText out;
      out.beginObject().key("disk");
      writeDiskJson(out, disk);
      out.key("volume");
      if (volume.empty()) {
        out.null();
      } else {
        out.value(volume);
      }
      out.key("partitions").beginArray();
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // readVolumeLabels returns one label per entry, so index i is in range here.
        writePartitionJson(out, parts[i], &volumeLabels[i]);
      }
      out.endArray().key("firstPartition");
      if (const auto* first = listing.table.firstPartition()) {
        out.value(first->number);
      } else {
        out.null();
      }
      out.field("faulted", listing.faulted).endObject();
      *ctx.out << out.text() << '\n';
    } else if (!volume.empty()) {
      *ctx.out << disk.devicePath << " holds a " << volume
               << " volume, not a partition table (find-partitions searches it)\n";
    } else if (parts.empty()) {
      *ctx.out << "No partitions listed on " << disk.devicePath << '\n';
    } else {
      printPartitionTable(*ctx.out, parts, volumeLabels);
    }
    // A faulted listing still prints what was found, but the command then exits with failure.
    ctx.exitCode = listing.faulted ? kExitFailure : kExitOk;
  });
}

}  // namespace quendrix::cli
