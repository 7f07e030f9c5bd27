/*
 * Lists the child folders of a tree item as file-list rows. A child is skipped when its node is
 * missing or when a child with the same name, self and parent was already listed. Dates and times
 * come from FAT fields or from an NTFS FILETIME.
 */
#include "fsrecovery/child_folder_rows.hpp"

#include <set>
#include <string>
#include <tuple>

#include "fsrecovery/fat_date_time.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

std::vector<FileListRow> childFolderRows(const ResultsTree& tree, ItemId item, FolderTimes times,
                                         const LocalClock& clock) {
  std::vector<FileListRow> rows;
  // The key leaves out the tree item, so two nodes that differ only by tree position give one row,
  // and the first one in sibling order is kept.
  std::set<std::tuple<std::string, std::uint32_t, std::uint32_t>> listed;
  for (const ItemId child : tree.children(item)) {
    const FolderNode* node = tree.node(child);
    if (node == nullptr) continue;
    if (!listed.emplace(node->name, node->self, node->parent).second) continue;
    FileListRow row{.name = node->name,
                    .type = std::string(kFolderType),
                    .size = 0,
                    .selfCluster = node->self,
                    .parentCluster = node->parent,
                    .treeItem = child,
                    .deleted = node->deleted};
    // The miscellaneous folder is matched by its self reference. Its date comes from the clock and
    // its time is read as a FAT time even when times is Ntfs.
    if (node->self == kMiscellaneousSelf) {
      // Its date is 0; its time is the scan's start, packed as a FAT time on every volume.
      row.date = miscellaneousListDate(clock);
      row.time = fatTimeText(static_cast<std::uint16_t>(node->time));
    } else if (times == FolderTimes::Fat) {
      // For FAT, node date and time each hold a 16-bit packed value, so the casts keep only their
      // low 16 bits.
      row.date = fatDateText(static_cast<std::uint16_t>(node->date));
      row.time = fatTimeText(static_cast<std::uint16_t>(node->time));
    } else {
      // For NTFS, node->date holds the whole FILETIME, and both the date and the time text come
      // from it; node->time is unused here.
      row.date = filetimeDateText(node->date);
      row.time = filetimeTimeText(node->date);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quendrix::fsrecovery
