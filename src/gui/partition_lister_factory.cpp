/*
 * Creates the partition-table lister over the given opener, reporter and search mode, returned as
 * a storage::PartitionLister.
 */
#include "partition_lister_factory.hpp"

#include "storage/table_partition_lister.hpp"

namespace quendrix::gui {

std::unique_ptr<storage::PartitionLister> makeTablePartitionLister(
    storage::RawDeviceOpener& opener, diagnostics::ErrorReporter& reporter, SearchMode mode) {
  return std::make_unique<storage::TablePartitionLister>(opener, reporter, mode);
}

}  // namespace quendrix::gui
