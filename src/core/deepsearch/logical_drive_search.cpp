/*
 * Searches a whole logical drive for boot sectors and adds each file system not yet known for that
 * drive to the found-partition list. searchLogicalDrive runs a DriveSearch inside a guarded
 * diagnostic step; the search opens a reader, learns the file systems already known (the drive's
 * own at sector 0 and rows earlier searches listed for it), then scans the drive sequentially.
 * Each sector with a boot signature is examined, and a candidate becomes a row only when neither
 * the list nor the known set already holds it. The outcome gathers the rows added, whether the
 * scan stopped, the unreadable sectors and a result message.
 */
#include "deepsearch/logical_drive_search.hpp"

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

// Sectors read per block of the sequential scan.
constexpr std::uint32_t kBlockSectors = 1024;

class DriveSearch {
 public:
  // Keeps references only: the context, drive, list, callback and outcome must outlive run.
  DriveSearch(const PartitionSearchContext& context, const DriveSource& drive,
              FoundPartitionList& list,
              const std::function<void(const FoundPartitionRow&)>& onAdded, DriveSearchOutcome& out)
      : context_(context),
        drive_(drive),
        list_(list),
        onAdded_(onAdded),
        out_(out),
        key_(driveKey(drive.driveName)) {}

  void run() {
    // When the drive cannot be opened, run returns with opened false and nothing found, and the
    // caller still builds a message.
    reader_ = storage::ScanReader::open(context_.opener, drive_.devicePath);
    if (!reader_) return;
    out_.opened = true;
    learnKnown();
    const std::uint64_t total = drive_.totalSectors;
    context_.progress.status(" / " + std::to_string(total) + " reading");
    storage::ScanPlan plan;
    plan.first = 0;
    plan.end = total;
    plan.blockSectors = kBlockSectors;
    storage::ScanOptions options;
    // A failing read is passed over and counted in the summary instead of ending the scan.
    options.onFailure = storage::ReadFailurePolicy::Skip;
    options.progress = &context_.progress;
    // Read through a lambda so the progress display sees the count as rows are added.
    options.foundCount = [this] { return std::uint64_t{out_.found}; };
    const auto summary =
        storage::SequentialScan(*reader_, options)
            .run(plan, context_.stop, [this](const storage::ScannedBlock& block) {
              // Integer division drops any partial sector at the end of a block.
              const std::size_t count = block.bytes.size() / storage::kSectorSize;
              for (std::size_t i = 0; i < count; ++i) {
                auto sector = block.bytes.subspan(i * storage::kSectorSize, storage::kSectorSize);
                if (storage::hasBootSignature(sector)) {
                  // The absolute sector is the block's first sector plus the sector's place in the
                  // block.
                  consider(sector, block.firstSector + i);
                }
              }
              // Returning true lets the scan go on to the next block.
              return true;
            });
    out_.stopped = summary.end == storage::ScanEnd::Stopped;
    out_.unreadableSectors = summary.unreadableSectors;
    out_.firstUnreadable = summary.firstUnreadable;
  }

 private:
  // The drive's own file system, and what earlier searches of this drive found, each with
  // its boot sector.
  void learnKnown() {
    std::array<std::byte, storage::kSectorSize> boot{};
    // The drive's own file system is made known first, so its boot sector at sector 0 is never
    // reported as a found partition.
    if (reader_->read(0, boot) && storage::hasBootSignature(boot)) {
      if (auto own = examineDriveSector(boot, 0, drive_.totalSectors)) known_.add(*own, boot);
    }
    for (const auto& row : list_.rows()) {
      // Rows of other drives, and rows whose type name maps to no kind, are not made known.
      if (row.driveKey != key_) continue;
      auto kind = storage::kindFromTypeName(row.typeName);
      if (!kind) continue;
      // Cleared before each read so bytes of the previous row's boot sector are not carried into
      // this one.
      boot.fill(std::byte{0});
      if (!reader_->read(row.start, boot)) boot.fill(std::byte{0});
      known_.add({*kind, row.start, row.end}, boot);
    }
  }

  void consider(std::span<const std::byte> sector, SectorNumber at) {
    const auto candidate = examineDriveSector(sector, at, drive_.totalSectors);
    if (!candidate) return;
    const auto type = storage::typeName(candidate->kind);
    // Skipped when the exact row is already listed for this drive, or when a known file system of
    // the same type starts here or holds this sector as a backup copy.
    if (list_.contains(key_, candidate->start, candidate->end, type) ||
        known_.covers(*candidate, sector)) {
      return;
    }
    FoundPartitionRow row =
        makeFoundPartitionRow(drive_.driveName, list_.countFor(key_) + 1, *candidate, sector);
    // Made known before the scan goes on, so later backup copies of this boot sector inside its
    // range are skipped.
    known_.add(*candidate, sector);
    list_.append(row);
    ++out_.found;
    out_.lastItemLabel = row.itemLabel;
    // The callback sees the row before it is moved into the outcome; the list keeps its own copy.
    if (onAdded_) onAdded_(row);
    out_.added.push_back(std::move(row));
  }

  const PartitionSearchContext& context_;
  const DriveSource& drive_;
  FoundPartitionList& list_;
  const std::function<void(const FoundPartitionRow&)>& onAdded_;
  DriveSearchOutcome& out_;
  std::string key_;
  std::unique_ptr<storage::ScanReader> reader_;
  KnownFileSystems known_;
};

}  // namespace

DriveSearchOutcome searchLogicalDrive(
    const PartitionSearchContext& context, const DriveSource& drive, FoundPartitionList& list,
    const std::function<void(const FoundPartitionRow&)>& onAdded) {
  DriveSearchOutcome out;
  // The identity under which a failure of this step is reported.
  const diagnostics::ErrorIdentity id{"8A", "DS",
                                      diagnostics::recoveryModeLabel(context.searchMode),
                                      "Calculate logical drive partition value..."};
  // When the guarded step reports a failure, faulted is set and whatever was found before it stays
  // in the outcome.
  out.faulted = !diagnostics::guardStep(
      context.reporter, id, [&] { DriveSearch(context, drive, list, onAdded, out).run(); });
  // The message is built from the found count whether the search ran, failed to open or faulted.
  out.message = driveSearchResultMessage(out.found, drive.driveName);
  return out;
}

}  // namespace quendrix::deepsearch
