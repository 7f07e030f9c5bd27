/*
 * Builds the results tree of recovered folders. addFolder places each folder under its parent item
 * or under Root, appends a FolderNode that the tree item points at, registers the self reference
 * in the cluster index so a repeat returns the item already shown, and numbers clashing sibling
 * names. clashHints_ remembers where numbering left off; renameFolder and clear reset it.
 */
#include "fsrecovery/recovered_item_model.hpp"

#include <optional>

#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

// The root counts only when the first top-level item is of kind Root.
ItemId RecoveredItemModel::root() const {
  const ItemId first = tree_.firstTopLevel();
  return first != kNoItem && tree_.kind(first) == ItemKind::Root ? first : kNoItem;
}

ItemId RecoveredItemModel::ensureRoot() {
  // Only "Root" is ever placed at the top level, so the tree never holds two of them.
  if (const ItemId existing = root(); existing != kNoItem) return existing;
  const ItemId item = tree_.insert(kNoItem, std::string(kRootText), ItemKind::Root);
  tree_.expand(item);
  return item;
}

std::string RecoveredItemModel::uniqueChildName(ItemId parent, const std::string& name,
                                                ItemId except) {
  // While renaming, the item itself may already bear the candidate, so one child with that name is
  // allowed. Example: with siblings "a" and "a (1)", adding "a" tries 1 (taken), returns "a (2)"
  // and leaves the hint at 2.
  const auto taken = [&](const std::string& candidate) {
    const std::uint32_t self = except != kNoItem && tree_.text(except) == candidate ? 1 : 0;
    return tree_.childrenNamed(parent, candidate) > self;
  };
  if (!taken(name)) return name;
  std::string key = std::to_string(parent) + '/' + name;
  std::uint64_t& next = clashHints_.try_emplace(std::move(key), 1).first->second;
  for (;; ++next) {
    std::string candidate = name + " (" + std::to_string(next) + ")";
    if (!taken(candidate)) return candidate;
  }
}

ItemId RecoveredItemModel::addFolder(const FolderToAdd& folder) {
  // An impostor is refused before Root, the index or any node is touched.
  if (duplicateNameCheck_ && folder.name == kMiscellaneousName &&
      folder.self != kMiscellaneousSelf) {
    return kNoItem;
  }
  ItemId parent = folder.parentItem;
  // An empty tree forces Root even when a parent item was given.
  if (parent == kNoItem || tree_.empty()) parent = ensureRoot();

  std::optional<std::uint64_t> indexRow;
  // The index is checked before naming, so a repeated self returns the existing item without
  // creating a node; the reserved index row gets its tree item after the insert.
  if (clusterIndexCheck_) {
    if (const auto shown = clusterIndex_.find(folder.self)) return *shown;
    indexRow = clusterIndex_.append(folder.self);
  }

  std::string name =
      duplicateNameCheck_ ? uniqueChildName(parent, folder.name, kNoItem) : folder.name;
  FolderNode& node = nodes_.append({.name = name,
                                    .treeItem = kNoItem,
                                    .self = folder.self,
                                    .parent = folder.parent,
                                    .date = folder.date,
                                    .time = folder.time,
                                    .childrenRead = false,
                                    .deleted = folder.deleted,
                                    .cluster0Sector = folder.cluster0Sector});
  const ItemId item = tree_.insert(parent, std::move(name), ItemKind::Folder, &node);
  if (indexRow) clusterIndex_.setTreeItem(*indexRow, item);
  // A tree size of 2 means Root plus its first folder, so the parent is expanded to show that
  // folder.
  if (tree_.size() == 2) tree_.expand(parent);
  last_ = {item, folder.self};
  return item;
}

void RecoveredItemModel::renameFolder(ItemId item, const std::string& name) {
  // A rename can free names, so every numbering hint is forgotten.
  clashHints_.clear();
  std::string unique = uniqueChildName(tree_.parent(item), name, item);
  if (FolderNode* node = tree_.node(item)) node->name = unique;
  tree_.rename(item, std::move(unique));
}

void RecoveredItemModel::setFolderDeleted(ItemId item, bool deleted) {
  FolderNode* node = tree_.node(item);
  // Returns without notifying when the flag is already set as requested.
  if (node == nullptr || node->deleted == deleted) return;
  node->deleted = deleted;
  tree_.notifyChanged(item);
}

void RecoveredItemModel::clear() {
  tree_.clear();
  nodes_.clear();
  pending_.clear();
  rootDir_.clear();
  clusterIndex_.clear();
  ntfsEntries_.clear();
  clashHints_.clear();
  last_ = {};
}

}  // namespace quendrix::fsrecovery
