/*
 * Reads a recovery log in the order the encoder writes it, filling the outcome's header and the
 * model. loadRecoveryLog wraps load: an ArchiveError from any read becomes Corrupted, and every
 * result but Loaded leaves the model cleared. load returns early on a wrong magic, another mode,
 * missing media or a declined move, before the model is touched. Row counts are checked against
 * the bytes left before any table is sized, and folder checks are turned off only while the
 * outline is added.
 */
#include "recoverylog/log_loader.hpp"

#include <vector>

#include "recoverylog/archive_reader.hpp"
#include "recoverylog/log_messages.hpp"

namespace quendrix::recoverylog {

namespace {

using Result = LoadOutcome::Result;

// Each String takes 4 bytes at least: a row count beyond the bytes left cannot be honest.
constexpr std::size_t kMinStringBytes = 4;

void readParams(ArchiveReader& in, fsrecovery::VolumeParams& p) {
  p.spf = in.dword();
  p.spc = in.dword();
  p.rootSectors = in.dword();
  p.rootStart = in.dword();
  p.reserveSectors = in.dword();
  p.cluster0Start = in.qword();
  p.firstFat = in.dword();
  p.secondFat = in.dword();
  p.mftStart = in.qword();
  p.mftMirrorStart = in.qword();
  p.mftRecordSize = in.dword();
  p.indexRecordSize = in.dword();
}

// A row count of N-string rows, checked against the bytes left.
template <std::size_t N>
std::size_t rowCount(const ArchiveReader& in, std::uint64_t count) {
  // Dividing avoids overflowing a product: with 100 bytes left and 12-string rows of 48 bytes at
  // least, at most 2 rows pass.
  if (count > in.bytesLeft() / (N * kMinStringBytes)) {
    throw ArchiveError("more rows than the log holds");
  }
  return static_cast<std::size_t>(count);
}

template <std::size_t N>
void readCells(ArchiveReader& in, std::array<std::string, N>& row) {
  for (auto& cell : row) in.string(cell);
}

template <std::size_t N>
std::vector<std::array<std::string, N>> readRows(ArchiveReader& in, std::uint64_t count) {
  // Sized only after the count is checked, so a false count throws instead of allocating.
  std::vector<std::array<std::string, N>> rows(rowCount<N>(in, count));
  for (auto& row : rows) readCells(in, row);
  return rows;
}

MediaIdentity readMedia(ArchiveReader& in) {
  MediaIdentity media;
  const std::string tag = in.string();
  // Both media forms put the device path before their kind-specific field.
  media.devicePath = in.string();
  if (tag == MediaIdentity::kLogicalTag) {
    media.kind = MediaIdentity::Kind::Logical;
    media.volumeIdentity = in.qword();
  } else if (tag == MediaIdentity::kPhysicalTag) {
    media.kind = MediaIdentity::Kind::Physical;
    media.diskNumber = in.word();
  } else {
    // An unknown tag throws, and the caller reports Corrupted.
    throw ArchiveError("unknown media form");
  }
  return media;
}

SelectedVolumeRecord readVolume(ArchiveReader& in) {
  SelectedVolumeRecord v;
  v.diskNumber = in.word();
  v.partitionNumber = in.dword();
  v.fileSystemType = in.string();
  v.description = in.string();
  v.firstSector = in.qword();
  v.lastSector = in.qword();
  v.sectorCount = in.qword();
  v.volumeIdentity = in.qword();
  v.sizeInBytes = in.qword();
  return v;
}

// The parameters a listing reads: the numbers of the log and the volume as it is found now.
void placeVolume(LogHeader& h) {
  // Both copies get the type read after the parameters, the device path of the media as found now
  // (possibly moved), and the range and size of the volume record.
  for (auto* p : {&h.validated, &h.working}) {
    p->fileSystemType = h.working.fileSystemType;
    p->devicePath = h.media.devicePath;
    p->firstSector = h.volume.firstSector;
    p->lastSector = h.volume.lastSector;
    p->sizeInBytes = h.volume.sizeInBytes;
  }
}

struct FolderRecord {
  std::string name;
  std::uint32_t self = 0;
  std::uint32_t parent = 0;
  std::uint64_t date = 0;
  std::uint64_t time = 0;
  std::uint32_t deleted = 0;
  std::uint64_t cluster0Sector = 0;
};

FolderRecord readRecord(ArchiveReader& in, bool deep) {
  FolderRecord r;
  r.name = in.string();
  r.self = in.dword();
  r.parent = in.dword();
  r.date = in.qword();
  r.time = in.qword();
  r.deleted = in.dword();
  // The cluster 0 sector exists only in Deep logs, as the encoder writes it.
  if (deep) r.cluster0Sector = in.qword();
  return r;
}

// Reads outline lines up to the end marker. False when the stop token ended it.
bool readOutline(ArchiveReader& in, bool deep, std::uint64_t nodeCount,
                 fsrecovery::RecoveredItemModel& model, std::stop_token stop) {
  std::vector<fsrecovery::ItemId> lastAtDepth;  // the last item added at each depth
  for (;;) {
    if (stop.stop_requested()) return false;
    const std::string line = in.line();
    if (line == kOutlineEnd) break;
    // Depth is the number of leading tabs; a line of tabs only has depth equal to its length and
    // empty text.
    const std::size_t depth = line.find_first_not_of('\t') == std::string::npos
                                  ? line.size()
                                  : line.find_first_not_of('\t');
    const std::string text = line.substr(depth);
    const FolderRecord record = readRecord(in, deep);
    if (depth == 0) {
      // Exactly one depth-0 line, and it must carry the Root text.
      if (!lastAtDepth.empty() || text != kRootLineText) throw ArchiveError("not one Root");
      lastAtDepth.push_back(model.ensureRoot());
      continue;
    }
    // A line goes at most one level below the line before it.
    if (depth > lastAtDepth.size()) throw ArchiveError("outline skips a level");
    lastAtDepth.resize(depth);
    const fsrecovery::ItemId item = model.addFolder({.parentItem = lastAtDepth.back(),
                                                     .name = text,
                                                     .self = record.self,
                                                     .date = record.date,
                                                     .time = record.time,
                                                     .parent = record.parent,
                                                     .deleted = record.deleted != 0,
                                                     .cluster0Sector = record.cluster0Sector});
    // The line text names the item; the node's own name is then replaced with the record's name,
    // which may differ.
    if (fsrecovery::FolderNode* node = model.tree().node(item)) node->name = record.name;
    lastAtDepth.push_back(item);
  }
  // Checked only after the outline, against the count written before it.
  if (model.nodes().size() != nodeCount) throw ArchiveError("node count differs from outline");
  return true;
}

// What follows the last field of an NTFS log, when anything does: the deleted mark of every
// row of the entry table. False when the log ends without it.
bool readDeletedFiles(ArchiveReader& in, fsrecovery::NtfsEntryTable& entries) {
  // An NTFS log may end right after its drive extents or entry counter; that is not an error.
  if (in.atEnd()) return false;
  if (in.string() != kDeletedFilesTag) throw ArchiveError("unknown bytes after the last field");
  if (in.qword() != entries.size()) throw ArchiveError("deleted marks for other rows");
  const auto marks = in.raw((entries.size() + 7) / 8);
  auto& rows = entries.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Same bit order as the encoder: row i is bit i % 8 of byte i / 8.
    rows[i].deleted = (std::to_integer<unsigned>(marks[i / 8]) >> (i % 8) & 1) != 0;
  }
  return true;
}

// Adds folders as the log has them and puts the scan's checks back afterwards.
class LoadChecksOff {
 public:
  // Being a scoped object, it restores both checks even when reading the outline throws or stops.
  explicit LoadChecksOff(fsrecovery::RecoveredItemModel& model) : model_(model) {
    model_.setClusterIndexCheck(false);
    model_.setDuplicateNameCheck(false);
  }
  ~LoadChecksOff() {
    model_.setClusterIndexCheck(true);
    model_.setDuplicateNameCheck(true);
  }
  LoadChecksOff(const LoadChecksOff&) = delete;
  LoadChecksOff& operator=(const LoadChecksOff&) = delete;

