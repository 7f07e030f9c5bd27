#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "fsrecovery/folder_node.hpp"

namespace quendrix::fsrecovery {

// All FolderNodes in creation order. Nodes keep their address until clear(), so tree items
// may point at them.
class FolderNodeList {
 public:
  FolderNode& append(FolderNode node);

  // The first node, in creation order, with this self reference; nullptr when none.
  FolderNode* findBySelf(std::uint32_t self);
  const FolderNode* findBySelf(std::uint32_t self) const;

  std::uint64_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  // By creation index; nodes appended meanwhile are reachable by later indices.
  FolderNode& operator[](std::uint64_t index) { return nodes_[index]; }
  const FolderNode& operator[](std::uint64_t index) const { return nodes_[index]; }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

  void clear();

 private:
  std::deque<FolderNode> nodes_;
  std::unordered_map<std::uint32_t, std::uint64_t> firstBySelf_;
};

}  // namespace quendrix::fsrecovery
