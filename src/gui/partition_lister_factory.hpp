#pragma once

#include <memory>

#include "diagnostics/error_guard.hpp"
#include "search_mode.hpp"
#include "storage/partition_lister.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::gui {

// The lister that reads each disk's partition tables for the drive tree.
std::unique_ptr<storage::PartitionLister> makeTablePartitionLister(
    storage::RawDeviceOpener& opener, diagnostics::ErrorReporter& reporter, SearchMode mode);

}  // namespace quendrix::gui
