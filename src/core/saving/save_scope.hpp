#pragma once

#include <cstdint>
#include <vector>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/tree_item_id.hpp"

namespace quendrix::saving {

// What a save covers: the checked items of the results tree, or rows selected in the
// results list of one folder.
enum class SaveScope { Tree = 1, List = 2 };

// The rows selected in the results list, and the folder whose rows they are.
struct ListSelection {
  fsrecovery::ItemId folder = fsrecovery::kNoItem;
  std::vector<fsrecovery::FileListRow> rows;
};

// The counters of one save.
struct SaveTotals {
  std::uint64_t totalFiles = 0;
  std::uint64_t totalFolders = 0;
  std::uint64_t totalBytes = 0;        // the sizes the listed files give
  std::uint64_t filesProcessed = 0;    // handed to the extractor
  std::uint64_t foldersProcessed = 0;  // made, or passed through
  std::uint64_t invalidEntries = 0;    // NTFS index entries whose target exists already
  // How the files handed over ended.
  std::uint64_t filesSaved = 0;
  std::uint64_t filesSkipped = 0;
  std::uint64_t filesFailed = 0;
  std::uint64_t bytesWritten = 0;

  bool operator==(const SaveTotals&) const = default;
};

}  // namespace quendrix::saving
