#pragma once

#include <cstdint>
#include <string>

#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::fsrecovery {

// The record behind one folder item of the results tree. Created only by adding a folder.
struct FolderNode {
  std::string name{};                // as shown in the tree
  ItemId treeItem = kNoItem;         // the item that shows this folder
  std::uint32_t self = 0;            // FAT: first cluster; NTFS: MFT record number
  std::uint32_t parent = 0;          // the parent's first cluster or record number
  std::uint64_t date = 0;            // FAT: 16-bit entry date; NTFS: creation FILETIME
  std::uint64_t time = 0;            // FAT: 16-bit entry time; NTFS: 0
  bool childrenRead = false;         // set once the folder's directory was read on selection
  bool deleted = false;              // the directory entry or MFT record is marked deleted
  std::uint64_t cluster0Sector = 0;  // Deep Search: cluster-0 sector of the folder's volume
};

}  // namespace quendrix::fsrecovery
