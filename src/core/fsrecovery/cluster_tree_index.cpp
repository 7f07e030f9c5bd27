/*
 * Rows are kept in insertion order next to a map from each self reference to the index of its
 * first row, so find answers from the earliest row while later duplicates still get rows of their
 * own.
 */
#include "fsrecovery/cluster_tree_index.hpp"

namespace quendrix::fsrecovery {

std::array<std::string, 2> ClusterTreeIndex::Row::cells() const {
  return {std::to_string(self), treeItem == kNoItem ? std::string() : std::to_string(treeItem)};
}

std::optional<ItemId> ClusterTreeIndex::find(std::uint32_t self) const {
  const auto it = firstBySelf_.find(self);
  if (it == firstBySelf_.end()) return std::nullopt;
  return rows_[it->second].treeItem;
}

std::uint64_t ClusterTreeIndex::append(std::uint32_t self) {
  // try_emplace leaves an existing entry alone, so a repeated self keeps mapping to its first row.
  firstBySelf_.try_emplace(self, rows_.size());
  rows_.push_back({self, kNoItem});
  return rows_.size() - 1;
}

void ClusterTreeIndex::clear() {
  rows_.clear();
  firstBySelf_.clear();
}

}  // namespace quendrix::fsrecovery
