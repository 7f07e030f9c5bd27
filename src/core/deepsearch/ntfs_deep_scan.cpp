/*
 * Reads NTFS structures out of raw scanned sectors and turns them into the folders and files of
 * the recovered-item model. examine is called for each sector: a FILE record goes to record, which
 * notes $MFT and $MFTMirr, stores files and hands folders to directory, while an INDX buffer is
 * remembered in the buffer table. finish must come after the scan: it rereads those buffers for
 * further entries, sends pending folders with no known parent to the miscellaneous folder, gives
 * files with a missing folder a numbered one and arranges the tree. origin derives the volume's
 * first sector and cluster size from the two $MFT copies seen.
 */
#include "deepsearch/ntfs_deep_scan.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "deepsearch/ntfs_index_entries.hpp"
#include "fsrecovery/folder_arranging.hpp"
#include "fsrecovery/miscellaneous_folder.hpp"
#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/special_folders.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::deepsearch {

namespace {

// Only MFT records of this size are accepted.
constexpr std::size_t kRecordBytes = 1024;

// Compares raw bytes with the text's characters; a span shorter than the text never matches.
bool startsWith(std::span<const std::byte> bytes, std::string_view text) {
  if (bytes.size() < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[i] != static_cast<std::byte>(text[i])) return false;
  }
  return true;
}

// The first cluster of the record's unnamed, non-resident $DATA.
std::optional<std::uint64_t> firstDataCluster(std::span<const std::byte> record) {
  std::optional<std::uint64_t> lcn;
  fsrecovery::forEachAttribute(record, [&](const fsrecovery::NtfsAttribute& a) {
    // Named streams, resident data and extents not starting at VCN 0 are passed over; the first
    // attribute that fits ends the walk by returning false.
    if (a.type != fsrecovery::kAttrData || !a.nonResident || a.nameLength != 0 || a.startVcn != 0) {
      return true;
    }
    const auto runs = fsrecovery::decodeDataRuns(a.runs);
    // A sparse first run has no cluster, so the result stays empty.
    if (!runs.empty() && !runs.front().sparse) lcn = runs.front().lcn;
    return false;
  });
  return lcn;
}

bool isPowerOfTwoSpc(std::uint64_t v) {
  // 1 to 128 and a power of two: 8 passes, 12 and 256 do not.
  return v >= 1 && v <= 128 && (v & (v - 1)) == 0;
}

}  // namespace

NtfsDeepScan::NtfsDeepScan(storage::Volume& volume, fsrecovery::RecoveredItemModel& model,
                           IndexBufferTable& buffers, const fsrecovery::LocalDateTime& scanStart)
    : volume_(volume), model_(model), buffers_(buffers), scanStart_(scanStart) {}

bool NtfsDeepScan::fetch(std::span<const std::byte> block, storage::SectorNumber at,
                         std::size_t count, std::vector<std::byte>& out) {
  // out is resized to count even when the read then fails.
  out.resize(count);
  // When the scanned block already holds the whole structure it is copied; otherwise it is read
  // from the volume.
  if (block.size() >= count) {
    std::memcpy(out.data(), block.data(), count);
    return true;
  }
  // Callers pass whole sectors, so the division loses nothing.
  const auto sectors = static_cast<std::uint32_t>(count / storage::kSectorSize);
  // The sector is absolute and the volume reads relative to its first sector, so a sector before
  // the volume cannot be read.
  if (at < volume_.firstSector()) return false;
  return volume_.readSectors(at - volume_.firstSector(), sectors, out);
}

