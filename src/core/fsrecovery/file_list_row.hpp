#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::fsrecovery {

// The columns of the results list, in order; the last four are hidden.
enum class ListColumn { Name, Type, Size, Date, Time, SelfCluster, ParentCluster, TreeItem, Sfn };

// One row of the results list: a child folder or a file of the selected folder. Saving, the
// count and the recovery log take files and folders from these rows.
struct FileListRow {
  std::string name{};
  std::string type{};               // "FOLDER" or the file's type description
  std::uint64_t size = 0;           // bytes; 0 for folders
  std::string date{};               // "DD-MON-YYYY"
  std::string time{};               // "HH:MM:SS"
  std::uint64_t selfCluster = 0;    // first cluster, MFT record number or record sector
  std::uint64_t parentCluster = 0;  // the containing folder's self reference
  ItemId treeItem = kNoItem;        // folder rows: the folder's tree item
  std::string sfn{};                // FAT: the 8.3 name
  bool deleted = false;             // beside the columns: the entry is marked deleted
  // Beside the columns: an NTFS file's MFT record number, when known (its record sector is
  // in selfCluster).
  std::optional<std::uint64_t> record{};

  static constexpr std::array<std::string_view, 9> kColumns{"Name",
                                                            "Type",
                                                            "Size",
                                                            "Date",
                                                            "Time",
                                                            "SelfCluster-Debug Info 1",
                                                            "ParentCluster-Debug Info 2",
                                                            "TreeItem-Debug Info 3",
                                                            "SFN"};
  // The row as the texts of its columns, in column order.
  std::array<std::string, 9> cells() const;

  bool operator==(const FileListRow&) const = default;
};

enum class RowKind { Folder, File, Other };
// A row is a folder when its type ends in "FOLDER" or "Folder", else a file when it ends in
// "FILE", "file" or "File"; other rows are neither and are not saved.
RowKind rowKind(const FileListRow& row);

}  // namespace quendrix::fsrecovery
