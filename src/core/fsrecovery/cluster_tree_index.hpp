#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::fsrecovery {

// Which tree item shows the folder with a given self reference: one row per folder added
// while the check is on, in the order they were added.
class ClusterTreeIndex {
 public:
  struct Row {
    std::uint32_t self = 0;
    ItemId treeItem = kNoItem;  // filled once the item exists

    static constexpr std::array<std::string_view, 2> kColumns{"Self_Clu", "TreeItem"};
    std::array<std::string, 2> cells() const;
  };

  // The tree item of the first row with this self reference.
  std::optional<ItemId> find(std::uint32_t self) const;
  // Appends a row with an empty tree item and returns its index.
  std::uint64_t append(std::uint32_t self);
  void setTreeItem(std::uint64_t row, ItemId item) { rows_[row].treeItem = item; }

  const std::vector<Row>& rows() const { return rows_; }
  std::uint64_t size() const { return rows_.size(); }
  void clear();

 private:
  std::vector<Row> rows_;
  std::unordered_map<std::uint32_t, std::uint64_t> firstBySelf_;
};

}  // namespace quendrix::fsrecovery
