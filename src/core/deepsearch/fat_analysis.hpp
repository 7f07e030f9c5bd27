#pragma once

#include <cstdint>
#include <string_view>

#include "deepsearch/fat_candidates.hpp"
#include "deepsearch/found_file_system_table.hpp"
#include "progress_sink.hpp"

namespace quendrix::deepsearch {

inline constexpr std::string_view kPhase1Text =
    "Analyzing The Data For File Systems Phase 1 \\ 2   ...";
inline constexpr std::string_view kPhase2Text =
    "Analyzing The Data For File Systems Phase 2 \\ 2   ...";

// Phase 1: each boot candidate in order is accepted when at least one unassigned directory
// cluster lies in its volume at the sector its cluster number gives
// (Cluster0Start <= S <= end sector and S = Cluster0Start + C x SPC); every such cluster is
// assigned to it. Directory rows are looked up by sector, so a boot candidate costs the
// clusters inside its volume, not all of them.
void confirmBootCandidates(const BootCandidateTable& boots, DirCandidateTable& dirs,
                           FoundFileSystemTable& found, ProgressSink& progress);

// Phase 2: derives file systems from pairs of unassigned directory clusters. For the first
// unassigned row A, the first later unassigned row B (in table order) with
// CA < CB < SA, (SB - SA) = SPC x (CB - CA) for an SPC of 1, 2, 4, ..., 128, and
// SA > CA x SPC gives a file system with that SPC and Cluster0Start = SA - CA x SPC, of the
// wanted type (FAT32 for a FAT16 search once a cluster above 0x10000 is assigned to it); every
// unassigned row at Cluster0Start + C x SPC is assigned to it. A row that pairs with none is
// marked DirCandidate::kNoFileSystem. The candidates are indexed on (SPC, S - C x SPC), so
// finding B does not try every later row.
void deriveFileSystems(DirCandidateTable& dirs, FatKind wanted, FoundFileSystemTable& found,
                       ProgressSink& progress);

// Phase 2 as stated above, trying every later row for every row: quadratic, kept as the
// reference the indexed form is checked against.
void deriveFileSystemsStraightforward(DirCandidateTable& dirs, FatKind wanted,
                                      FoundFileSystemTable& found);

}  // namespace quendrix::deepsearch
