#pragma once

#include <cstdint>

#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "progress_sink.hpp"

namespace quendrix::fsrecovery {

// Links the found folders into the results tree:
// 1. root-directory folders no directory cluster claimed go to "QVX_Miscellaneous";
// 2. the pending folders are ordered on their parent reference;
// 3. those whose parent is `rootParent` (0 on FAT, 5 on NTFS) go under "Root";
// 4. breadth first over the FolderNodes, each node takes the pending folders naming it as
//    parent, so whole subtrees attach;
// 5. folders whose parent never turned up go under "QVX_Miscellaneous", each keeping the
//    found folders below it; the pending table is then emptied, and the cluster index too
//    unless `keepClusterIndex` (Deep Search arranges one found file system after the other
//    into one tree, merging a folder into the one an earlier file system showed).
// Pending folders without a name are called dirNames.next(). Progress runs over the pending
// rows plus the nodes and advances per visited node. It always runs to the end: a stopped
// scan still arranges what it found.
void arrangeFolders(RecoveredItemModel& model, DirNameCounter& dirNames, ProgressSink& progress,
                    std::uint32_t rootParent = 0, bool keepClusterIndex = false);

}  // namespace quendrix::fsrecovery
