/*
 * Turns a drive-tree request into one run of the core partition search. It first probes the
 * device, then takes one of two paths. For a whole disk it builds a disk description and seeds a
 * table with the partitions already listed before calling the disk search. For a logical drive it
 * calls the drive search with the shared found list. Either way, the found partitions are copied
 * back as tree rows along with the search's message.
 */
#include "partition_search_runner.hpp"

#include "deepsearch/disk_partition_search.hpp"
#include "deepsearch/logical_drive_search.hpp"
#include "messages.hpp"
#include "storage/disk_partition_table.hpp"

namespace quendrix::gui {

PartitionSearchResult runPartitionSearch(const PartitionSearchTarget& target,
                                         storage::RawDeviceOpener& opener, ProgressSink& progress,
                                         diagnostics::ErrorReporter& reporter, SearchMode mode,
                                         std::stop_token stop,
                                         deepsearch::FoundPartitionList& foundList) {
  const deepsearch::PartitionSearchContext context{opener, progress, stop, reporter, mode};
  PartitionSearchResult result;
  // A disk the system refuses to open is said so, with the way to the rights it needs; any other
  // failure is left to the search, which reports it in its own words.
  if (!opener.open(target.devicePath) && permissionDenied(opener.lastError())) {
    result.message = kPermissionMessage;
    return result;
  }
  if (target.wholeDisk) {
    storage::DiskSource disk;
    disk.devicePath = target.devicePath;
    disk.diskNumber = target.diskNumber;
    disk.totalSectors = target.totalSectors;
    disk.geometry.cylinders = target.cylinders;
    disk.geometry.heads = target.heads;
    disk.geometry.sectorsPerTrack = target.sectorsPerTrack;
    // A zero in any geometry field makes the target's geometry unusable, so one derived from the
    // sector count replaces all three values.
    if (disk.geometry.cylinders == 0 || disk.geometry.heads == 0 ||
        disk.geometry.sectorsPerTrack == 0) {
      disk.geometry = storage::DiskGeometry::synthesized(target.totalSectors);
    }
    storage::DiskPartitionTable table;
    // Every partition the tree already lists is entered with the master-boot-record origin before
    // the search runs.
    for (const auto& known : target.existing) {
      table.add(known.typeName, known.start, known.end, storage::PartitionOrigin::MasterBootRecord);
    }
    const auto outcome = deepsearch::searchDiskPartitions(
        context, disk,
        target.advanced ? deepsearch::PartitionSearchMode::Advanced
                        : deepsearch::PartitionSearchMode::Standard,
        table);
    for (const auto& record : outcome.added) {
      result.added.push_back(
          {record.label, record.typeName, record.number, record.start, record.end});
    }
    result.message = outcome.message;
    return result;
  }
  deepsearch::DriveSource drive{target.devicePath, target.driveName, target.totalSectors};
  const auto outcome = deepsearch::searchLogicalDrive(context, drive, foundList);
  // Drive-search rows carry no number, so they are numbered in the order returned; the
  // pre-increment makes the first row 1, the second 2.
  std::uint32_t number = 0;
  for (const auto& row : outcome.added) {
    result.added.push_back({row.itemLabel, row.typeName, ++number, row.start, row.end});
  }
  result.message = outcome.message;
  return result;
}

}  // namespace quendrix::gui
