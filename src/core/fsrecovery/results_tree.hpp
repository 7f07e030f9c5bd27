#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fsrecovery/folder_node.hpp"
#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::fsrecovery {

enum class ItemKind { Root, Folder };
enum class CheckState { Unchecked, Checked, Partial };

// What a view follows. Calls come on the thread that changes the tree, after the change.
class ResultsTreeListener {
 public:
  virtual ~ResultsTreeListener() = default;
  virtual void itemInserted(ItemId /*item*/) {}
  virtual void itemRenamed(ItemId /*item*/) {}
  // The item's folder data changed (its deleted flag).
  virtual void itemChanged(ItemId /*item*/) {}
  virtual void checkStateChanged(ItemId /*item*/) {}
  virtual void itemExpanded(ItemId /*item*/) {}
  // The children of `parent` (kNoItem: the top level) have a new order.
  virtual void childrenSorted(ItemId /*parent*/) {}
  // Every item is gone.
  virtual void cleared() {}
};

enum class WalkStep { Descend, SkipChildren, Stop };

// The results tree: the "Root" item and the folder items below it, each with its text, kind,
// check state, place among its siblings and, for folders, its FolderNode (owned elsewhere).
// Not thread-safe: one thread changes and reads it at a time.
class ResultsTree {
 public:
  void addListener(ResultsTreeListener* listener);
  void removeListener(ResultsTreeListener* listener);

  // Appends an unchecked item as the last child of `parent` (kNoItem: at the top level).
  // The ancestors' check states follow. A node given gets the new id as its tree item.
  ItemId insert(ItemId parent, std::string text, ItemKind kind, FolderNode* node = nullptr);
  void rename(ItemId item, std::string text);
  void expand(ItemId item);
  // Orders the children by text, without regard to case, equal texts kept in order.
  void sortChildren(ItemId parent);
  // Tells the listeners that the item's folder data changed.
  void notifyChanged(ItemId item);
  // Removes every item; ids are not given out again.
  void clear();

  // Checking or unchecking an item does the same to its whole subtree; each ancestor then
  // becomes checked when all its children are, unchecked when none is, partial otherwise.
  void setChecked(ItemId item, bool checked);

  bool contains(ItemId item) const;
  const std::string& text(ItemId item) const;
  ItemKind kind(ItemId item) const;
  CheckState checkState(ItemId item) const;
  bool expanded(ItemId item) const;
  ItemId parent(ItemId item) const;  // kNoItem for a top-level item
  // The children in sibling order; kNoItem gives the top-level items.
  const std::vector<ItemId>& children(ItemId item) const;
  std::size_t row(ItemId item) const;  // place among its siblings
  FolderNode* node(ItemId item) const;
  std::uint64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  ItemId firstTopLevel() const { return topLevel_.empty() ? kNoItem : topLevel_.front(); }
  // How many children of `parent` (kNoItem: the top level) have exactly this text.
  std::uint32_t childrenNamed(ItemId parent, std::string_view text) const;

  // Pre-order from `start` (depth 0), children in sibling order; kNoItem walks every
  // top-level item. The visitor decides whether to go below each item.
  void walk(ItemId start, const std::function<WalkStep(ItemId item, int depth)>& visit) const;
  // The walk of saving and counting: unchecked items are passed over with their subtrees.
  void walkChecked(ItemId start,
                   const std::function<WalkStep(ItemId item, int depth, CheckState)>& visit) const;

  // The texts from the top-level item down to `item`.
  std::vector<std::string> pathTexts(ItemId item) const;
  // The item at a path such as "Root/dir1/dir2" (first match per level); kNoItem if none.
  ItemId findByPath(std::string_view path) const;

 private:
  struct Item {
    bool live = false;
    std::string text;
    ItemKind kind = ItemKind::Folder;
    CheckState check = CheckState::Unchecked;
    bool expanded = false;
    ItemId parent = kNoItem;
    std::size_t row = 0;
    FolderNode* node = nullptr;
    std::vector<ItemId> children;
    // How many children are checked and partly checked, so that a parent's state follows
    // without reading all its children.
    std::uint64_t checkedChildren = 0;
    std::uint64_t partialChildren = 0;
  };

  Item& at(ItemId item);
  const Item& at(ItemId item) const;
  std::vector<ItemId>& childList(ItemId parent);
  static std::string nameKey(ItemId parent, std::string_view text);
  void setState(ItemId item, CheckState state);
  void updateAncestors(ItemId item);
  template <typename F>
  void notify(F&& call);

  std::vector<Item> items_;  // items_[id - base_]
  ItemId base_ = 1;
  std::uint64_t count_ = 0;
  std::vector<ItemId> topLevel_;
  std::unordered_map<std::string, std::uint32_t> childNames_;
  std::vector<ResultsTreeListener*> listeners_;
};

}  // namespace quendrix::fsrecovery
