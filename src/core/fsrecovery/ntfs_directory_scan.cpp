/*
 * Reads every MFT record as one stream across the fragments. Directory records become folders of
 * the model, placed at once or left pending, and other named base records become rows of the NTFS
 * entry table. Orphaned pending folders are then redirected to "QVX_Miscellaneous" and everything
 * is arranged. DirectoryScan holds the model, the start time and the stop token, and fills the
 * summary the function returns. The function owns the staging buffers: each batch of sectors is
 * appended, cut into whole records for DirectoryScan::record, and the unfinished tail is carried
 * into the next batch.
 */
#include "fsrecovery/ntfs_directory_scan.hpp"

#include <algorithm>
#include <vector>

#include "fsrecovery/folder_arranging.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

namespace {

class DirectoryScan {
 public:
  DirectoryScan(RecoveredItemModel& model, const LocalDateTime& scanStart, std::stop_token stop)
      : model_(model), scanStart_(scanStart), stop_(stop) {}

  NtfsScanSummary& summary() { return summary_; }

  // Data without the "FILE" signature is neither counted nor parsed. The fix-up puts back each
  // sector's last two bytes before any attribute is read, so names and sizes that cross a sector
  // end come out right.
  void record(std::span<std::byte> bytes, std::uint64_t number, std::uint64_t sector) {
    if (!hasFileSignature(bytes)) return;
    applyFixup(bytes, stop_);
    ++summary_.recordsRead;
    const auto header = NtfsRecordHeader::decode(bytes);
    // Extension records carry attributes of another record; they are no file of their own.
    if (header.baseRecord != 0) return;
    auto name = preferredFileName(bytes);
    if (header.isDirectory()) {
      directory(header, name, number, sector);
    } else if (name) {
      NtfsEntryRow row;
      row.parent = name->parent;
      row.record = number;
      row.sector = sector;
      // The size of the unnamed data attribute wins; the file-name attribute's realSize is used
      // only when no data attribute gives one.
      row.size = unnamedDataSize(bytes).value_or(name->realSize);
      row.created = name->created;
      row.name = std::move(name->name);
      row.deleted = !header.inUse();
      model_.ntfsEntries().append(std::move(row));
      ++summary_.filesFound;
    }
  }

  // Adds the folder only when the model has no nodes at all, so repeated calls add it once and, in
  // an empty model, it becomes the first node.
  void ensureMiscellaneous() {
    if (model_.nodes().empty()) model_.addFolder(miscellaneousFolder(scanStart_));
  }

 private:
  void directory(const NtfsRecordHeader& header, const std::optional<NtfsFileName>& name,
                 std::uint64_t number, std::uint64_t sector) {
    // A record whose preferred name is "." is not placed as a folder.
    if (name && name->name == ".") return;
    // Folder references are 32-bit, and 0x0FFFFFFF stands for "QVX_Miscellaneous".
    if (number > 0xFFFFFFFFull || number == kMiscellaneousSelf) return;
    ensureMiscellaneous();
    const auto self = static_cast<std::uint32_t>(number);
    // Only a low flag byte of exactly 2 (directory bit without the in-use bit) counts as deleted;
    // 0x0003 is a live directory.
    const bool deleted = (header.flags & 0xFF) == 2;
    const std::uint32_t parent = name ? name->parent : 0;
    const std::uint64_t created = name ? name->created : 0;
    ++summary_.directoriesFound;

    // Parent lookup order: the NTFS root maps to kNoItem (top level), then the folder added last
    // is checked before the tree search. When neither matches, the folder becomes pending.
    std::optional<ItemId> parentItem;
    if (parent == kNtfsRootRecord) {
      parentItem = kNoItem;
    } else if (const auto last = model_.lastAdded(); last.item != kNoItem && last.self == parent) {
      parentItem = last.item;
    } else if (const FolderNode* node = model_.findNode(parent); node != nullptr) {
      parentItem = node->treeItem;
    }
    if (parentItem) {
      model_.addFolder({.parentItem = *parentItem,
                        .name = name ? name->name : std::string(),
                        .self = self,
                        .date = created,
                        .time = 0,
                        .parent = parent,
                        .deleted = deleted});
      return;
    }
    // The pending row keeps the record's absolute sector as well as its self and parent numbers,
    // for arranging later.
    PendingFolderRow row;
    row.name = name ? name->name : std::string();
    row.sector = sector;
    row.self = self;
    row.parent = parent;
    // The date goes along, so that a folder placed after sorting shows it as well.
    row.date = created;
    row.time = 0;
    row.deleted = deleted;
    model_.pending().append(std::move(row));
  }

  RecoveredItemModel& model_;
  const LocalDateTime& scanStart_;
  std::stop_token stop_;
  NtfsScanSummary summary_;
};

}  // namespace

