/*
 * Keeps folder nodes in a deque, whose appends leave earlier nodes in place, beside a map from
 * each self reference to its first node's index.
 */
#include "fsrecovery/folder_node_list.hpp"

#include <utility>

namespace quendrix::fsrecovery {

FolderNode& FolderNodeList::append(FolderNode node) {
  // try_emplace leaves an existing entry alone, so a later node with the same self never replaces
  // the first.
  firstBySelf_.try_emplace(node.self, nodes_.size());
  return nodes_.emplace_back(std::move(node));
}

FolderNode* FolderNodeList::findBySelf(std::uint32_t self) {
  const auto it = firstBySelf_.find(self);
  return it == firstBySelf_.end() ? nullptr : &nodes_[it->second];
}

const FolderNode* FolderNodeList::findBySelf(std::uint32_t self) const {
  const auto it = firstBySelf_.find(self);
  return it == firstBySelf_.end() ? nullptr : &nodes_[it->second];
}

void FolderNodeList::clear() {
  nodes_.clear();
  firstBySelf_.clear();
}

}  // namespace quendrix::fsrecovery