void NtfsDeepScan::examine(std::span<const std::byte> bytes, storage::SectorNumber at) {
  if (startsWith(bytes, "FILE")) {
    // The record's allocated size, at 0x1C, must be exactly 1024 bytes.
    if (storage::u16Or0(bytes, 0x1C) != kRecordBytes) return;
    if (!fetch(bytes, at, kRecordBytes, scratch_)) return;
    record(scratch_, at);
  } else if (startsWith(bytes, "INDX")) {
    const std::uint32_t size = indexBufferSize(bytes);
    if (size == 0 || size > kMaxIndexBufferBytes) return;
    // Whole sectors: a size that is no multiple of 512 is cut down.
    const std::size_t whole = size / storage::kSectorSize * storage::kSectorSize;
    if (whole == 0 || !fetch(bytes, at, whole, scratch_)) return;
    // The fixup is applied to the copy, never to the scanned block.
    fsrecovery::applyFixup(scratch_);
    indexBuffer(scratch_, at);
  }
}

void NtfsDeepScan::record(std::span<std::byte> bytes, storage::SectorNumber at) {
  // The fixup must be applied before any field past the first sector is read.
  fsrecovery::applyFixup(bytes);
  ++records_;
  const auto header = fsrecovery::NtfsRecordHeader::decode(bytes);
  const std::uint32_t number = storage::u32Or0(bytes, 0x2C);
  auto name = fsrecovery::preferredFileName(bytes);
  if (name && name->parent == fsrecovery::kNtfsRootRecord) {
    // Only the first two $MFT copies are kept, the pair origin compares, and the first cluster
    // comes from the first copy that gives one.
    if (number == 0 && name->name == "$MFT") {
      if (mftCopies_.size() < 2) mftCopies_.push_back(at);
      if (!mftLcn_) mftLcn_ = firstDataCluster(bytes);
    } else if (number == 1 && name->name == "$MFTMirr" && !mirrorLcn_) {
      mirrorLcn_ = firstDataCluster(bytes);
    }
  }
  // Folders become folder nodes or pending rows, never file entries.
  if (header.isDirectory()) {
    directory(bytes, at);
    return;
  }
  fsrecovery::NtfsEntryRow row;
  row.sector = at;
  // A record whose in-use flag is clear is kept as a deleted file.
  row.deleted = !header.inUse();
  if (name) {
    row.parent = name->parent;
    row.created = name->created;
    row.name = std::move(name->name);
  }
  model_.ntfsEntries().append(std::move(row));
}

void NtfsDeepScan::directory(std::span<const std::byte> bytes, storage::SectorNumber at) {
  const auto header = fsrecovery::NtfsRecordHeader::decode(bytes);
  const auto name = fsrecovery::preferredFileName(bytes);
  if (!name || name->name.empty() || name->name == ".") return;
  const std::uint32_t self = storage::u32Or0(bytes, 0x2C);
  // A record whose self equals the miscellaneous folder's number is dropped so it cannot be taken
  // for that folder.
  if (self == fsrecovery::kMiscellaneousSelf) return;
  // The first folder met creates the miscellaneous folder first.
  if (model_.nodes().empty()) model_.addFolder(fsrecovery::miscellaneousFolder(scanStart_));
  const std::uint32_t parent = name->parent;
  // A low flag byte of exactly 2 is a directory whose in-use bit is clear.
  const bool deleted = (header.flags & 0xFF) == 2;

  // Another copy of a record met before (the MFT and its mirror, say): one folder.
  if (const fsrecovery::FolderNode* seen = model_.findNode(self);
      seen != nullptr && seen->parent == parent && seen->name == name->name) {
    return;
  }
  std::optional<fsrecovery::ItemId> parentItem;
  // Root children get no parent item; the last folder added is tried before a lookup by parent.
  if (parent == fsrecovery::kNtfsRootRecord) {
    parentItem = fsrecovery::kNoItem;
  } else if (const auto last = model_.lastAdded();
             last.item != fsrecovery::kNoItem && last.self == parent) {
    parentItem = last.item;
  } else if (const fsrecovery::FolderNode* node = model_.findNode(parent); node != nullptr) {
    parentItem = node->treeItem;
  }
  if (parentItem) {
    model_.addFolder({.parentItem = *parentItem,
                      .name = name->name,
                      .self = self,
                      .date = name->created,
                      .time = 0,
                      .parent = parent,
                      .deleted = deleted});
    return;
  }
  // A folder whose parent is not yet in the tree waits as a pending row for finish.
  fsrecovery::PendingFolderRow row;
  row.name = name->name;
  row.sector = at;
  row.self = self;
  row.parent = parent;
  row.date = name->created;
  row.deleted = deleted;
  model_.pending().append(std::move(row));
}

