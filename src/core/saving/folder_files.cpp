/*
 * Lists the files of one folder for counting and saving, from FAT directory sectors or from the
 * NTFS entry table. On NTFS it also fills in an index entry's missing name and size from its MFT
 * record before the file is saved. The FAT source parses the directory again on each call. The
 * NTFS source hands out each row with its table index, so complete can write what it reads back
 * into that same row. Both sources end when the stop flag is set or the callback returns false.
 */
#include "saving/folder_files.hpp"

#include <array>

#include "fsrecovery/cluster_chain.hpp"
#include "fsrecovery/fat_directory_reader.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "fsrecovery/fat_listing.hpp"
#include "fsrecovery/ntfs_listing.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/special_folders.hpp"
#include "saving/recovered_time.hpp"

namespace quendrix::saving {

FatFolderFiles::FatFolderFiles(storage::Volume& volume, const fsrecovery::VolumeParams& params)
    : volume_(volume), params_(params) {}

void FatFolderFiles::files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
                           const std::function<bool(FolderFile&)>& each) {
  using namespace fsrecovery;
  std::vector<SectorRun> sectors;
  std::uint32_t folderSelf = 0;
  // A null folder is the root: it is read through rootDirectorySectors, and its files get folder
  // self 0.
  if (folder == nullptr) {
    sectors = rootDirectorySectors(volume_, params_);
  } else {
    // Self 0 and the miscellaneous marker have no cluster chain to walk, so such a folder yields
    // no files.
    if (folder->self == 0 || folder->self == kMiscellaneousSelf) return;
    folderSelf = folder->self;
    sectors = chainSectors(params_, walkClusterChain(volume_, params_, folder->self));
  }
  EntryParseOptions options;
  options.fat32 = isFat32(params_);
  options.skipFolders = true;
  options.mode = EntryMode::List;
  options.volumeBytes = params_.sizeInBytes;
  readDirectory(volume_, sectors, options, {},
                [&](const ParsedEntry& entry, storage::SectorNumber, unsigned) {
                  // Checked before each entry and again after each callback, so a stop set while
                  // one file is handled ends the read at once.
                  if (stop.load()) return false;
                  FolderFile file;
                  file.row = FatListing::fileRow(entry, options.fat32, folderSelf);
                  file.modified = fatTimeToUnix(entry.entry.writeDate, entry.entry.writeTime);
                  return each(file) && !stop.load();
                });
}

NtfsFolderFiles::NtfsFolderFiles(fsrecovery::NtfsEntryTable& table, storage::Volume& volume,
                                 const fsrecovery::VolumeParams& params)
    : table_(table), volume_(volume), params_(params) {}

void NtfsFolderFiles::files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
                            const std::function<bool(FolderFile&)>& each) {
  using namespace fsrecovery;
  // With no folder, the root's record number is taken as the parent.
  std::uint32_t parent = kNtfsRootRecord;
  if (folder != nullptr) {
    if (folder->self == kMiscellaneousSelf) return;
    parent = folder->self;
  }
  const auto rows = table_.rowsOfParent(parent);
  const NtfsEntryRow* base = table_.rows().data();
  for (const auto& entry : rows) {
    if (stop.load()) return;
    // Index-buffer rows of unknown or zero size are passed over; other rows are listed whatever
    // their size.
    if (entry.indexEntry && entry.size.value_or(0) == 0) continue;
    FolderFile file;
    file.row = NtfsListing::fileRow(entry);
    // The row's created time, or 0 when it has none, is what is stored as modified.
    file.modified = filetimeToUnix(entry.created.value_or(0));
    file.indexEntry = entry.indexEntry;
    // The distance from the table's first row, so complete can find the row again.
    file.tableRow = static_cast<std::size_t>(&entry - base);
    if (!each(file)) return;
  }
}

bool NtfsFolderFiles::complete(FolderFile& file) {
  using namespace fsrecovery;
  // A file without a table row needs only a name to be saved.
  if (!file.tableRow) return !file.row.name.empty();
  if (*file.tableRow >= table_.size()) return false;
  NtfsEntryRow& entry = table_.rows()[*file.tableRow];
  // A row with both a name and a size needs no record read.
  if (!entry.name.empty() && entry.size) return true;
  const std::uint64_t sector = entry.sector;
  if (sector < volume_.firstSector()) return false;
  const std::uint64_t relative = sector - volume_.firstSector();
  // The 1024-byte record must lie inside the volume: for a volume of 1048576 bytes, relative
  // sector 2046 is the last allowed, since (2046 + 2) * 512 = 1048576. A size of 0 skips the
  // check.
  if (params_.sizeInBytes != 0 && (relative + 2) * 512 > params_.sizeInBytes) return false;
  std::array<std::byte, 1024> record{};
  if (!volume_.readSectors(relative, 2, record)) return false;
  applyFixup(record);
  // Only fields still empty are filled, and they are written into the table row, so later passes
  // keep what the scan or this read found.
  if (const auto name = preferredFileName(record)) {
    if (entry.name.empty()) entry.name = name->name;
    if (!entry.created) entry.created = name->created;
  }
  // A record without unnamed data stores size 0, so the next call finds the size set.
  if (!entry.size) entry.size = unnamedDataSize(record).value_or(0);
  if (entry.name.empty()) return false;
  file.row = NtfsListing::fileRow(entry);
  file.modified = filetimeToUnix(entry.created.value_or(0));
  return true;
}

}  // namespace quendrix::saving
