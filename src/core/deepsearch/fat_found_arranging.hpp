#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "deepsearch/fat_candidates.hpp"
#include "deepsearch/found_file_system_table.hpp"
#include "fsrecovery/dir_name_counter.hpp"
#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "fsrecovery/volume_params.hpp"
#include "progress_sink.hpp"
#include "storage/volume.hpp"

namespace quendrix::deepsearch {

inline constexpr std::string_view kArrangingText = "Arranging recoverd data";

// What the FAT steps after the scan work on. `volume` starts at sector 0 of the scanned
// device; `working` carries the device and is where a file system is made current.
struct FatDeepContext {
  storage::Volume& volume;
  fsrecovery::VolumeParams& working;
  std::uint64_t rangeLast = 0;  // the scanned range's last sector
};

// The short path when the scan met no directory cluster: the first boot candidate, made
// current (its FAT copies located when its firstFAT is 0), is accepted as the only file system
// when at least two entries of its root directory give a name.
bool acceptLoneBootSector(FatDeepContext& ctx, const BootCandidateTable& boots,
                          FoundFileSystemTable& found, std::stop_token stop = {});

// Locates the FAT copies of every found file system whose firstFAT is 0.
void locateMissingFatCopies(FatDeepContext& ctx, FoundFileSystemTable& found);

// Reads the root directory of every found file system, made current in turn, into the
// model's root-directory table.
void readFoundRootDirectories(FatDeepContext& ctx, const FoundFileSystemTable& found,
                              fsrecovery::RecoveredItemModel& model, std::stop_token stop = {});

// Arranges the directory candidates into the model's tree, one found file system after the
// other. The cluster index is kept between file systems, so a folder whose self cluster an
// earlier file system showed is merged into it, and a folder goes under the earliest folder,
// of any file system, whose self cluster is its parent. Each folder keeps its file system's
// Cluster0Start. Ends with the first file system current and the cluster index emptied.
void arrangeFoundFileSystems(FatDeepContext& ctx, DirCandidateTable& dirs,
                             FoundFileSystemTable& found, fsrecovery::RecoveredItemModel& model,
                             fsrecovery::DirNameCounter& dirNames,
                             const fsrecovery::LocalDateTime& scanStart, ProgressSink& progress);

}  // namespace quendrix::deepsearch
