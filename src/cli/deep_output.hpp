#pragma once

#include <string>
#include <vector>

#include "basic_output.hpp"
#include "deepsearch/deep_search.hpp"

namespace quendrix::cli {

// The deep --json document: the scan (device, range, wanted type, what was met), the working
// volume, "found_file_systems" with the columns of the "Found File System" list, then the
// folders and the listed files as basic prints them. After a log load (fromLog) what the log
// does not keep (sectors scanned, unreadable sectors, what was met, candidate counts) is null.
std::string deepJson(const deepsearch::DeepSearchRequest& request,
                     const deepsearch::DeepSearchOutcome& outcome,
                     const deepsearch::DeepScanTables& tables, bool stopped, bool fromLog,
                     const std::vector<PathRow>& folders, const std::vector<PathRow>& files);

// One line per found file system: number, type, start, end, size, SPC, Cluster0Start.
std::string foundFileSystemsText(const deepsearch::FoundFileSystemTable& found);

}  // namespace quendrix::cli