 private:
  fsrecovery::RecoveredItemModel& model_;
};

LoadOutcome load(ArchiveReader& in, LogMode searchMode, LoadDecisions& decisions, MediaCheck& media,
                 fsrecovery::RecoveredItemModel& model, ProgressSink& progress,
                 std::stop_token stop) {
  LoadOutcome out;
  LogHeader& h = out.header;
  h.driveKind = in.string();
  // Returns with the default Corrupted result and its own text; the drive kind is already read.
  if (in.string() != kMagic) {
    out.message = std::string(kWrongMagicText);
    return out;
  }
  h.selectionText = in.string();
  const std::uint32_t mode = in.dword();
  if (mode != static_cast<std::uint32_t>(LogMode::Basic) &&
      mode != static_cast<std::uint32_t>(LogMode::Deep)) {
    throw ArchiveError("unknown mode");
  }
  h.mode = static_cast<LogMode>(mode);
  if (h.mode != searchMode) {
    // The same question is asked whichever mode the log has; nothing after the mode is read.
    out.result = decisions.switchMode(kDeepLogQuestion) ? Result::SwitchMode : Result::Declined;
    return out;
  }
  h.media = readMedia(in);
  // The disk form finds its volume by the record that follows; read it ahead.
  {
    // A copy reads the volume record without moving the main reader, since locating the media
    // needs both records.
    ArchiveReader ahead = in;
    h.volume = readVolume(ahead);
  }
  const MediaLocation where = media.locate(h.media, h.volume);
  if (where.found == MediaLocation::Found::Nowhere) {
    out.result = Result::MediaMissing;
    out.message = std::string(kMediaMovedOrRemovedText);
    return out;
  }
  if (where.found == MediaLocation::Found::Elsewhere) {
    const bool logical = h.media.kind == MediaIdentity::Kind::Logical;
    const std::string question = logical ? volumeMovedQuestion(h.media.devicePath, where.devicePath)
                                         : diskMovedQuestion(std::to_string(h.media.diskNumber),
                                                             std::to_string(where.diskNumber));
    if (!decisions.continueWithMovedMedia(question)) {
      out.result = Result::Declined;
      return out;
    }
    // Continues with the media at their new place; only physical media take the new disk number.
    h.media.devicePath = where.devicePath;
    if (!logical) h.media.diskNumber = where.diskNumber;
  }
  // Moves the main reader past the volume record that was read ahead.
  readVolume(in);
  readParams(in, h.validated);
  readParams(in, h.working);
  h.working.fileSystemType = in.string();
  placeVolume(h);
  const bool deep = h.mode == LogMode::Deep;
  // Found-volume rows come with a 64-bit count, twelve strings per row.
  if (deep && !h.ntfs()) h.deep.foundVolumes = readRows<12>(in, in.qword());
  const std::uint64_t nodeCount = in.qword();

  progress.status(kLoadingTreeText);
  // The model is emptied only here, once the header has been read.
  model.clear();
  {
    LoadChecksOff checksOff(model);
    if (!readOutline(in, deep, nodeCount, model, stop)) {
      // The checks come back when checksOff ends; loadRecoveryLog then clears the partial tree.
      out.result = Result::Stopped;
      return out;
    }
  }
  if (h.ntfs()) {
    auto& entries = model.ntfsEntries();
    const std::size_t count = rowCount<6>(in, in.qword());
    entries.reserve(count);
    std::array<std::string, 6> cells;
    for (std::size_t i = 0; i < count; ++i) {
      readCells(in, cells);
      // Cells are moved into the row; the next readCells fills the array again.
      auto row = fsrecovery::NtfsEntryRow::fromCells(std::move(cells));
      if (!row) throw ArchiveError("file entry without its numbers");
      entries.append(std::move(*row));
    }
    entries.setFileEntryCounter(in.dword());
    // Drive extents come with a 32-bit count, six strings per row.
    if (deep) h.deep.driveExtents = readRows<6>(in, in.dword());
    out.deletedFilesKept = readDeletedFiles(in, entries);
  }
  // Any byte left after the last part makes the log Corrupted.
  if (!in.atEnd()) throw ArchiveError("bytes after the last field");
  progress.status(kCompletedText);
  out.result = Result::Loaded;
  return out;
}

}  // namespace

LoadOutcome loadRecoveryLog(std::span<const std::byte> bytes, LogMode searchMode,
                            LoadDecisions& decisions, MediaCheck& media,
                            fsrecovery::RecoveredItemModel& model, ProgressSink& progress,
                            std::stop_token stop) {
  ArchiveReader in(bytes);
  LoadOutcome out;
  try {
    out = load(in, searchMode, decisions, media, model, progress, stop);
  } catch (const ArchiveError&) {
    out.result = Result::Corrupted;
    out.message = std::string(kCorruptedText);
  }
  // Covers Declined, SwitchMode, MediaMissing, Stopped and Corrupted alike.
  if (out.result != Result::Loaded) model.clear();
  return out;
}

}  // namespace quendrix::recoverylog
