/*
 * Builds and queries a drive tree whose root always starts with "Physical Drives" as its first
 * child, which physicalDrives() relies on through front().
 */
#include "storage/drive_tree.hpp"

#include <utility>

namespace quendrix::storage {

DriveTree::DriveTree() {
  root.text = kMyComputer;
  root.children.push_back(DriveTreeItem{std::string(kPhysicalDrives), {}, {}, {}});
}

const DriveTreeItem* DriveTree::logicalDrives() const {
  for (const auto& item : root.children) {
    if (item.text == kLogicalDrives) return &item;
  }
  return nullptr;
}

DriveTreeItem* DriveTree::logicalDrives() {
  return const_cast<DriveTreeItem*>(std::as_const(*this).logicalDrives());
}

const DiskRecord* DriveTree::disk(std::uint32_t number) const {
  for (const auto& item : physicalDrives().children) {
    // Matches the decimal text of the number, so disk 3 matches a numberText of "3" but not "03".
    if (item.record && item.record->numberText == std::to_string(number)) return &*item.record;
  }
  return nullptr;
}

bool DriveTree::holdsDrives() const {
  const DriveTreeItem* logical = logicalDrives();
  return (logical != nullptr && !logical->children.empty()) || !physicalDrives().children.empty();
}

}  // namespace quendrix::storage
