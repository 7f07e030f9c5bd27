#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deepsearch/fat_candidates.hpp"
#include "fsrecovery/volume_params.hpp"

namespace quendrix::deepsearch {

// One file system accepted by Deep Search: the columns of its boot candidate (start sector 0
// for one derived from directory clusters alone, or found by NTFS records) and whether its FAT
// copies were located.
struct FoundFileSystem {
  std::uint64_t startSector = 0;
  std::uint32_t spf = 0;
  std::uint32_t spc = 0;
  std::uint32_t rootSectors = 0;
  std::uint64_t rootStart = 0;
  std::uint32_t reserve = 0;
  std::uint64_t cluster0Start = 0;
  std::uint64_t firstFat = 0;
  std::uint64_t secondFat = 0;
  std::uint64_t endSector = 0;
  std::string type;  // "FAT16", "FAT32" or "NTFS"
  bool fatLocated = false;

  static FoundFileSystem fromBoot(const BootCandidate& boot);

  // The columns of the "Found File System" list: "Found File System", "File System Name",
  // "Start Sector", "End Sector", "Size", "SPF", "SPC", "RootSec", "RootStartSec",
  // "ReserveSecStart", "Cluster0Start", "firstFAT", "secondFAT", "Total Sectors", "partType".
  static constexpr std::array<std::string_view, 15> kListColumns{"Found File System",
                                                                 "File System Name",
                                                                 "Start Sector",
                                                                 "End Sector",
                                                                 "Size",
                                                                 "SPF",
                                                                 "SPC",
                                                                 "RootSec",
                                                                 "RootStartSec",
                                                                 "ReserveSecStart",
                                                                 "Cluster0Start",
                                                                 "firstFAT",
                                                                 "secondFAT",
                                                                 "Total Sectors",
                                                                 "partType"};
  // The list row of file system `number` (from 1).
  std::array<std::string, 15> listCells(std::size_t number) const;
  // Sectors from the start to the end sector; 0 when either is unknown.
  std::uint64_t totalSectors() const;

  bool operator==(const FoundFileSystem&) const = default;
};

// The file systems accepted by one Deep scan, numbered from 1 in order of acceptance.
class FoundFileSystemTable {
 public:
  // Appends a row and returns its number.
  std::uint32_t append(FoundFileSystem row);
  std::vector<FoundFileSystem>& rows() { return rows_; }
  const std::vector<FoundFileSystem>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void clear() { rows_.clear(); }
  // The number (from 1) of the first file system with this Cluster0Start; 0 when none.
  std::uint32_t numberOfCluster0(std::uint64_t cluster0Start) const;

 private:
  std::vector<FoundFileSystem> rows_;
};

// Makes a found file system the one the readers work on: copies its columns into the working
// parameters (a FAT16 Root Sectors of 0 is taken as 32, a Root Start of 0 as 2) and sets the
// volume's extent from its start to its end sector, or to `rangeLast` when its end is unknown.
// The device path is kept. False, leaving `params` as it was, when a sector number does not
// fit the parameters' fields.
bool makeCurrent(const FoundFileSystem& fs, std::uint64_t rangeLast,
                 fsrecovery::VolumeParams& params);

// The file system of a folder whose node keeps `cluster0Sector`: the row with that
// Cluster0Start, or the first row for "Root", "QVX_Miscellaneous" and folders of none.
// Makes it current as makeCurrent does; false when the table is empty or that fails.
bool makeFolderFileSystemCurrent(const FoundFileSystemTable& table, std::uint64_t cluster0Sector,
                                 std::uint64_t rangeLast, fsrecovery::VolumeParams& params);

}  // namespace quendrix::deepsearch
