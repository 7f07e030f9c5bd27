/*
 * Walks a save selection and feeds a SelectionVisitor: the checked items of the results tree in
 * tree order, or the chosen rows of one folder's list. The switcher is made current for a folder's
 * node before its files are listed, so they are read from that node's file system. Each path joins
 * a sanitized item name to the path the visitor returned for the parent. The shared stop flag is
 * polled between items and after each file.
 */
#include "saving/selection_walk.hpp"

#include <unordered_map>

#include "saving/destination_path.hpp"
#include "saving/name_sanitiser.hpp"
#include "saving/recovered_time.hpp"

namespace quendrix::saving {

using fsrecovery::CheckState;
using fsrecovery::ItemId;
using fsrecovery::WalkStep;

SelectionWalk::SelectionWalk(const fsrecovery::ResultsTree& tree, FolderFileSource& files,
                             FileSystemSwitch& switcher, const std::atomic<bool>& stop)
    : tree_(tree), files_(files), switcher_(switcher), stop_(stop) {}

void SelectionWalk::walk(SaveScope scope, const ListSelection& list, const std::string& destination,
                         SelectionVisitor& visitor) {
  if (scope == SaveScope::Tree) {
    walkTree(destination, visitor);
  } else {
    walkList(list, destination, visitor);
  }
}

void SelectionWalk::filesOf(const fsrecovery::FolderNode* folder, const std::string& path,
                            SelectionVisitor& visitor) {
  // The callback's return value tells files() whether to go on, so listing stops right after the
  // file during which the flag was set.
  files_.files(folder, stop_, [&](FolderFile& file) {
    visitor.file(file, path);
    return !stop_.load();
  });
}

void SelectionWalk::walkTree(const std::string& destination, SelectionVisitor& visitor) {
  const ItemId top = tree_.firstTopLevel();
  if (top == fsrecovery::kNoItem || tree_.checkState(top) == CheckState::Unchecked) return;
  // Where each item's contents go: its own path, or where its folder was made instead.
  std::unordered_map<ItemId, std::string> paths;
  paths[top] = destination;
  tree_.walkChecked(top, [&](ItemId item, int depth, CheckState state) {
    if (stop_.load()) return WalkStep::Stop;
    // The top item only descends. Every other item needs its parent in paths, so the whole subtree
    // of a folder the visitor refused is skipped.
    if (depth == 0) return WalkStep::Descend;
    const auto parent = paths.find(tree_.parent(item));
    if (parent == paths.end()) return WalkStep::SkipChildren;
    const std::string path = joinPath(parent->second, sanitizeName(tree_.text(item)));
    // A partly checked folder is only passed: its files are not listed, but its path is kept so
    // that checked folders below it still get placed.
    if (state == CheckState::Partial) {
      visitor.passFolder(item);
      paths[item] = path;
      return WalkStep::Descend;
    }
    const fsrecovery::FolderNode* node = tree_.node(item);
    if (node != nullptr) switcher_.makeCurrent(*node);
    // The visitor may return another path than the one asked for, and the children then go under
    // it; nullopt drops the folder's subtree.
    const auto placed = visitor.enterFolder(item, path);
    if (!placed) return WalkStep::SkipChildren;
    paths[item] = *placed;
    if (node != nullptr) filesOf(node, *placed, visitor);
    return stop_.load() ? WalkStep::Stop : WalkStep::Descend;
  });
  // The root directory's own files, once.
  if (!stop_.load() && tree_.checkState(top) == CheckState::Checked) {
    switcher_.forEachFileSystem([&] {
      if (!stop_.load()) filesOf(nullptr, destination, visitor);
    });
  }
}

// Saves a folder and all of its children whatever their check state, depth first. A refused folder
// skips its subtree, and the flag is checked before each child.
void SelectionWalk::wholeFolder(ItemId item, const std::string& path, SelectionVisitor& visitor) {
  if (stop_.load() || !tree_.contains(item)) return;
  const fsrecovery::FolderNode* node = tree_.node(item);
  if (node != nullptr) switcher_.makeCurrent(*node);
  const auto placed = visitor.enterFolder(item, path);
  if (!placed) return;
  if (node != nullptr) filesOf(node, *placed, visitor);
  for (ItemId child : tree_.children(item)) {
    if (stop_.load()) return;
    wholeFolder(child, joinPath(*placed, sanitizeName(tree_.text(child))), visitor);
  }
}

void SelectionWalk::walkList(const ListSelection& list, const std::string& destination,
                             SelectionVisitor& visitor) {
  for (const auto& row : list.rows) {
    if (stop_.load()) return;
    switch (fsrecovery::rowKind(row)) {
      case fsrecovery::RowKind::Folder:
        // A folder row whose item is not in the tree is left out without a report.
        if (tree_.contains(row.treeItem)) {
          wholeFolder(row.treeItem, joinPath(destination, sanitizeName(row.name)), visitor);
        }
        break;
      case fsrecovery::RowKind::File: {
        // The row is read from the file system of the folder it was listed in.
        const fsrecovery::FolderNode* node =
            tree_.contains(list.folder) ? tree_.node(list.folder) : nullptr;
        // When the list folder is unknown, an empty FolderNode is made current.
        switcher_.makeCurrent(node != nullptr ? *node : fsrecovery::FolderNode{});
        FolderFile file;
        file.row = row;
        // List rows carry their time as text, so it is parsed here; text that does not parse
        // leaves the modification time empty.
        file.modified = listTimeToUnix(row.date, row.time);
        visitor.file(file, destination);
        break;
      }
      case fsrecovery::RowKind::Other:
        break;
    }
  }
}

}  // namespace quendrix::saving
