/*
 * Turns a directory's location into sector runs and reads those sectors entry by entry.
 * chainSectors and rootDirectorySectors produce the runs. readDirectory walks the runs with a
 * three-sector sliding window handed to parseEntry, so a long name crossing a sector or cluster
 * boundary stays visible. readRootFolders combines both to fill the root table. The visitor
 * decides for each entry whether reading goes on, and the returned DirectoryEnd tells how the read
 * ended.
 */
#include "fsrecovery/fat_directory_reader.hpp"

#include <array>
#include <cstring>

#include "fsrecovery/fat_geometry.hpp"

namespace quendrix::fsrecovery {

namespace {

constexpr unsigned kEntriesPerSector = storage::kSectorSize / storage::FatDirectoryEntry::kSize;
// A long name of 255 units takes 20 entries: it reaches at most two sectors back.
constexpr std::size_t kKeptSectors = 2;

}  // namespace

std::vector<SectorRun> chainSectors(const VolumeParams& params, const ClusterChain& chain) {
  std::vector<SectorRun> runs;
  runs.reserve(chain.size());
  for (auto cluster : chain) {
    const auto first = clusterFirstSector(params, cluster);
    // A cluster whose sector number would overflow ends the list, keeping the runs built before
    // it.
    if (!first) break;
    // Clusters that follow on from each other on disk merge into one run: with SPC 4, clusters
    // starting at sectors 100 and 104 give the single run {100, 8}.
    if (!runs.empty() && runs.back().first + runs.back().count == *first) {
      runs.back().count += params.spc;
    } else {
      runs.push_back({*first, params.spc});
    }
  }
  return runs;
}

std::vector<SectorRun> rootDirectorySectors(storage::Volume& volume, const VolumeParams& params,
                                            std::stop_token stop) {
  // On FAT16 the root is a fixed area given in sectors; on FAT32 rootStart is a cluster number
  // whose chain must be walked.
  if (!isFat32(params)) return {{params.rootStart, params.rootSectors}};
  return chainSectors(params, walkClusterChain(volume, params, params.rootStart, stop));
}

DirectoryEnd readDirectory(storage::Volume& volume, const std::vector<SectorRun>& sectors,
                           const EntryParseOptions& options, std::stop_token stop,
                           const EntryVisitor& visit) {
  constexpr std::size_t kSector = storage::kSectorSize;
  // [older sectors ... current sector]; `kept` of the older ones belong to this directory.
  std::array<std::byte, (kKeptSectors + 1) * kSector> window{};
  std::size_t kept = 0;
  for (const auto& run : sectors) {
    for (std::uint64_t i = 0; i < run.count; ++i) {
      if (stop.stop_requested()) return DirectoryEnd::Stopped;
      const storage::SectorNumber sector = run.first + i;
      // The second test catches run.first + i wrapping around.
      if (sector < volume.firstSector() || sector < run.first) return DirectoryEnd::ReadFailed;
      // Shifting the window one sector to the left drops the oldest sector, so the new read lands
      // in the last slot.
      std::memmove(window.data(), window.data() + kSector, kKeptSectors * kSector);
      auto current = std::span(window).subspan(kKeptSectors * kSector);
      if (!volume.readSectors(sector - volume.firstSector(), 1, current)) {
        return DirectoryEnd::ReadFailed;
      }
      // Entries are parsed starting at the oldest kept sector, so index base + e falls in the
      // current sector while parseEntry can look back over `kept` earlier sectors. On the first
      // sector `kept` is 0, so stale window bytes never take part.
      const auto entries =
          std::span<const std::byte>(window).subspan((kKeptSectors - kept) * kSector);
      const std::size_t base = kept * kEntriesPerSector;
      for (unsigned e = 0; e < kEntriesPerSector; ++e) {
        if (stop.stop_requested()) return DirectoryEnd::Stopped;
        const ParsedEntry parsed = parseEntry(entries, base + e, options);
        // An end mark ends the whole directory, including any runs not yet read.
        if (parsed.endOfDirectory) return DirectoryEnd::EndMark;
        if (!parsed.ignored() && !visit(parsed, sector, e)) return DirectoryEnd::Stopped;
      }
      // `kept` grows to at most 2 and carries across runs, so the first sector of a new cluster
      // still sees the last sectors of the previous one.
      if (kept < kKeptSectors) ++kept;
    }
  }
  return DirectoryEnd::Exhausted;
}

void readRootFolders(storage::Volume& volume, const VolumeParams& params, RootDirTable& table,
                     std::stop_token stop) {
  EntryParseOptions options;
  options.fat32 = isFat32(params);
  options.mode = EntryMode::Folder;
  options.volumeBytes = params.sizeInBytes;
  readDirectory(volume, rootDirectorySectors(volume, params, stop), options, stop,
                [&](const ParsedEntry& entry, storage::SectorNumber sector, unsigned) {
                  RootDirRow row;
                  // The folder's self reference is its entry's first cluster, using the high word
                  // only on FAT32.
                  row.self = entry.entry.firstCluster(options.fat32);
                  row.name = entry.name;
                  row.date = entry.entry.writeDate;
                  row.time = entry.entry.writeTime;
                  row.sector = sector;
                  row.deleted = entry.deleted;
                  table.append(std::move(row));
                  return true;
                });
}

}  // namespace quendrix::fsrecovery
