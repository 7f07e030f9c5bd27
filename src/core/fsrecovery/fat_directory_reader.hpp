#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "fsrecovery/cluster_chain.hpp"
#include "fsrecovery/fat_entry_parser.hpp"
#include "fsrecovery/root_dir_table.hpp"
#include "fsrecovery/volume_params.hpp"
#include "storage/sector.hpp"
#include "storage/volume.hpp"

namespace quendrix::fsrecovery {

// Consecutive sectors of one directory.
struct SectorRun {
  storage::SectorNumber first = 0;  // absolute
  std::uint64_t count = 0;
};

// The sectors of a directory stored in a cluster chain, SPC per cluster.
std::vector<SectorRun> chainSectors(const VolumeParams& params, const ClusterChain& chain);

// The root directory: FAT16 the Root Sectors sectors from Root Start, FAT32 the chain of the
// root cluster.
std::vector<SectorRun> rootDirectorySectors(storage::Volume& volume, const VolumeParams& params,
                                            std::stop_token stop = {});

enum class DirectoryEnd {
  EndMark,     // an end-of-directory entry
  Exhausted,   // every sector was read
  ReadFailed,  // a sector could not be read (or lies past the volume's end)
  Stopped,     // the stop token, or the visitor asked to stop
};

// Called for every entry that is not ignored, with the sector holding it (absolute) and its
// index there; returns false to stop.
using EntryVisitor =
    std::function<bool(const ParsedEntry& entry, storage::SectorNumber sector, unsigned index)>;

// Reads the directory sector by sector, 16 entries each, parsing every entry. The sectors
// read last stay in front of the current one, so a long name that began in the previous
// sector of the directory (the previous cluster of its chain, too) is gathered whole.
DirectoryEnd readDirectory(storage::Volume& volume, const std::vector<SectorRun>& sectors,
                           const EntryParseOptions& options, std::stop_token stop,
                           const EntryVisitor& visit);

// The folders of the root directory, read in folder mode up to its end mark, appended to
// `table` in directory order.
void readRootFolders(storage::Volume& volume, const VolumeParams& params, RootDirTable& table,
                     std::stop_token stop = {});

}  // namespace quendrix::fsrecovery
