#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "fsrecovery/cluster_tree_index.hpp"
#include "fsrecovery/folder_node_list.hpp"
#include "fsrecovery/ntfs_entry_table.hpp"
#include "fsrecovery/pending_folder_table.hpp"
#include "fsrecovery/results_tree.hpp"
#include "fsrecovery/root_dir_table.hpp"

namespace quendrix::fsrecovery {

// A folder to place in the results tree.
struct FolderToAdd {
  ItemId parentItem = kNoItem;  // kNoItem: under "Root"
  std::string name{};
  std::uint32_t self = 0;
  std::uint64_t date = 0;
  std::uint64_t time = 0;
  std::uint32_t parent = 0;  // the parent's self reference, kept in the node
  bool deleted = false;
  std::uint64_t cluster0Sector = 0;
};

// The found folders of one scan or loaded log: the results tree with its FolderNodes and the
// working tables that carry folders from discovery to their place in the tree.
class RecoveredItemModel {
 public:
  RecoveredItemModel() = default;
  // Tree items point at the model's own nodes.
  RecoveredItemModel(const RecoveredItemModel&) = delete;
  RecoveredItemModel& operator=(const RecoveredItemModel&) = delete;

  struct LastAdded {
    ItemId item = kNoItem;
    std::uint32_t self = 0;
  };

  ResultsTree& tree() { return tree_; }
  const ResultsTree& tree() const { return tree_; }
  FolderNodeList& nodes() { return nodes_; }
  const FolderNodeList& nodes() const { return nodes_; }
  PendingFolderTable& pending() { return pending_; }
  RootDirTable& rootDir() { return rootDir_; }
  ClusterTreeIndex& clusterIndex() { return clusterIndex_; }
  const ClusterTreeIndex& clusterIndex() const { return clusterIndex_; }
  NtfsEntryTable& ntfsEntries() { return ntfsEntries_; }
  const NtfsEntryTable& ntfsEntries() const { return ntfsEntries_; }

  // Whether a folder whose self reference is already shown is returned instead of added
  // again. On for scans; a recovery-log load turns it off.
  void setClusterIndexCheck(bool on) { clusterIndexCheck_ = on; }
  // Whether "QVX_Miscellaneous" impostors are refused and sibling name clashes numbered.
  // On for scans; a recovery-log load turns it off.
  void setDuplicateNameCheck(bool on) { duplicateNameCheck_ = on; }

  // Places a folder and returns its item: the existing item when its self reference is
  // already shown, kNoItem when a folder other than the real one is named
  // "QVX_Miscellaneous". A name taken by a sibling becomes "name (1)", "name (2)", ...
  ItemId addFolder(const FolderToAdd& folder);
  // The "Root" item, inserted (expanded) when the tree has none.
  ItemId ensureRoot();
  // The "Root" item, or kNoItem.
  ItemId root() const;
  // The first FolderNode, in creation order, with this self reference.
  FolderNode* findNode(std::uint32_t self) { return nodes_.findBySelf(self); }
  const FolderNode* findNode(std::uint32_t self) const { return nodes_.findBySelf(self); }
  LastAdded lastAdded() const { return last_; }

  // Renames a folder item and its node, numbering the name as addFolder does when a sibling
  // already has it.
  void renameFolder(ItemId item, const std::string& name);
  void setFolderDeleted(ItemId item, bool deleted);

  // Removes every item and node and empties every working table.
  void clear();

 private:
  std::string uniqueChildName(ItemId parent, const std::string& name, ItemId except);

  ResultsTree tree_;
  FolderNodeList nodes_;
  PendingFolderTable pending_;
  RootDirTable rootDir_;
  ClusterTreeIndex clusterIndex_;
  NtfsEntryTable ntfsEntries_;
  bool clusterIndexCheck_ = true;
  bool duplicateNameCheck_ = true;
  LastAdded last_;
  // Per parent and name, the number below which every "name (n)" was taken when last
  // looked. Names only get taken while no folder is renamed, so the search goes on from
  // there instead of from 1; a rename forgets every hint.
  std::unordered_map<std::string, std::uint64_t> clashHints_;
};

}  // namespace quendrix::fsrecovery
