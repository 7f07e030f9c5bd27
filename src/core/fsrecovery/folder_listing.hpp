#pragma once

#include <stop_token>
#include <vector>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::fsrecovery {

// What selecting an item of the results tree shows, whatever the file system.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The first selection of a folder: whatever the folder's own directory says about its
  // children. Later calls read nothing.
  virtual void readChildren(ItemId item, std::stop_token stop = {}) = 0;
  // The rows of the selected item: its child folders, then its files.
  virtual std::vector<FileListRow> populate(ItemId item, std::stop_token stop = {}) = 0;
};

}  // namespace quendrix::fsrecovery
