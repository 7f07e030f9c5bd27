/*
 * Lists what a file-system scan rebuilt. Every item's children are read first, in itemsInOrder
 * order. Then either the instead callback takes over, or the results are printed as JSON or text.
 * The listing has its own stop source, fed from the context's only when the scan was not stopped.
 * The token given to readChildren and populate therefore reflects a Ctrl-C during the listing
 * alone.
 */
#include "folder_results.hpp"

#include <ostream>

#include "exit_codes.hpp"
#include "fsrecovery/special_folders.hpp"
#include "fsrecovery/tree_text.hpp"

namespace quendrix::cli {

int reportFolderResults(CliContext& ctx, fsrecovery::RecoveredItemModel& model,
                        fsrecovery::FolderListing& listing, fsrecovery::FolderTimes times,
                        const fsrecovery::LocalClock& clock, const FolderResultsOptions& o,
                        bool scanStopped, const std::string& headline,
                        const FolderResultsJson& json) {
  // After a Ctrl-C that stopped the scan, what was found is listed in full; a Ctrl-C that
  // comes during the listing ends it.
  std::stop_source listingStop;
  // If ctx.stop was already requested when this is built, the callback runs at once. With
  // scanStopped false, that stops the listing before it starts.
  std::stop_callback forward(ctx.stop.get_token(), [&] {
    if (scanStopped) return;
    listingStop.request_stop();
  });
  const auto token = listingStop.get_token();
  const auto& tree = model.tree();
  const auto items = itemsInOrder(tree);
  for (auto item : items) listing.readChildren(item, token);
  if (o.instead) {
    // On either interrupt the instead callback is not called at all.
    if (scanStopped || token.stop_requested()) return kExitInterrupted;
    return o.instead();
  }

  std::optional<fsrecovery::ItemId> listed;
  if (o.list) {
    const auto item = findFolder(tree, *o.list);
    if (item == fsrecovery::kNoItem) return fail(ctx, kExitUsage, "no folder " + *o.list);
    listed = item;
  }

  if (o.json) {
    std::vector<PathRow> folders;
    std::vector<PathRow> files;
    for (auto item : items) {
      for (auto& row : fsrecovery::childFolderRows(tree, item, times, clock)) {
        folders.push_back({folderPath(tree, row.treeItem), std::move(row)});
      }
    }
    for (auto item : items) {
      // Folder rows are collected for every item. Files are collected for every folder with --all,
      // and otherwise only for the --list folder.
      if (!o.all && (!listed || *listed != item)) continue;
      const std::string path = folderPath(tree, item);
      for (auto& row : listing.populate(item, token)) {
        // Rows that point at a tree item are folders, so they stay out of the file list.
        if (row.treeItem == fsrecovery::kNoItem) files.push_back({path, std::move(row)});
      }
    }
    *ctx.out << json(folders, files) << '\n';
  } else {
    *ctx.out << headline << '\n';
    if (o.tree || (!o.list && !o.all)) *ctx.out << fsrecovery::treeText(tree);
    if (listed) printRows(*ctx.out, listing.populate(*listed, token));
    if (o.all) {
      for (auto item : items) {
        // In the text output --all skips the miscellaneous node, but the JSON files loop above
        // does not.
        if (tree.node(item) != nullptr && tree.node(item)->self == fsrecovery::kMiscellaneousSelf) {
          continue;
        }
        std::vector<fsrecovery::FileListRow> files;
        for (auto& row : listing.populate(item, token)) {
          if (row.treeItem == fsrecovery::kNoItem) files.push_back(std::move(row));
        }
        *ctx.out << folderPath(tree, item) << ":\n";
        printRows(*ctx.out, files);
      }
    }
  }
  // An interrupt of either kind, the scan's or the listing's, gives kExitInterrupted even though
  // everything collected was printed.
  return scanStopped || token.stop_requested() ? kExitInterrupted : kExitOk;
}

}  // namespace quendrix::cli
