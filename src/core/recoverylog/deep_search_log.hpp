#pragma once

#include <optional>
#include <vector>

#include "deepsearch/deep_search.hpp"
#include "deepsearch/found_file_system_table.hpp"
#include "recoverylog/basic_search_log.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

// A file system found by Deep Search as a row of the log's found-volume table, and back.
// Whether its FAT copies were located is not kept: a row with a first FAT is taken as located.
DeepLogFields::FoundVolumeRow foundVolumeRow(const deepsearch::FoundFileSystem& fs);
// nullopt when a number column is not a decimal number.
std::optional<deepsearch::FoundFileSystem> foundFileSystemOf(
    const DeepLogFields::FoundVolumeRow& row);

// The header of the log of a finished (or stopped) Deep scan over request: the range as the
// selected volume, the first found file system as the working parameters, the found file
// systems (FAT) and the extents of the disk's partitions.
LogHeader deepSearchLogHeader(const ChosenMedia& chosen,
                              const deepsearch::DeepSearchRequest& request,
                              const deepsearch::DeepSearchOutcome& outcome,
                              const deepsearch::FoundFileSystemTable& found,
                              std::vector<DeepLogFields::DriveExtentRow> driveExtents);

// A loaded Deep log as the scan would have left it: the range and wanted type, the found
// file systems (NTFS: the one volume, from the working parameters) and the outcome with the
// working parameters. nullopt when a found-volume row does not hold numbers.
struct LoadedDeepScan {
  deepsearch::DeepSearchRequest request;
  deepsearch::DeepSearchOutcome outcome;
  deepsearch::FoundFileSystemTable found;
};
std::optional<LoadedDeepScan> deepScanOf(const LogHeader& header,
                                         const fsrecovery::RecoveredItemModel& model);

}  // namespace quendrix::recoverylog
