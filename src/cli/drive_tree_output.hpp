#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "json_text.hpp"
#include "storage/drive_list.hpp"

namespace quendrix::cli {

// The label of a partition on the disk read through diskPath; empty when it has none.
using PartitionLabeler =
    std::function<std::string(const std::string& diskPath, const storage::PartitionTreeEntry&)>;

// The tree as indented text, two blanks per level; a disk's line ends with its device path,
// a partition's with its file-system label in quotes when the labeler finds one.
void printDriveTree(std::ostream& out, const storage::DriveTreeItem& item, int depth = 0,
                    const PartitionLabeler& labeler = {}, const std::string& diskPath = {});

// One item with its record or partition entry and its children, as a JSON object.
void writeDriveTreeJson(JsonText& json, const storage::DriveTreeItem& item);

}  // namespace quendrix::cli
