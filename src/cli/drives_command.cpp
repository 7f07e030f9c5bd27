/*
 * Registers the drives subcommand, which lists the platform's disks, partitions and volumes, plus
 * any --image files. It first checks each image, then builds a DriveList from disks, volumes and a
 * partition lister and refreshes it once. --details N prints one disk's information rows instead.
 * --json prints the whole tree, and otherwise the indented tree is printed with each partition's
 * volume label. Notes on images it could not number and on disks it could not read then go to
 * stderr.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "decimal_option.hpp"
#include "drive_tree_output.hpp"
#include "drive_tree_partitions.hpp"
#include "fsrecovery/volume_label.hpp"
#include "json_text.hpp"
#include "storage/disk_details.hpp"
#include "storage/drive_list.hpp"
#include "storage/source_resolver.hpp"
#include "storage/volume.hpp"

namespace quendrix::cli {
namespace {

// As JSON, the rows become an array of caption/value objects under "rows". As text, each row is
// one line, with its caption and value separated by a single space.
void printRows(CliContext& ctx, const storage::InfoRows& rows, bool asJson) {
  if (asJson) {
    JsonText json;
    json.beginObject().key("rows").beginArray();
    for (const auto& row : rows) {
      json.beginObject().field("caption", row.caption).field("value", row.value).endObject();
    }
    json.endArray().endObject();
    *ctx.out << json.text() << '\n';
    return;
  }
  for (const auto& row : rows) *ctx.out << row.caption << ' ' << row.value << '\n';
}

// One line on stderr for what the tree cannot show: image files beyond the last disk number,
// and disks this user may not read, whose partitions are therefore missing.
void noteWhatIsMissing(CliContext& ctx, storage::PlatformServices& platform,
                       const std::vector<std::string>& images) {
  // Every image the disk table gives no number is gathered into one comma-separated list.
  const auto table = storage::diskTable(platform, images);
  std::string leftOut;
  for (const auto& image : images) {
    if (table.numberOf(image)) continue;
    leftOut += (leftOut.empty() ? "" : ", ") + image;
  }
  if (!leftOut.empty()) {
    *ctx.err << "quendrix: only " << storage::DevicePathTable::kMaxDisks
             << " disks can be numbered; not listed: " << leftOut << '\n';
  }
  std::string unreadable;
  bool denied = false;
  for (const auto& path : platform.systemDiskPaths()) {
    // Each system disk is opened only to test it. lastError is read straight after the failed
    // open, so the reason belongs to this path.
    if (openerOf(ctx).open(path)) continue;
    const auto why = openerOf(ctx).lastError();
    // Only EACCES is helped by root or the 'disk' group; EPERM is a policy.
    denied = denied || why == std::errc::permission_denied;
    unreadable += (unreadable.empty() ? "" : ", ") + path;
    // The system's message follows the path only when lastError holds an error.
    if (why) unreadable += " (" + why.message() + ")";
  }
  if (!unreadable.empty()) {
    *ctx.err << "quendrix: partitions not listed, these disks could not be read: " << unreadable;
    if (denied) *ctx.err << "; run with sudo, or join the 'disk' group";
    *ctx.err << '\n';
  }
}

}  // namespace

void addDrivesCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("drives", "List the disks, their partitions and the volumes");
  // The options live in shared_ptrs that the callback captures. They therefore outlive this
  // function and hold the parsed values when CLI11 runs the callback.
  auto images = std::make_shared<std::vector<std::string>>();
  auto details = std::make_shared<std::optional<std::uint64_t>>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("--image", *images, "Also list this disk-image file (repeatable)");
  addDecimalOption(*cmd, "--details", *details, "Print the information rows of disk N");
  cmd->add_flag("--json", *json, "Print every field of the records as JSON");
  cmd->callback([&ctx, images, details, json] {
    // Any --image that is not a regular file stops the command before any disk is listed.
    for (const auto& image : *images) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(image, ec)) {
        fail(ctx, kExitFailure, "cannot open image file " + image);
        return;
      }
    }
    storage::PlatformServices& platform = platformOf(ctx);
    const auto disks = platform.disks(*images);
    const auto volumes = platform.volumes(storage::diskTable(platform, *images));
    const auto partitions = makePartitionLister(ctx);
    storage::DriveList list(*disks, *volumes, *partitions);
    list.setReporter(&reporterOf(ctx));
    list.setShowLogicalDrives(true);
    const storage::DriveSnapshot tree = list.refresh(storage::RefreshReason::FirstFill);

    if (*details) {
      // Numbers at or above kMaxDisks are refused before the cast to 32 bits, so a large --details
      // value cannot wrap round onto a listed disk.
      const storage::DiskRecord* disk = **details < storage::DevicePathTable::kMaxDisks
                                            ? tree->disk(static_cast<std::uint32_t>(**details))
                                            : nullptr;
      if (disk == nullptr) {
        fail(ctx, kExitFailure, "no disk number " + std::to_string(**details) + " is listed");
        return;
      }
      // --details takes precedence over the tree. --json only changes the rows' format here, and
      // noteWhatIsMissing is not run.
      printRows(ctx, storage::diskInfoRows(*disk), *json);
      ctx.exitCode = kExitOk;
      return;
    }
    if (*json) {
      JsonText out;
      out.beginObject().field("computerName", tree->computerName).key("tree");
      writeDriveTreeJson(out, tree->root);
      out.key("deviceList").beginArray();
      for (const auto& line : tree->deviceList) out.value(line);
      out.endArray().key("volumeList").beginArray();
      for (const auto& line : tree->volumeList) out.value(line);
      out.endArray().endObject();
      *ctx.out << out.text() << '\n';
    } else {
      printDriveTree(*ctx.out, tree->root, 0,
                     [&ctx](const std::string& diskPath, const storage::PartitionTreeEntry& p) {
                       // The volume spans endSector - startSector sectors: start 2048 and end 4096
                       // give 2048. It spans 0 when the end is not past the start. A partition
                       // that cannot be opened gets an empty label, which printDriveTree leaves
                       // out.
                       auto volume = storage::Volume::open(
                           openerOf(ctx), diskPath, p.startSector,
                           p.endSector > p.startSector ? p.endSector - p.startSector : 0);
                       return volume ? fsrecovery::readVolumeLabel(*volume, p.typeName)
                                     : std::string();
                     });
    }
    // Runs after both the JSON and the text output. It writes to stderr, so the JSON on stdout
    // stays a single document.
    noteWhatIsMissing(ctx, platform, *images);
    ctx.exitCode = kExitOk;
  });
}

}  // namespace quendrix::cli
