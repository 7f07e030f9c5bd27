/*
 * Serves tree selections on a FAT volume. readChildren makes a one-time pass over a folder's
 * directory in folder mode, bringing its child folders' names and deleted flags in line with the
 * entries on disk. populate calls it, then lists the child folders from the tree followed by the
 * files read from the directory in list mode. A null node stands for the root, whose sectors come
 * from the root area or the root chain. The miscellaneous folder has no directory and is never
 * read.
 */
#include "fsrecovery/fat_listing.hpp"

#include "fsrecovery/child_folder_rows.hpp"
#include "fsrecovery/cluster_chain.hpp"
#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/file_type_description.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

FatListing::FatListing(storage::Volume& volume, const VolumeParams& params,
                       RecoveredItemModel& model, const LocalClock& clock)
    : volume_(volume), params_(params), model_(model), clock_(clock) {}

std::vector<SectorRun> FatListing::directoryOf(const FolderNode* node, std::stop_token stop) {
  if (node == nullptr) return rootDirectorySectors(volume_, params_, stop);
  return chainSectors(params_, walkClusterChain(volume_, params_, node->self, stop));
}

void FatListing::readChildren(ItemId item, std::stop_token stop) {
  auto& tree = model_.tree();
  if (!tree.contains(item)) return;
  FolderNode* node = tree.node(item);
  // childrenRead is set before reading, so a read that stops or fails is not tried again on a
  // later selection.
  if (node == nullptr || node->childrenRead || node->self == kMiscellaneousSelf) return;
  node->childrenRead = true;
  EntryParseOptions options;
  options.fat32 = isFat32(params_);
  options.mode = EntryMode::Folder;
  options.volumeBytes = params_.sizeInBytes;
  const std::uint32_t self = node->self;
  readDirectory(
      volume_, directoryOf(node, stop), options, stop,
      [&](const ParsedEntry& entry, storage::SectorNumber, unsigned) {
        const std::uint32_t cluster = entry.entry.firstCluster(options.fat32);
        // A copy of the children list: renaming may not reorder it, but stay safe.
        const std::vector<ItemId> children = tree.children(item);
        for (ItemId child : children) {
          FolderNode* childNode = tree.node(child);
          // Only children whose cluster and parent both match this entry are touched; several may
          // match and each is updated.
          if (childNode == nullptr || childNode->self != cluster || childNode->parent != self) {
            continue;
          }
          if (tree.text(child) != entry.name) model_.renameFolder(child, entry.name);
          // The deleted flag is only ever set here, never cleared.
          if (entry.deleted && !childNode->deleted) model_.setFolderDeleted(child, true);
        }
        return true;
      });
}

FileListRow FatListing::fileRow(const ParsedEntry& entry, bool fat32, std::uint32_t folderSelf) {
  FileListRow row;
  row.name = entry.name;
  row.type = std::string(fileTypeDescription(entry.name));
  row.size = entry.entry.size;
  row.date = fatDateText(entry.entry.writeDate);
  row.time = fatTimeText(entry.entry.writeTime);
  row.selfCluster = entry.entry.firstCluster(fat32);
  row.parentCluster = folderSelf;
  row.sfn = entry.shortName;
  row.deleted = entry.deleted;
  return row;
}

std::vector<FileListRow> FatListing::populate(ItemId item, std::stop_token stop) {
  auto& tree = model_.tree();
  if (!tree.contains(item)) return {};
  readChildren(item, stop);
  FolderNode* node = tree.node(item);

  // Child folder rows come first; file rows are appended after them in directory order.
  std::vector<FileListRow> rows = childFolderRows(tree, item, FolderTimes::Fat, clock_);
  // A stop after the folder rows returns those rows without reading the directory.
  if (stop.stop_requested()) return rows;
  if (node != nullptr && node->self == kMiscellaneousSelf) return rows;
  EntryParseOptions options;
  options.fat32 = isFat32(params_);
  options.skipFolders = true;
  options.mode = EntryMode::List;
  options.volumeBytes = params_.sizeInBytes;
  // Root file rows get 0 as their parent cluster.
  const std::uint32_t folderSelf = node == nullptr ? 0 : node->self;
  readDirectory(volume_, directoryOf(node, stop), options, stop,
                [&](const ParsedEntry& entry, storage::SectorNumber, unsigned) {
                  rows.push_back(fileRow(entry, options.fat32, folderSelf));
                  return true;
                });
  return rows;
}

}  // namespace quendrix::fsrecovery
