#pragma once

#include <vector>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/results_tree.hpp"

namespace quendrix::fsrecovery {

// How folder nodes keep their date and time: FAT entry date and time, or an NTFS FILETIME.
enum class FolderTimes { Fat, Ntfs };

// The list rows of a tree item's child folders, in sibling order: name, "FOLDER", size 0,
// date and time texts, self and parent references and tree item. A child with the same name,
// self and parent as one already listed is listed once. "QVX_Miscellaneous" shows today's
// date.
std::vector<FileListRow> childFolderRows(const ResultsTree& tree, ItemId item, FolderTimes times,
                                         const LocalClock& clock);

}  // namespace quendrix::fsrecovery
