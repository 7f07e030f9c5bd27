#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "fsrecovery/file_list_row.hpp"
#include "fsrecovery/folder_node.hpp"
#include "fsrecovery/ntfs_entry_table.hpp"
#include "fsrecovery/volume_params.hpp"
#include "storage/volume.hpp"

namespace quendrix::saving {

// One file of a folder as counting and saving see it.
struct FolderFile {
  fsrecovery::FileListRow row;
  std::optional<std::int64_t> modified;  // seconds since 1970, from the entry or record
  bool indexEntry = false;               // NTFS: found in an index buffer
  // NTFS: the entry-table row, so that a name read from the record is kept there.
  std::optional<std::size_t> tableRow;
};

// The files of one folder's own directory, read again from the volume or the working tables
// when the folder is counted or saved. Counting and saving take the same files from here.
class FolderFileSource {
 public:
  virtual ~FolderFileSource() = default;
  // Calls `each` for every file of the folder (nullptr: the root directory) until it returns
  // false or the stop flag is set. A folder without a directory of its own has no files.
  virtual void files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
                     const std::function<bool(FolderFile&)>& each) = 0;
  // Before a file is saved: fills what the scan left empty (an NTFS index entry's name and
  // size, from its record). False when that cannot be read.
  virtual bool complete(FolderFile& /*file*/) { return true; }
};

// FAT16 and FAT32: the folder's cluster chain (the root directory for the root), sector by
// sector, parsed in list mode with folders skipped.
class FatFolderFiles final : public FolderFileSource {
 public:
  FatFolderFiles(storage::Volume& volume, const fsrecovery::VolumeParams& params);
  void files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
             const std::function<bool(FolderFile&)>& each) override;

 private:
  storage::Volume& volume_;
  const fsrecovery::VolumeParams& params_;
};

// NTFS: the rows of the entry table whose parent is the folder's record number (5 for the
// root). Index-buffer rows of no size are passed over.
class NtfsFolderFiles final : public FolderFileSource {
 public:
  // `volume` starts at the NTFS volume's first sector; rows give absolute sectors.
  NtfsFolderFiles(fsrecovery::NtfsEntryTable& table, storage::Volume& volume,
                  const fsrecovery::VolumeParams& params);
  void files(const fsrecovery::FolderNode* folder, const std::atomic<bool>& stop,
             const std::function<bool(FolderFile&)>& each) override;
  bool complete(FolderFile& file) override;

 private:
  fsrecovery::NtfsEntryTable& table_;
  storage::Volume& volume_;
  const fsrecovery::VolumeParams& params_;
};

}  // namespace quendrix::saving
