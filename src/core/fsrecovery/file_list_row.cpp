/*
 * Turns a results-list row into its column texts, and classifies a row by how its type text ends.
 */
#include "fsrecovery/file_list_row.hpp"

namespace quendrix::fsrecovery {

std::array<std::string, 9> FileListRow::cells() const {
  // A folder row without a tree item shows an empty TreeItem cell rather than the kNoItem number.
  return {name,
          type,
          std::to_string(size),
          date,
          time,
          std::to_string(selfCluster),
          std::to_string(parentCluster),
          treeItem == kNoItem ? std::string() : std::to_string(treeItem),
          sfn};
}

RowKind rowKind(const FileListRow& row) {
  const std::string_view type = row.type;
  if (type.ends_with("FOLDER") || type.ends_with("Folder")) return RowKind::Folder;
  if (type.ends_with("FILE") || type.ends_with("file") || type.ends_with("File")) {
    return RowKind::File;
  }
  return RowKind::Other;
}

}  // namespace quendrix::fsrecovery
