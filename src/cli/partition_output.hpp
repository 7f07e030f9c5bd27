#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "json_text.hpp"
#include "storage/disk_source.hpp"
#include "storage/partition_record.hpp"

namespace quendrix::cli {

// One line per partition: number, type, start, end (one past the last sector), size, label.
void printPartitionTable(std::ostream& out, const std::vector<storage::PartitionRecord>& parts);

void writePartitionJson(JsonText& json, const storage::PartitionRecord& partition);
void writeDiskJson(JsonText& json, const storage::DiskSource& disk);

}  // namespace quendrix::cli
