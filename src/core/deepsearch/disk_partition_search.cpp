/*
 * Searches a whole disk for partitions that its table lacks, reading either one cylinder start per
 * cylinder (Standard) or every sector (Advanced), and testing signed sectors as FAT or NTFS boot
 * sectors. DiskSearch opens a reader, puts the listed partitions into a known set, then scans. A
 * candidate that no known entry covers is added to the table, remembered, counted and reported
 * through onAdded. searchDiskPartitions runs this as a reported step and builds the result message
 * from the count.
 */
#include "deepsearch/disk_partition_search.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "deepsearch/boot_sector_candidate.hpp"
#include "deepsearch/partition_search_messages.hpp"
#include "storage/scan_block.hpp"
#include "storage/scan_reader.hpp"
#include "storage/sequential_scan.hpp"

namespace quendrix::deepsearch {
namespace {

using storage::SectorNumber;
using Sector = std::array<std::byte, storage::kSectorSize>;

// Lives for one search only and keeps references to the caller's objects, so it must not outlive
// the searchDiskPartitions call.
class DiskSearch {
 public:
  DiskSearch(const PartitionSearchContext& context, const storage::DiskSource& disk,
             storage::DiskPartitionTable& table,
             const std::function<void(const storage::PartitionRecord&)>& onAdded,
             DiskSearchOutcome& out)
      : context_(context), disk_(disk), table_(table), onAdded_(onAdded), out_(out) {}

  void run(PartitionSearchMode mode) {
    reader_ = storage::ScanReader::open(context_.opener, disk_.devicePath);
    // When the disk can't be opened, opened stays false and nothing is searched.
    if (!reader_) return;
    out_.opened = true;
    learnListedPartitions();
    if (mode == PartitionSearchMode::Advanced) {
      everySector();
    } else {
      everyCylinder();
    }
  }

 private:
  // The partitions the table lists already, with their boot sectors, so that neither they
  // nor their backup boot sectors are found again.
  void learnListedPartitions() {
    for (const auto& p : table_.entries()) {
      // Entries whose type name maps to no file-system kind are left out of the known set.
      auto kind = storage::kindFromTypeName(p.typeName);
      if (!kind) continue;
      Sector boot{};
      // An unreadable boot sector is stored as zeros, but the partition's range is still known.
      if (!reader_->read(p.start, boot)) boot.fill(std::byte{0});
      known_.add({*kind, p.start, p.end}, boot);
    }
  }

  // Standard: on the 255 x 63 layout, the first sector of head 1 of every cylinder, or the
  // cylinder's first sector when that one is not signed. One read per cylinder covers both.
  void everyCylinder() {
    const CylinderLayout layout = cylinderLayout(disk_.geometry, disk_.totalSectors);
    // For example, 255 x 63 gives 16065 sectors per cylinder.
    const std::uint64_t perCylinder = std::uint64_t{layout.heads} * layout.sectorsPerTrack;
    context_.progress.status(" / " + std::to_string(layout.cylinders) + " reading");
    storage::ScanPlan plan;
    plan.first = 0;
    plan.end = disk_.totalSectors;
    // Each read is 64 sectors: the 63 sectors of head 0 plus sector 63, the first sector of head
    // 1. The next read starts one cylinder later.
    plan.blockSectors = layout.sectorsPerTrack + 1;
    plan.strideSectors = perCylinder;
    plan.progressInBlocks = true;
    const std::size_t head1 = layout.sectorsPerTrack;  // within the cylinder's block
    scan(plan, [this, head1](const storage::ScannedBlock& block) {
      const std::size_t count = block.bytes.size() / storage::kSectorSize;
      std::optional<std::size_t> at;
      // Head 1 is preferred. A short block near the disk's end may not hold it, and then the
      // cylinder's first sector is tried.
      if (head1 < count && signedAt(block, head1)) {
        at = head1;
      } else if (signedAt(block, 0)) {
        at = 0;
      }
      if (!at) return true;
      // A full table ends the scan, since returning false stops it.
      if (table_.full()) return false;
      consider(block.bytes.subspan(*at * storage::kSectorSize, storage::kSectorSize),
               block.firstSector + *at);
      return true;
    });
  }