void NtfsDeepScan::indexBuffer(std::span<const std::byte> bytes, storage::SectorNumber at) {
  const std::uint32_t directory = firstEntryParent(bytes);
  // Buffers whose first entry gives a parent below the root record, or all ones, are not kept.
  if (directory < fsrecovery::kNtfsRootRecord || directory == 0xFFFFFFFFu) return;
  buffers_.push_back({at, directory, storage::u32Or0(bytes, 0x10)});
}

void NtfsDeepScan::indexEntries(std::uint64_t rangeBytes, std::stop_token stop) {
  std::vector<std::byte> buffer;
  std::optional<std::uint32_t> lastFolder;
  for (const IndexBufferRow& row : buffers_) {
    if (stop.stop_requested()) return;
    // The buffer table holds absolute sectors, so the volume's first sector is subtracted before
    // reading.
    const auto head = volume_.sector(row.sector - volume_.firstSector());
    if (!head) continue;
    const std::uint32_t size = indexBufferSize(*head);
    if (size == 0 || size > kMaxIndexBufferBytes) continue;
    const std::size_t whole = size / storage::kSectorSize * storage::kSectorSize;
    // An empty block makes fetch read the whole buffer from the volume.
    if (whole == 0 || !fetch({}, row.sector, whole, buffer)) continue;
    fsrecovery::applyFixup(buffer);
    walkIndexEntries(buffer, [&](const IndexEntry& e) {
      if (e.folder) {
        // A folder already in the cluster index, or the same as the folder entry just before, is
        // not added again.
        if (model_.clusterIndex().find(e.own) || (lastFolder && *lastFolder == e.own)) return true;
        if (e.own == fsrecovery::kMiscellaneousSelf) return true;
        // Set before the name check, so a repeat of a skipped folder entry is skipped too.
        lastFolder = e.own;
        if (e.name == "." || !indexNameAllowed(e.name)) return true;
        fsrecovery::PendingFolderRow folder;
        // An entry with no name gets a synthetic one.
        folder.name = e.name.empty() ? synthetic() : e.name;
        folder.sector = row.sector;
        folder.self = e.own;
        folder.parent = e.parent;
        folder.date = e.created;
        model_.pending().append(std::move(folder));
        return true;
      }
      // Names not allowed, names with '~', "." and sizes not below the scanned range are skipped.
      if (!indexNameAllowed(e.name) || e.name.find('~') != std::string::npos || e.name == "." ||
          e.realSize >= rangeBytes) {
        return true;
      }
      fsrecovery::NtfsEntryRow file;
      file.parent = e.parent;
      file.sector = row.sector;
      file.name = e.name;
      file.created = e.created;
      file.indexEntry = true;
      file.size = e.realSize;
      model_.ntfsEntries().append(std::move(file));
      return true;
    });
  }
}

