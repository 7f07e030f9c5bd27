/*
 * Keeps the results tree as a flat vector of items found by id minus base_, with each item's
 * parent, child list and row linking them, and the top-level ids kept apart in topLevel_. Every
 * lookup goes through at(), which throws for an id out of range or not live, and every change
 * tells each registered listener after it is made. setChecked sets a whole subtree, then
 * updateAncestors recomputes each parent from the checked and partial child counts that setState
 * keeps current. childNames_ counts children per parent and text, so duplicate names are found
 * without scanning siblings.
 */
#include "fsrecovery/results_tree.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "text/case_fold.hpp"

namespace quendrix::fsrecovery {

void ResultsTree::addListener(ResultsTreeListener* listener) {
  listeners_.push_back(listener);
}

void ResultsTree::removeListener(ResultsTreeListener* listener) {
  std::erase(listeners_, listener);
}

template <typename F>
void ResultsTree::notify(F&& call) {
  for (ResultsTreeListener* listener : listeners_) call(*listener);
}

ResultsTree::Item& ResultsTree::at(ItemId item) {
  // Reuses the const lookup with its range and liveness check, then casts const away on a tree
  // that is itself non-const.
  return const_cast<Item&>(std::as_const(*this).at(item));
}

const ResultsTree::Item& ResultsTree::at(ItemId item) const {
  // Ids below base_ belong to items dropped by clear; with base_ 11 and three items, ids 11 to 13
  // are found while 10 and 14 throw.
  if (item < base_ || item - base_ >= items_.size() || !items_[item - base_].live) {
    throw std::out_of_range("no such results-tree item");
  }
  return items_[item - base_];
}

std::vector<ItemId>& ResultsTree::childList(ItemId parent) {
  // kNoItem maps to topLevel_, so top-level items are appended, sorted and looked up like the
  // children of any parent.
  return parent == kNoItem ? topLevel_ : at(parent).children;
}

const std::vector<ItemId>& ResultsTree::children(ItemId item) const {
  return item == kNoItem ? topLevel_ : at(item).children;
}

std::string ResultsTree::nameKey(ItemId parent, std::string_view text) {
  // The key is the parent id's raw bytes followed by the text; the fixed-width prefix keeps equal
  // texts under different parents on separate counts.
  std::string key(sizeof parent, '\0');
  std::memcpy(key.data(), &parent, sizeof parent);
  key.append(text);
  return key;
}

ItemId ResultsTree::insert(ItemId parent, std::string text, ItemKind kind, FolderNode* node) {
  // The next id is base_ plus the number of items held, so the first item of a new tree gets 1 and
  // kNoItem (0) is never given out.
  const ItemId id = base_ + items_.size();
  Item item;
  item.live = true;
  item.kind = kind;
  item.parent = parent;
  // The row is the parent's child count before the append; an unknown parent throws here, before
  // any counter or list has changed.
  item.row = childList(parent).size();
  item.node = node;
  ++childNames_[nameKey(parent, text)];
  item.text = std::move(text);
  items_.push_back(std::move(item));
  // Only now: the push may have moved the parent's child list.
  childList(parent).push_back(id);
  ++count_;
  // Gives the folder node a back reference to its item.
  if (node != nullptr) node->treeItem = id;
  notify([&](ResultsTreeListener& l) { l.itemInserted(id); });
  // A new item is unchecked, so a parent whose 2 of 2 children were checked now has 2 of 3 and
  // becomes partial, and the change can climb further.
  updateAncestors(id);
  return id;
}

void ResultsTree::rename(ItemId id, std::string text) {
  Item& item = at(id);
  if (item.text == text) return;
  // The old name's count drops and is erased at zero, so childNames_ holds only names that some
  // child still has.
  const auto old = childNames_.find(nameKey(item.parent, item.text));
  if (old != childNames_.end() && --old->second == 0) childNames_.erase(old);
  ++childNames_[nameKey(item.parent, text)];
  item.text = std::move(text);
  notify([&](ResultsTreeListener& l) { l.itemRenamed(id); });
}

std::uint32_t ResultsTree::childrenNamed(ItemId parent, std::string_view text) const {
  const auto it = childNames_.find(nameKey(parent, text));
  return it == childNames_.end() ? 0 : it->second;
}

void ResultsTree::expand(ItemId id) {
  Item& item = at(id);
  if (item.expanded) return;
  item.expanded = true;
  notify([&](ResultsTreeListener& l) { l.itemExpanded(id); });
}

void ResultsTree::sortChildren(ItemId parent) {
  auto& list = childList(parent);
  std::vector<std::pair<std::u32string, ItemId>> keys;
  keys.reserve(list.size());
  // Each folded key is computed once per child instead of on every comparison; the stable sort
  // keeps insertion order for texts that fold equal.
  for (const ItemId child : list) keys.emplace_back(text::foldCase(at(child).text), child);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i] = keys[i].second;
    // Rows are rewritten so that row() again equals each child's index after the reorder.
    at(list[i]).row = i;
  }
  notify([&](ResultsTreeListener& l) { l.childrenSorted(parent); });
}

void ResultsTree::notifyChanged(ItemId id) {
  // The lookup is only there to throw for an unknown id before any listener is called.
  at(id);
  notify([&](ResultsTreeListener& l) { l.itemChanged(id); });
}

void ResultsTree::clear() {
  // Moving base_ past every id given out makes old ids fail at() and lets numbering continue; five
  // items from base 1 leave base 6, and the next insert gets id 6.
  base_ += items_.size();
  items_.clear();
  topLevel_.clear();
  childNames_.clear();
  count_ = 0;
  notify([](ResultsTreeListener& l) { l.cleared(); });
}

