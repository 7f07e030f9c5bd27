/*
 * Holds the file systems Deep Search accepted and makes one of them the volume the readers work
 * on. A row is copied from a boot candidate, numbered from 1 by the order of append, and found
 * again by its Cluster0Start. makeCurrent copies a row's columns into the working parameters and
 * derives the sector extent, and makeFolderFileSystemCurrent picks the row a folder belongs to and
 * defers to makeCurrent.
 */
#include "deepsearch/found_file_system_table.hpp"

#include <limits>

#include "storage/size_text.hpp"

namespace quendrix::deepsearch {

// The type column is kept as the kind's name text, and fatLocated stays false until the FAT copies
// are located.
FoundFileSystem FoundFileSystem::fromBoot(const BootCandidate& boot) {
  FoundFileSystem fs;
  fs.startSector = boot.sector;
  fs.spf = boot.spf;
  fs.spc = boot.spc;
  fs.rootSectors = boot.rootSectors;
  fs.rootStart = boot.rootStart;
  fs.reserve = boot.reserve;
  fs.cluster0Start = boot.cluster0Start;
  fs.firstFat = boot.firstFat;
  fs.secondFat = boot.secondFat;
  fs.endSector = boot.endSector;
  fs.type = std::string(fatKindName(boot.type));
  return fs;
}

std::uint64_t FoundFileSystem::totalSectors() const {
  // An end not past the start also gives 0 instead of a wrapped unsigned difference; start 2048
  // and end 83968 give 81920.
  if (endSector == 0 || endSector <= startSector) return 0;
  return endSector - startSector;
}

std::array<std::string, 15> FoundFileSystem::listCells(std::size_t number) const {
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  // An unknown extent gives the size text of 0 bytes.
  std::string size = storage::sizeText(totalSectors() * 512);
  // The type fills both the file system name column and the partType column.
  return {"Found File System " + n(number),
          type,
          n(startSector),
          n(endSector),
          size,
          n(spf),
          n(spc),
          n(rootSectors),
          n(rootStart),
          n(reserve),
          n(cluster0Start),
          n(firstFat),
          n(secondFat),
          n(totalSectors()),
          type};
}

std::uint32_t FoundFileSystemTable::append(FoundFileSystem row) {
  rows_.push_back(std::move(row));
  // The number is the size after the push, so the first row is 1, the same numbering
  // numberOfCluster0 returns.
  return static_cast<std::uint32_t>(rows_.size());
}

std::uint32_t FoundFileSystemTable::numberOfCluster0(std::uint64_t cluster0Start) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The first match wins, so file systems sharing a Cluster0Start all resolve to the earliest
    // one.
    if (rows_[i].cluster0Start == cluster0Start) return static_cast<std::uint32_t>(i + 1);
  }
  return 0;
}

bool makeCurrent(const FoundFileSystem& fs, std::uint64_t rangeLast,
                 fsrecovery::VolumeParams& params) {
  constexpr std::uint64_t k32 = std::numeric_limits<std::uint32_t>::max();
  // Checked before any field is written, so a false return leaves every parameter as it was.
  if (fs.rootStart > k32 || fs.firstFat > k32 || fs.secondFat > k32) return false;
  // A start of 0 (derived from directory clusters alone) falls back to Cluster0Start as the first
  // sector.
  const std::uint64_t first = fs.startSector != 0 ? fs.startSector : fs.cluster0Start;
  // Start 2048 and end 83968 give last 83967; an unknown end uses rangeLast, and a last below
  // first is raised to first, so the extent is never empty.
  std::uint64_t last = fs.endSector > first ? fs.endSector - 1 : rangeLast;
  if (last < first) last = first;
  params.cluster0Start = fs.cluster0Start;
  params.fileSystemType = fs.type;
  params.spf = fs.spf;
  params.spc = fs.spc;
  params.rootSectors = fs.rootSectors == 0 && fs.type == "FAT16" ? 32 : fs.rootSectors;
  params.rootStart = fs.rootStart == 0 ? 2 : static_cast<std::uint32_t>(fs.rootStart);
  params.reserveSectors = fs.reserve;
  params.firstFat = static_cast<std::uint32_t>(fs.firstFat);
  params.secondFat = static_cast<std::uint32_t>(fs.secondFat);
  params.firstSector = first;
  params.lastSector = last;
  // Inclusive count: sectors 2048 to 83967 are 81920 sectors, 41943040 bytes.
  params.sizeInBytes = (last - first + 1) * 512;
  return true;
}

bool makeFolderFileSystemCurrent(const FoundFileSystemTable& table, std::uint64_t cluster0Sector,
                                 std::uint64_t rangeLast, fsrecovery::VolumeParams& params) {
  if (table.empty()) return false;
  // A folder of no file system (0) and a Cluster0Start no row has both give number 0, which picks
  // the first row.
  const std::uint32_t number = cluster0Sector == 0 ? 0 : table.numberOfCluster0(cluster0Sector);
  return makeCurrent(table.rows()[number == 0 ? 0 : number - 1], rangeLast, params);
}

}  // namespace quendrix::deepsearch
