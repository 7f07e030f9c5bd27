#pragma once

#include <optional>

#include "deepsearch/found_file_system_table.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

// A file system found by Deep Search as a row of the log's found-volume table, and back.
// Whether its FAT copies were located is not kept: a row with a first FAT is taken as located.
DeepLogFields::FoundVolumeRow foundVolumeRow(const deepsearch::FoundFileSystem& fs);
// nullopt when a number column is not a decimal number.
std::optional<deepsearch::FoundFileSystem> foundFileSystemOf(
    const DeepLogFields::FoundVolumeRow& row);

}  // namespace quendrix::recoverylog
