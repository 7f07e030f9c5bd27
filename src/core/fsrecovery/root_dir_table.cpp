/*
 * Holds root-directory folder rows in append order as optional slots, with bySelf_ mapping each
 * first cluster to the indexes of the slots carrying it; takeBySelf empties a slot instead of
 * erasing it so those indexes stay valid, and live_ counts the slots still filled.
 */
#include "fsrecovery/root_dir_table.hpp"

#include <utility>

namespace quendrix::fsrecovery {

std::array<std::string, 7> RootDirRow::cells() const {
  // Empty strings fill the "attr" and "Parent" cells so the cells line up with kColumns.
  return {std::to_string(self),  name, "", "", std::to_string(date), std::to_string(time),
          std::to_string(sector)};
}

void RootDirTable::append(RootDirRow row) {
  bySelf_[row.self].push_back(rows_.size());
  rows_.emplace_back(std::move(row));
  ++live_;
}

std::optional<RootDirRow> RootDirTable::takeBySelf(std::uint32_t self) {
  const auto it = bySelf_.find(self);
  if (it == bySelf_.end()) return std::nullopt;
  // With self 5 in slots 0 and 3, the first take returns slot 0, the second slot 3 and the third
  // nullopt.
  for (const std::size_t index : it->second) {
    if (!rows_[index]) continue;
    std::optional<RootDirRow> taken = std::move(rows_[index]);
    rows_[index].reset();
    --live_;
    return taken;
  }
  return std::nullopt;
}

std::vector<RootDirRow> RootDirTable::rows() const {
  std::vector<RootDirRow> out;
  out.reserve(live_);
  for (const auto& row : rows_) {
    if (row) out.push_back(*row);
  }
  return out;
}

void RootDirTable::clear() {
  rows_.clear();
  bySelf_.clear();
  live_ = 0;
}

}  // namespace quendrix::fsrecovery
