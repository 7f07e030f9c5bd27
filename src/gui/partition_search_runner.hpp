#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "deepsearch/found_partition_row.hpp"
#include "diagnostics/error_guard.hpp"
#include "progress_sink.hpp"
#include "search_mode.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::gui {

// A partition the drive tree shows already, or one the search added.
struct FoundTreePartition {
  std::string label;
  std::string typeName;
  std::uint32_t number = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// What "Search More Partitions" searches: a whole disk (Standard or Advanced) or a logical drive.
struct PartitionSearchTarget {
  bool wholeDisk = true;
  bool advanced = false;
  std::string devicePath;
  std::uint32_t diskNumber = 0;
  std::uint64_t totalSectors = 0;
  std::uint64_t cylinders = 0;
  std::uint32_t heads = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::string driveName;                     // a logical drive's name in the messages
  std::vector<FoundTreePartition> existing;  // a disk's listed partitions
};

struct PartitionSearchResult {
  std::vector<FoundTreePartition> added;
  std::string message;  // "Found 2 more partitions in selected Disk ( Disk - 1 )", ...
};

// Runs the core's disk or logical-drive partition search on the calling (worker) thread. The
// found-partition list keeps what earlier drive searches found, so a second search adds nothing.
PartitionSearchResult runPartitionSearch(const PartitionSearchTarget& target,
                                         storage::RawDeviceOpener& opener, ProgressSink& progress,
                                         diagnostics::ErrorReporter& reporter, SearchMode mode,
                                         std::stop_token stop,
                                         deepsearch::FoundPartitionList& foundList);

}  // namespace quendrix::gui