NtfsScanSummary scanNtfsDirectories(storage::Volume& volume, const VolumeParams& params,
                                    const MftFragmentList& fragments, RecoveredItemModel& model,
                                    DirNameCounter& dirNames, const LocalDateTime& scanStart,
                                    ProgressSink& progress, std::stop_token stop) {
  DirectoryScan scan(model, scanStart, stop);
  NtfsScanSummary& summary = scan.summary();
  const std::uint64_t total = fragments.totalSectors();
  const std::uint32_t rs = params.mftRecordSize;
  // rs is the record size in sectors, since it divides per-sector counts below; sectors passed to
  // the volume are made relative by subtracting first.
  const std::uint64_t first = volume.firstSector();

  // With no sectors or a zero record size nothing is read, but the miscellaneous folder is still
  // ensured and arranging still runs.
  if (total != 0 && rs != 0) {
    // Sectors read but not yet parsed, starting at a record boundary of the stream, and
    // whether each could be read.
    std::vector<std::byte> stage;
    std::vector<char> readable;
    // Room for a full batch plus the partial record carried over from the previous batch.
    stage.reserve(std::size_t{kMftBatchSectors + rs} * storage::kSectorSize);
    std::uint64_t recordNumber = 0;
    std::vector<std::uint64_t> stagedSectors;
    std::uint64_t done = 0;

    for (const auto& f : fragments.fragments()) {
      if (summary.stopped) break;
      std::uint64_t pos = 0;
      while (pos < f.length) {
        if (stop.stop_requested()) {
          summary.stopped = true;
          break;
        }
        const auto n =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kMftBatchSectors, f.length - pos));
        // old is the number of sectors carried over; the new batch lands after them.
        const std::size_t old = readable.size();
        stage.resize((old + n) * storage::kSectorSize);
        // New sectors count as readable until the per-record fallback below marks a failing range.
        readable.resize(old + n, 1);
        // Absolute sector numbers parallel to the stage, so a record's row gets the sector of its
        // first sector.
        for (std::uint32_t i = 0; i < n; ++i) stagedSectors.push_back(f.start + pos + i);
        auto target = std::span(stage).subspan(old * storage::kSectorSize);
        if (!volume.readSectors(f.start + pos - first, n, target)) {
          // Again record by record, along the stream's record boundaries.
          std::size_t i = old;
          while (i < old + n) {
            // The stage starts at a record boundary, so boundaries are multiples of rs in stage
            // indices. Example: rs 2, old 1, n 4 reads sectors 1, then 2..3, then 4, and each
            // failed read marks only its own record.
            const std::size_t boundary = (i / rs + 1) * rs;
            const std::size_t end = std::min(boundary, old + n);
            const auto count = static_cast<std::uint32_t>(end - i);
            const bool ok = volume.readSectors(f.start + pos + (i - old) - first, count,
                                               std::span(stage).subspan(i * storage::kSectorSize));
            std::fill(readable.begin() + static_cast<std::ptrdiff_t>(i),
                      readable.begin() + static_cast<std::ptrdiff_t>(end), ok ? 1 : 0);
            i = end;
          }
        }
        pos += n;
        done += n;

        // Only whole records are parsed; a remainder under rs sectors waits for the next batch.
        const std::size_t whole = readable.size() / rs;
        for (std::size_t r = 0; r < whole; ++r) {
          if (stop.stop_requested()) {
            summary.stopped = true;
            break;
          }
          const std::size_t at = r * rs;
          // A record is parsed only when every one of its sectors was read.
          const bool ok = std::all_of(readable.begin() + static_cast<std::ptrdiff_t>(at),
                                      readable.begin() + static_cast<std::ptrdiff_t>(at + rs),
                                      [](char c) { return c != 0; });
          if (ok) {
            scan.record(std::span(stage).subspan(at * storage::kSectorSize,
                                                 std::size_t{rs} * storage::kSectorSize),
                        recordNumber, stagedSectors[at]);
          } else {
            ++summary.unreadableRecords;
          }
          // The number also advances for unreadable records, so record numbers stay equal to
          // positions in the stream.
          ++recordNumber;
        }
        if (summary.stopped) break;
        // Keep the start of a record that goes on in the next fragment.
        const std::size_t used = whole * rs;
        // The three parallel buffers are trimmed together, keeping them aligned at a record
        // boundary.
        stage.erase(stage.begin(),
                    stage.begin() + static_cast<std::ptrdiff_t>(used * storage::kSectorSize));
        readable.erase(readable.begin(), readable.begin() + static_cast<std::ptrdiff_t>(used));
        stagedSectors.erase(stagedSectors.begin(),
                            stagedSectors.begin() + static_cast<std::ptrdiff_t>(used));
        // Reports sectors read so far, not records parsed.
        progress.progress(done, total, summary.directoriesFound);
      }
    }
  }

  scan.ensureMiscellaneous();
  // Pending folders whose parent is neither pending nor shown go to "QVX_Miscellaneous".
  auto& pending = model.pending();
  // Sorting on self lets containsSelfSorted binary-search the pending rows.
  pending.sortOnSelf();
  for (auto& row : pending.rows()) {
    // Folders directly under the NTFS root keep their parent.
    if (row.parent == kNtfsRootRecord) continue;
    if (!pending.containsSelfSorted(row.parent) && model.findNode(row.parent) == nullptr) {
      row.parent = kMiscellaneousSelf;
    }
  }
  progress.status(kNtfsStoringText);
  arrangeFolders(model, dirNames, progress, kNtfsRootRecord);
  // A stop that arrives while arranging also marks the summary stopped.
  if (stop.stop_requested()) summary.stopped = true;
  return summary;
}

}  // namespace quendrix::fsrecovery
