/*
 * Lists an NTFS folder as its child folders followed by the entry-table rows whose parent is the
 * folder's record number. readChildren only marks the node, because folders are already in the
 * tree.
 */
#include "fsrecovery/ntfs_listing.hpp"

#include "fsrecovery/child_folder_rows.hpp"
#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/file_type_description.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

NtfsListing::NtfsListing(RecoveredItemModel& model, const LocalClock& clock)
    : model_(model), clock_(clock) {}

// An item that is not in the tree is ignored.
void NtfsListing::readChildren(ItemId item, std::stop_token) {
  FolderNode* node = model_.tree().contains(item) ? model_.tree().node(item) : nullptr;
  if (node != nullptr) node->childrenRead = true;
}

FileListRow NtfsListing::fileRow(const NtfsEntryRow& entry) {
  FileListRow row;
  row.name = entry.name;
  row.type = std::string(fileTypeDescription(entry.name));
  row.size = entry.size.value_or(0);
  // Unknown creation times are formatted from 0.
  row.date = filetimeDateText(entry.created.value_or(0));
  row.time = filetimeTimeText(entry.created.value_or(0));
  row.selfCluster = entry.sector;
  row.parentCluster = entry.parent;
  row.deleted = entry.deleted;
  row.record = entry.record;
  return row;
}

std::vector<FileListRow> NtfsListing::populate(ItemId item, std::stop_token stop) {
  auto& tree = model_.tree();
  if (!tree.contains(item)) return {};
  readChildren(item, stop);
  std::vector<FileListRow> rows = childFolderRows(tree, item, FolderTimes::Ntfs, clock_);
  const FolderNode* node = tree.node(item);
  // An item in the tree without a node lists the files of the root record.
  std::uint32_t parent = kNtfsRootRecord;
  if (node != nullptr) {
    // "QVX_Miscellaneous" shows only its child folders.
    if (node->self == kMiscellaneousSelf) return rows;
    parent = node->self;
  }
  for (const auto& entry : model_.ntfsEntries().rowsOfParent(parent)) {
    if (stop.stop_requested()) break;
    rows.push_back(fileRow(entry));
    // The size source is asked only for rows whose size is empty; when it has no answer, the row
    // shows 0.
    if (!entry.size && missingSize_) rows.back().size = missingSize_(entry).value_or(0);
  }
  return rows;
}

}  // namespace quendrix::fsrecovery