  // Advanced: every sector, 512 sectors a read.
  void everySector() {
    const std::uint64_t total = disk_.totalSectors;
    context_.progress.status(" / " + std::to_string(total) + " reading");
    storage::ScanPlan plan;
    plan.first = 0;
    plan.end = total;
    plan.blockSectors = storage::kDefaultBlockSectors;
    scan(plan, [this](const storage::ScannedBlock& block) {
      const std::size_t count = block.bytes.size() / storage::kSectorSize;
      for (std::size_t i = 0; i < count; ++i) {
        auto sector = block.bytes.subspan(i * storage::kSectorSize, storage::kSectorSize);
        // Only sectors that end with the boot signature are examined.
        if (!storage::hasBootSignature(sector)) continue;
        if (table_.full()) return false;
        consider(sector, block.firstSector + i);
      }
      return true;
    });
  }

  // Runs the scan loop over the plan; unreadable blocks are passed over and counted.
  void scan(const storage::ScanPlan& plan, const storage::ScanVisitor& visit) {
    storage::ScanOptions options;
    options.onFailure = storage::ReadFailurePolicy::Skip;
    options.progress = &context_.progress;
    // Progress shows the partitions added so far.
    options.foundCount = [this] { return std::uint64_t{out_.found}; };
    const auto summary = storage::SequentialScan(*reader_, options).run(plan, context_.stop, visit);
    // Each call overwrites these; run makes one scan call per search.
    out_.stopped = summary.end == storage::ScanEnd::Stopped;
    out_.unreadableSectors = summary.unreadableSectors;
    out_.firstUnreadable = summary.firstUnreadable;
  }

  // Whether sector i of the block was read whole and ends with the boot signature.
  static bool signedAt(const storage::ScannedBlock& block, std::size_t i) {
    // A partly read block may hold fewer whole sectors than its buffer: sector i counts only if (i
    // + 1) sector sizes fit within readBytes.
    if ((i + 1) * storage::kSectorSize > block.readBytes) return false;
    return storage::hasBootSignature(
        block.bytes.subspan(i * storage::kSectorSize, storage::kSectorSize));
  }

  void consider(std::span<const std::byte> sector, SectorNumber at) {
    const auto candidate = examineDiskSector(sector, at);
    // Sectors matching a known partition, including backup boot sectors of listed ones, are passed
    // over.
    if (!candidate || known_.covers(*candidate, sector)) return;
    auto added = table_.add(storage::typeName(candidate->kind), candidate->start, candidate->end,
                            storage::PartitionOrigin::Search);
    // An entry the table refuses is neither remembered nor counted.
    if (!added) return;
    // Remembering it keeps its later backup boot sector from being added as another partition.
    known_.add(*candidate, sector);
    ++out_.found;
    out_.added.push_back(*added);
    if (onAdded_) onAdded_(*added);
  }

  const PartitionSearchContext& context_;
  const storage::DiskSource& disk_;
  storage::DiskPartitionTable& table_;
  const std::function<void(const storage::PartitionRecord&)>& onAdded_;
  DiskSearchOutcome& out_;
  std::unique_ptr<storage::ScanReader> reader_;
  KnownFileSystems known_;
};

}  // namespace

CylinderLayout cylinderLayout(const storage::DiskGeometry& geometry, std::uint64_t totalSectors) {
  CylinderLayout layout{geometry.cylinders, geometry.heads, geometry.sectorsPerTrack};
  // Geometry without 63 sectors per track, or with no heads, is replaced by 255 x 63; the reported
  // cylinder count is always recomputed.
  if (layout.sectorsPerTrack != 63 || layout.heads == 0) {
    layout.heads = 255;
    layout.sectorsPerTrack = 63;
  }
  const std::uint64_t perCylinder = std::uint64_t{layout.heads} * layout.sectorsPerTrack;
  // Rounds up so that a partial last cylinder is scanned too: 16066 sectors on 255 x 63 give 2
  // cylinders.
  layout.cylinders = (totalSectors + perCylinder - 1) / perCylinder;
  return layout;
}

DiskSearchOutcome searchDiskPartitions(
    const PartitionSearchContext& context, const storage::DiskSource& disk,
    PartitionSearchMode mode, storage::DiskPartitionTable& table,
    const std::function<void(const storage::PartitionRecord&)>& onAdded) {
  DiskSearchOutcome out;
  const diagnostics::ErrorIdentity id{"1FA", "DS",
                                      diagnostics::recoveryModeLabel(context.searchMode),
                                      "Search more partition for selected drive..."};
  // The message is built from the count whether or not the step faulted, so a fault still reports
  // what was added before it.
  out.faulted = !diagnostics::guardStep(
      context.reporter, id, [&] { DiskSearch(context, disk, table, onAdded, out).run(mode); });
  out.message = diskSearchResultMessage(out.found, disk.diskNumber);
  return out;
}

}  // namespace quendrix::deepsearch
