/*
 * Links the pending folder rows into the results tree. arrangeFolders turns unclaimed root entries
 * into pending rows and sorts the table on parent. An Arranger then attaches the rows to tree
 * nodes by parent reference, using a used flag per row so that each row is attached only once.
 */
#include "fsrecovery/folder_arranging.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {
namespace {

void moveUnclaimedRootFolders(RecoveredItemModel& model) {
  for (RootDirRow& entry : model.rootDir().rows()) {
    PendingFolderRow row;
    row.name = std::move(entry.name);
    row.sector = entry.sector;
    row.self = entry.self;
    row.parent = kMiscellaneousSelf;
    row.date = entry.date;
    row.time = entry.time;
    row.size = 0;
    row.attr = 16;
    row.deleted = entry.deleted;
    model.pending().append(std::move(row));
  }
  model.rootDir().clear();
}

class Arranger {
 public:
  // total_ is fixed at the pending rows plus the nodes that exist now. Nodes added while arranging
  // can push the count past it, so progress is clamped.
  Arranger(RecoveredItemModel& model, DirNameCounter& dirNames, ProgressSink& progress)
      : model_(model),
        rows_(model.pending().rows()),
        used_(rows_.size(), false),
        dirNames_(dirNames),
        progress_(progress),
        total_(rows_.size() + model.nodes().size()) {}

  void run(std::uint32_t rootParent) {
    for (const std::size_t i : rowsWithParent(rootParent)) attach(i, kNoItem);
    attachBelowNodes();
    attachLeftovers();
  }

 private:
  // The unused rows whose parent is `parent`, by binary search on the sorted parents.
  std::vector<std::size_t> rowsWithParent(std::uint32_t parent) const {
    // equal_range needs rows_ sorted on parent, which sortOnParent in arrangeFolders provides. The
    // two parentOf overloads let one comparator take a row or the bare value on either side.
    const auto [first, last] =
        std::equal_range(rows_.begin(), rows_.end(), parent,
                         [](const auto& a, const auto& b) { return parentOf(a) < parentOf(b); });
    std::vector<std::size_t> found;
    for (auto it = first; it != last; ++it) {
      const auto i = static_cast<std::size_t>(it - rows_.begin());
      if (!used_[i]) found.push_back(i);
    }
    return found;
  }

  static std::uint32_t parentOf(const PendingFolderRow& row) { return row.parent; }
  static std::uint32_t parentOf(std::uint32_t parent) { return parent; }

  void attach(std::size_t i, ItemId parentItem) {
    // Marked used first, so no later lookup of the same parent takes this row again.
    used_[i] = true;
    const PendingFolderRow& row = rows_[i];
    model_.addFolder({.parentItem = parentItem,
                      .name = row.name.empty() ? dirNames_.next() : row.name,
                      .self = row.self,
                      .date = row.date.value_or(0),
                      .time = row.time.value_or(0),
                      .parent = row.parent,
                      .deleted = row.deleted,
                      .cluster0Sector = row.cluster0Start.value_or(0)});
  }

  // Visits the nodes not visited yet, including those appended meanwhile.
  void attachBelowNodes() {
    const FolderNodeList& nodes = model_.nodes();
    // nextNode_ survives between calls and nodes refers to the live list, so nodes added by attach
    // here or in attachLeftovers are visited in turn; this gives the breadth-first order. self and
    // treeItem are copied before attach adds nodes.
    for (; nextNode_ < nodes.size(); ++nextNode_) {
      const std::uint32_t self = nodes[nextNode_].self;
      const ItemId item = nodes[nextNode_].treeItem;
      for (const std::size_t i : rowsWithParent(self)) attach(i, item);
      progress_.progress(std::min<std::uint64_t>(nextNode_ + 1, total_), total_, nodes.size());
    }
  }

  ItemId miscellaneousItem() {
    if (const FolderNode* misc = model_.findNode(kMiscellaneousSelf)) return misc->treeItem;
    // Created on first need with no parent item, then found again by its self reference.
    return model_.addFolder({.name = std::string(kMiscellaneousName), .self = kMiscellaneousSelf});
  }

  // Folders whose parent is not in the tree go under "QVX_Miscellaneous". Only the tops of
  // such orphan subtrees go there; the folders below them follow their own parents.
  void attachLeftovers() {
    // Each round attaches at least one row, so the loop ends once every row is used.
    while (true) {
      std::vector<std::size_t> left;
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!used_[i]) left.push_back(i);
      }
      if (left.empty()) return;
      std::unordered_set<std::uint32_t> leftSelves;
      for (const std::size_t i : left) leftSelves.insert(rows_[i].self);
      std::vector<std::size_t> tops;
      for (const std::size_t i : left) {
        // Example: left rows A (self 7, parent 99) and B (self 9, parent 7). 99 is not left, so
        // only A is a top, and B then attaches below A's node in attachBelowNodes.
        if (!leftSelves.contains(rows_[i].parent)) tops.push_back(i);
      }
      // Folders that only name each other as parents: the first breaks the ring.
      if (tops.empty()) tops.push_back(left.front());
      const ItemId misc = miscellaneousItem();
      for (const std::size_t i : tops) attach(i, misc);
      attachBelowNodes();
    }
  }

  RecoveredItemModel& model_;
  const std::vector<PendingFolderRow>& rows_;
  std::vector<bool> used_;
  DirNameCounter& dirNames_;
  ProgressSink& progress_;
  std::uint64_t total_;
  std::uint64_t nextNode_ = 0;
};

}  // namespace

void arrangeFolders(RecoveredItemModel& model, DirNameCounter& dirNames, ProgressSink& progress,
                    std::uint32_t rootParent, bool keepClusterIndex) {
  moveUnclaimedRootFolders(model);
  model.pending().sortOnParent();
  // The Arranger reads the pending rows by reference, so they are cleared only after run returns.
  Arranger(model, dirNames, progress).run(rootParent);
  model.pending().clear();
  if (!keepClusterIndex) model.clusterIndex().clear();
}

}  // namespace quendrix::fsrecovery
