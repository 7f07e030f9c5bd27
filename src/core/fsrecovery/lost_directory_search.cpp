/*
 * Scans a FAT volume's data area, cluster by cluster, for sectors that start a directory, and
 * takes each one whose dot entry names its own cluster as a folder. Folders whose dot-dot entry is
 * 0 go straight into the model; the others become pending rows for later arranging. Root-directory
 * entries are read once, before the first block is handled, so that a found cluster can take its
 * name and deleted mark from the root entry with the same first cluster.
 */
#include "fsrecovery/lost_directory_search.hpp"

#include <string>

#include "fsrecovery/fat_directory_reader.hpp"
#include "fsrecovery/fat_directory_signature.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "storage/fat_directory_entry.hpp"

namespace quendrix::fsrecovery {

namespace {

// The root entry of a directory cluster. A folder renamed in place leaves its old entry,
// deleted, beside the new one with the same first cluster: the live entry names the folder.
// Every entry of the cluster is taken, as the folder is placed once.
std::optional<RootDirRow> takeRootEntry(RootDirTable& table, std::uint32_t self) {
  std::optional<RootDirRow> chosen;
  while (auto row = table.takeBySelf(self)) {
    // The first row taken is replaced only when it is deleted and a later one is live, so of two
    // live rows the first wins.
    if (!chosen || (chosen->deleted && !row->deleted)) chosen = std::move(row);
  }
  return chosen;
}

}  // namespace

LostDirectoryResult searchLostDirectories(storage::RawDeviceOpener& opener, storage::Volume& volume,
                                          const VolumeParams& params, RecoveredItemModel& model,
                                          const LocalDateTime& scanStart, ProgressSink& progress,
                                          std::stop_token stop) {
  LostDirectoryResult result;
  model.pending().append(miscellaneousPendingRow(scanStart));
  progress.status("sectors scanned of total " + std::to_string(params.lastSector));

  const bool fat32 = isFat32(params);
  const auto scanFirst = clusterFirstSector(params, 2);
  // When cluster 2 cannot be placed, spc is 0, or cluster 2 lies past the last sector, nothing is
  // scanned, but the root folders are still read.
  if (!scanFirst || params.spc == 0 || *scanFirst > params.lastSector) {
    readRootFolders(volume, params, model.rootDir(), stop);
    return result;
  }
  auto reader = storage::ScanReader::open(opener, params.devicePath);
  // Failing to open the device is reported through opened = false, with no folders found.
  if (!reader) {
    result.opened = false;
    return result;
  }
  storage::ScanOptions options;
  options.progress = &progress;
  options.foundCount = [&result] { return result.directoriesFound; };
  storage::SequentialScan scan(*reader, options);
  storage::ScanPlan plan;
  plan.first = *scanFirst;
  plan.end = params.lastSector + 1;

  bool rootRead = false;
  const std::uint64_t spc = params.spc;
  result.scan = scan.run(plan, stop, [&](const storage::ScannedBlock& block) {
    if (!rootRead) {
      readRootFolders(volume, params, model.rootDir(), stop);
      rootRead = true;
    }
    const std::uint64_t sectors = block.bytes.size() / storage::kSectorSize;
    // The first cluster that starts inside this block.
    const std::uint64_t offset = block.firstSector - plan.first;
    // Example: with spc 8 and a block starting 20 sectors after plan.first, cluster = 2 + 27 / 8 =
    // 5 and at = 3 * 8 - 20 = 4. So sector 4 of the block starts cluster 5.
    std::uint64_t cluster = 2 + (offset + spc - 1) / spc;
    for (std::uint64_t at = (cluster - 2) * spc - offset; at < sectors; at += spc, ++cluster) {
      const auto bytes = block.bytes.subspan(at * storage::kSectorSize, storage::kSectorSize);
      if (!startsDirectoryCluster(bytes)) continue;
      // Every directory-like sector counts, including those rejected next, and that count gives
      // the DIR number of an unnamed folder.
      const std::uint64_t number = ++result.directoriesFound;
      // A directory-like cluster whose dot entry names another cluster is not taken as a folder.
      if (dotEntryCluster(bytes, fat32) != cluster) continue;
      const auto self = static_cast<std::uint32_t>(cluster);
      const auto dot = storage::FatDirectoryEntry::decode(bytes);
      std::string name = "DIR" + std::to_string(number);
      bool deleted = false;
      if (auto row = takeRootEntry(model.rootDir(), self)) {
        name = row->name;
        deleted = row->deleted;
      }
      const std::uint32_t parent = dotDotEntryCluster(bytes, fat32);
      if (parent == 0) {
        FolderToAdd folder;
        folder.name = name;
        folder.self = self;
        folder.date = dot->writeDate;
        folder.time = dot->writeTime;
        folder.parent = 0;
        folder.deleted = deleted;
        model.addFolder(folder);
      } else {
        PendingFolderRow row;
        row.name = name;
        row.sector = block.firstSector + at;
        row.self = self;
        row.parent = parent;
        row.date = dot->writeDate;
        row.time = dot->writeTime;
        row.size = dot->size;
        row.attr = dot->attributes;
        if (!fat32) row.sysId = 0;
        row.deleted = deleted;
        model.pending().append(std::move(row));
      }
    }
    return true;
  });
  // A scan that handled no block, for example one stopped at once, still reads the root folders.
  if (!rootRead) readRootFolders(volume, params, model.rootDir(), stop);
  return result;
}

}  // namespace quendrix::fsrecovery
