#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "json_text.hpp"
#include "storage/disk_source.hpp"
#include "storage/partition_record.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::cli {

// One line per partition: number, type, start, end (one past the last sector), size, label,
// and the file-system label when volumeLabels has one for each partition.
void printPartitionTable(std::ostream& out, const std::vector<storage::PartitionRecord>& parts,
                         const std::vector<std::string>& volumeLabels = {});

// The file-system label of each partition of the disk read through diskPath ("" for none).
std::vector<std::string> readVolumeLabels(storage::RawDeviceOpener& opener,
                                          const std::string& diskPath,
                                          const std::vector<storage::PartitionRecord>& parts);

void writePartitionJson(JsonText& json, const storage::PartitionRecord& partition,
                        const std::string* volumeLabel = nullptr);
void writeDiskJson(JsonText& json, const storage::DiskSource& disk);

}  // namespace quendrix::cli
