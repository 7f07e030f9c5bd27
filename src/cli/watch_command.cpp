/*
 * Registers the watch subcommand, whose callback starts the platform's device monitor and then
 * blocks in its run loop until the context's stop token fires. Arrivals and removals are printed
 * as they come. With the flag, each arrival also builds a fresh drive list from the platform's
 * disks, volumes and partition lister, then reloads it.
 */
#include <memory>
#include <ostream>

#include "commands.hpp"
#include "drive_tree_output.hpp"
#include "drive_tree_partitions.hpp"
#include "storage/drive_reload.hpp"
#include "storage/source_resolver.hpp"

namespace quendrix::cli {

// Prints block-device arrivals and removals until Ctrl-C, then exits with 130 like every
// interrupted command. With --reload, every arrival reloads the drive list after the settling
// wait and prints the tree, or says that no drive is there.
void addWatchCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("watch", "Print disk and partition arrivals and removals");
  // The flag's storage is shared so that it outlives this function; the callback runs later, when
  // the parsed command executes.
  auto reload = std::make_shared<bool>(false);
  cmd->add_flag("--reload", *reload, "Reload and print the drive tree after each arrival");
  cmd->callback([&ctx, reload] {
    storage::PlatformServices& platform = platformOf(ctx);
    const auto monitor = platform.deviceMonitor();
    // A non-empty string from start is the failure text; the callback then returns without waiting
    // for events.
    if (const std::string failure = monitor->start(); !failure.empty()) {
      fail(ctx, kExitFailure, "Can't register device notification: " + failure);
      return;
    }
    const std::stop_token stop = ctx.stop.get_token();
    auto print = [&ctx](const char* what, const storage::DeviceEvent& e) {
      *ctx.out << what << ' ' << e.devicePath;
      if (!e.deviceType.empty()) *ctx.out << " (" << e.deviceType << ')';
      *ctx.out << std::endl;
    };
    auto reloadAndPrint = [&ctx, &platform, stop] {
      const auto disks = platform.disks({});
      const auto volumes = platform.volumes(storage::diskTable(platform));
      const auto partitions = makePartitionLister(ctx);
      storage::DriveList list(*disks, *volumes, *partitions);
      list.setReporter(&reporterOf(ctx));
      list.setShowLogicalDrives(true);
      storage::DriveReloader reloader(list, storage::stoppableSleeper(stop));
      const bool found = reloader.reload();
      // A Ctrl-C during the settling wait ends the reload early, so nothing is printed for the
      // interrupted arrival.
      if (stop.stop_requested()) return;
      if (found) {
        printDriveTree(*ctx.out, list.snapshot()->root);
      } else {
        *ctx.out << "no drives" << std::endl;
      }
    };
    if (!ctx.quiet) *ctx.err << "Watching for devices; press Ctrl-C to stop." << std::endl;
    monitor->run({[&](const storage::DeviceEvent& e) {
                    print("arrival", e);
                    if (*reload) reloadAndPrint();
                  },
                  [&](const storage::DeviceEvent& e) { print("removal", e); }},
                 stop);
    // Once run returns, the exit code is always the interrupted one.
    ctx.exitCode = kExitInterrupted;
  });
}

}  // namespace quendrix::cli
