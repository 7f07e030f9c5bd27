/*
 * Renders a pending folder row as text cells and orders the table for lookups. An empty optional
 * field becomes an empty cell. The stable sorts keep rows with equal keys in the order they were
 * found, and containsSelfSorted relies on a prior sortOnSelf because it binary-searches on self.
 */
#include "fsrecovery/pending_folder_table.hpp"

#include <algorithm>

#include "fsrecovery/special_folders.hpp"
#include "fsrecovery/table_cells.hpp"

namespace quendrix::fsrecovery {

std::array<std::string, 12> PendingFolderRow::cells() const {
  return {name,
          decimalCell(sector),
          std::to_string(self),
          std::to_string(parent),
          decimalCell(date),
          decimalCell(time),
          decimalCell(size),
          decimalCell(attr),
          decimalCell(sysId),
          std::string(kFolderType),
          deleted ? "1" : "0",
          decimalCell(cluster0Start)};
}

void PendingFolderTable::sortOnParent() {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const auto& a, const auto& b) { return a.parent < b.parent; });
}

void PendingFolderTable::sortOnSelf() {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const auto& a, const auto& b) { return a.self < b.self; });
}

// lower_bound finds the first row whose self is not below the target; when self values repeat,
// matching any one of them is enough.
bool PendingFolderTable::containsSelfSorted(std::uint32_t self) const {
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), self,
                                   [](const auto& row, std::uint32_t s) { return row.self < s; });
  return it != rows_.end() && it->self == self;
}

}  // namespace quendrix::fsrecovery