void ResultsTree::setState(ItemId id, CheckState state) {
  Item& item = at(id);
  if (item.check == state) return;
  // Top-level items have no parent counters; for others the old state's share is taken off the
  // parent and the new state's share added.
  if (item.parent != kNoItem) {
    Item& parent = at(item.parent);
    if (item.check == CheckState::Checked) --parent.checkedChildren;
    if (item.check == CheckState::Partial) --parent.partialChildren;
    if (state == CheckState::Checked) ++parent.checkedChildren;
    if (state == CheckState::Partial) ++parent.partialChildren;
  }
  item.check = state;
  notify([&](ResultsTreeListener& l) { l.checkStateChanged(id); });
}

void ResultsTree::updateAncestors(ItemId id) {
  for (ItemId p = at(id).parent; p != kNoItem; p = at(p).parent) {
    const Item& item = at(p);
    // A parent with 3 children and 3 checked is Checked; with none checked or partial it is
    // Unchecked; any other mix is Partial.
    const CheckState state = item.checkedChildren == item.children.size() ? CheckState::Checked
                             : item.checkedChildren + item.partialChildren == 0
                                 ? CheckState::Unchecked
                                 : CheckState::Partial;
    // If this ancestor's state is unchanged, no counter above it changed either, so the climb
    // ends.
    if (item.check == state) return;
    // setState updates the counters of p's own parent, which the next pass of the loop reads.
    setState(p, state);
  }
}

void ResultsTree::setChecked(ItemId id, bool checked) {
  const CheckState state = checked ? CheckState::Checked : CheckState::Unchecked;
  // Every item of the subtree is visited, and each setState already fixes its parent's counters
  // inside the subtree, so only the ancestors above id are left for updateAncestors.
  walk(id, [&](ItemId item, int) {
    setState(item, state);
    return WalkStep::Descend;
  });
  updateAncestors(id);
}

bool ResultsTree::contains(ItemId id) const {
  // The same test as at(), returning false instead of throwing.
  return id >= base_ && id - base_ < items_.size() && items_[id - base_].live;
}

const std::string& ResultsTree::text(ItemId id) const {
  return at(id).text;
}
ItemKind ResultsTree::kind(ItemId id) const {
  return at(id).kind;
}
CheckState ResultsTree::checkState(ItemId id) const {
  return at(id).check;
}
bool ResultsTree::expanded(ItemId id) const {
  return at(id).expanded;
}
ItemId ResultsTree::parent(ItemId id) const {
  return at(id).parent;
}
std::size_t ResultsTree::row(ItemId id) const {
  return at(id).row;
}
FolderNode* ResultsTree::node(ItemId id) const {
  return at(id).node;
}

void ResultsTree::walk(ItemId start,
                       const std::function<WalkStep(ItemId item, int depth)>& visit) const {
  // An explicit stack: a chain of nested folders read from a damaged volume can be deep.
  std::vector<std::pair<ItemId, int>> stack;
  const auto pushChildren = [&](const std::vector<ItemId>& list, int depth) {
    // Siblings are pushed last to first, so the first sibling is popped first and the walk is
    // pre-order in sibling order.
    for (auto it = list.rbegin(); it != list.rend(); ++it) stack.emplace_back(*it, depth);
  };
  if (start == kNoItem) {
    pushChildren(topLevel_, 0);
  } else {
    // The start item itself is visited at depth 0; with kNoItem each top-level item is at depth 0
    // instead.
    stack.emplace_back(start, 0);
  }
  while (!stack.empty()) {
    const auto [item, depth] = stack.back();
    stack.pop_back();
    const WalkStep step = visit(item, depth);
    // Stop ends the whole walk, leaving every queued item unvisited; SkipChildren only leaves this
    // item's children off the stack.
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::Descend) pushChildren(at(item).children, depth + 1);
  }
}

void ResultsTree::walkChecked(
    ItemId start, const std::function<WalkStep(ItemId item, int depth, CheckState)>& visit) const {
  walk(start, [&](ItemId item, int depth) {
    const CheckState state = at(item).check;
    // Unchecked items never reach the visitor, and their subtrees are skipped; checked and partial
    // items are passed with their state.
    if (state == CheckState::Unchecked) return WalkStep::SkipChildren;
    return visit(item, depth, state);
  });
}

std::vector<std::string> ResultsTree::pathTexts(ItemId id) const {
  std::vector<std::string> texts;
  // Texts are gathered from the item up to its top-level ancestor, then reversed to read top
  // first.
  for (ItemId p = id; p != kNoItem; p = at(p).parent) texts.push_back(at(p).text);
  std::reverse(texts.begin(), texts.end());
  return texts;
}

ItemId ResultsTree::findByPath(std::string_view path) const {
  ItemId current = kNoItem;
  while (true) {
    const auto slash = path.find('/');
    // Without another slash, substr takes the rest of the path; "Root/dir1" matches "Root" in
    // topLevel_, then "dir1" among Root's children, taking the first exact match at each level.
    const std::string_view part = path.substr(0, slash);
    const auto& list = children(current);
    const auto it =
        std::find_if(list.begin(), list.end(), [&](ItemId c) { return at(c).text == part; });
    if (it == list.end()) return kNoItem;
    current = *it;
    if (slash == std::string_view::npos) return current;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace quendrix::fsrecovery
