#include "fsrecovery/ntfs_listing.hpp"

#include "fsrecovery/child_folder_rows.hpp"
#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/file_type_description.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

NtfsListing::NtfsListing(RecoveredItemModel& model, const LocalClock& clock)
    : model_(model), clock_(clock) {}

void NtfsListing::readChildren(ItemId item, std::stop_token) {
  FolderNode* node = model_.tree().contains(item) ? model_.tree().node(item) : nullptr;
  if (node != nullptr) node->childrenRead = true;
}

FileListRow NtfsListing::fileRow(const NtfsEntryRow& entry) {
  FileListRow row;
  row.name = entry.name;
  row.type = std::string(fileTypeDescription(entry.name));
  row.size = entry.size.value_or(0);
  row.date = filetimeDateText(entry.created.value_or(0));
  row.time = filetimeTimeText(entry.created.value_or(0));
  row.selfCluster = entry.sector;
  row.parentCluster = entry.parent;
  row.deleted = entry.deleted;
  row.record = entry.record;
  return row;
}

FileListRow NtfsListing::folderRow(ItemId folder) const {
  const auto& tree = model_.tree();
  FileListRow row;
  row.name = tree.text(folder);
  row.type = std::string(kFolderType);
  row.treeItem = folder;
  const FolderNode* node = tree.node(folder);
  if (node == nullptr) return row;
  if (node->self == kMiscellaneousSelf) {
    row.date = miscellaneousListDate(clock_);
    row.time = fatTimeText(static_cast<std::uint16_t>(node->time));
  } else {
    row.date = filetimeDateText(node->date);
    row.time = filetimeTimeText(node->date);
  }
  row.selfCluster = node->self;
  row.parentCluster = node->parent;
  row.deleted = node->deleted;
  return row;
}

std::vector<FileListRow> NtfsListing::populate(ItemId item, std::stop_token stop) {
  auto& tree = model_.tree();
  if (!tree.contains(item)) return {};
  readChildren(item, stop);
  std::vector<FileListRow> rows = childFolderRows(tree, item, FolderTimes::Ntfs, clock_);
  const FolderNode* node = tree.node(item);
  std::uint32_t parent = kNtfsRootRecord;
  if (node != nullptr) {
    if (node->self == kMiscellaneousSelf) return rows;
    parent = node->self;
  }
  for (const auto& entry : model_.ntfsEntries().rowsOfParent(parent)) {
    if (stop.stop_requested()) break;
    rows.push_back(fileRow(entry));
  }
  return rows;
}

}  // namespace quendrix::fsrecovery