void NtfsDeepScan::finish(std::uint64_t rangeBytes, fsrecovery::DirNameCounter& dirNames,
                          ProgressSink& progress, std::stop_token stop) {
  // When the tree has folders but no miscellaneous folder, it is added before entries are
  // assigned.
  if (!model_.tree().empty() && model_.findNode(fsrecovery::kMiscellaneousSelf) == nullptr) {
    model_.addFolder(fsrecovery::miscellaneousFolder(scanStart_));
  }
  progress.status(kAssigningText);
  counter_ = 0;
  indexEntries(rangeBytes, stop);

  auto& pending = model_.pending();
  // Sorted on self before the searches below, which use containsSelfSorted.
  pending.sortOnSelf();
  for (auto& row : pending.rows()) {
    if (row.parent == fsrecovery::kNtfsRootRecord) continue;
    // A parent already in the tree keeps its folder.
    if (!pending.containsSelfSorted(row.parent) && model_.findNode(row.parent) == nullptr) {
      // A parent neither pending nor in the tree is replaced by the miscellaneous folder.
      row.parent = fsrecovery::kMiscellaneousSelf;
    }
  }
  // Files whose folder record was not found get a numbered folder of their own, once per
  // missing parent.
  std::vector<fsrecovery::PendingFolderRow> numbered;
  std::unordered_set<std::uint32_t> given;
  std::optional<std::uint32_t> previous;
  for (const auto& entry : model_.ntfsEntries().rows()) {
    const std::uint32_t p = entry.parent;
    // Root children, parent 0 and runs of entries sharing the parent just checked are passed over.
    if (p == fsrecovery::kNtfsRootRecord || p == 0 || (previous && *previous == p)) continue;
    previous = p;
    // given keeps a parent from getting a second numbered folder when its entries are not
    // adjacent.
    if (p == fsrecovery::kMiscellaneousSelf || given.contains(p)) continue;
    if (model_.clusterIndex().find(p) || model_.findNode(p) != nullptr ||
        pending.containsSelfSorted(p)) {
      continue;
    }
    given.insert(p);
    fsrecovery::PendingFolderRow row;
    row.name = synthetic();
    row.self = p;
    row.parent = fsrecovery::kMiscellaneousSelf;
    // The folder takes the date of the first entry that named the parent, or 0.
    row.date = entry.created.value_or(0);
    numbered.push_back(std::move(row));
  }
  // Appended only after the loop, so the sorted searches above never see unsorted rows.
  for (auto& row : numbered) pending.append(std::move(row));
  if (!pending.empty() && model_.findNode(fsrecovery::kMiscellaneousSelf) == nullptr) {
    model_.addFolder(fsrecovery::miscellaneousFolder(scanStart_));
  }
  // Runs after every pending row is in place, with the NTFS root record as the root.
  fsrecovery::arrangeFolders(model_, dirNames, progress, fsrecovery::kNtfsRootRecord);
  const fsrecovery::ItemId root = model_.root();
  if (root != fsrecovery::kNoItem) {
    model_.tree().expand(root);
    model_.tree().sortChildren(root);
  }
}

NtfsVolumeOrigin NtfsDeepScan::origin(storage::SectorNumber rangeFirst) const {
  // Without a usable pair the volume starts at the range's first sector with 8 sectors per
  // cluster, marked not derived.
  NtfsVolumeOrigin fallback{rangeFirst, 8, false};
  // Needs two copies and two different first clusters; equal clusters would divide by zero below.
  if (mftCopies_.size() < 2 || !mftLcn_ || !mirrorLcn_ || *mftLcn_ == *mirrorLcn_) return fallback;
  const std::uint64_t a = mftCopies_[0];
  const std::uint64_t b = mftCopies_[1];
  const std::uint64_t low = std::min(*mftLcn_, *mirrorLcn_);
  const std::uint64_t high = std::max(*mftLcn_, *mirrorLcn_);
  // Mirror at LCN 2 seen at sector 2064 and $MFT at LCN 786432 at 6293504 give 6291440 sectors
  // over 786430 clusters.
  if (b <= a) return fallback;
  const std::uint64_t sectors = b - a;
  const std::uint64_t clusters = high - low;
  // A distance that is no whole number of clusters cannot be a cluster size.
  if (sectors % clusters != 0) return fallback;
  const std::uint64_t spc = sectors / clusters;
  // That gives 8 sectors per cluster and start 2064 minus 16, 2048; a low cluster beyond the first
  // copy would put the start below 0.
  if (!isPowerOfTwoSpc(spc) || low > a / spc) return fallback;
  return {a - low * spc, static_cast<std::uint32_t>(spc), true};
}

}  // namespace quendrix::deepsearch
