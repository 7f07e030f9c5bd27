/*
 * Writes a log header and a recovered-item model as log bytes through an ArchiveWriter: the
 * header, the node count, the folder outline and, for NTFS, the file-entry table, its counter, the
 * drive extents (Deep only) and the deleted marks. The order and widths here must match what
 * log_loader.cpp reads, including each conditional part: the found-volume rows, the per-folder
 * cluster 0 sector and the drive extents depend on the same mode and NTFS tests on both sides.
 */
#include "recoverylog/log_encoder.hpp"

#include "recoverylog/archive_writer.hpp"

namespace quendrix::recoverylog {

namespace {

// Same fields and widths as the loader's readParams; the device path, sector range and size are
// not written, and the loader fills them from the media and volume records.
void writeParams(ArchiveWriter& out, const fsrecovery::VolumeParams& p) {
  out.dword(p.spf);
  out.dword(p.spc);
  out.dword(p.rootSectors);
  out.dword(p.rootStart);
  out.dword(p.reserveSectors);
  out.qword(p.cluster0Start);
  out.dword(p.firstFat);
  out.dword(p.secondFat);
  out.qword(p.mftStart);
  out.qword(p.mftMirrorStart);
  out.dword(p.mftRecordSize);
  out.dword(p.indexRecordSize);
}

template <typename Row>
void writeCells(ArchiveWriter& out, const Row& row) {
  for (const auto& cell : row) out.string(cell);
}

// The drive kind comes before the magic, and the loader reads it before checking the magic.
void writeHeader(ArchiveWriter& out, const LogHeader& h) {
  out.string(h.driveKind);
  out.string(kMagic);
  out.string(h.selectionText);
  out.dword(static_cast<std::uint32_t>(h.mode));
  // Logical media end with a 64-bit volume identity; every other kind is written as physical with
  // a 16-bit disk number.
  if (h.media.kind == MediaIdentity::Kind::Logical) {
    out.string(MediaIdentity::kLogicalTag);
    out.string(h.media.devicePath);
    out.qword(h.media.volumeIdentity);
  } else {
    out.string(MediaIdentity::kPhysicalTag);
    out.string(h.media.devicePath);
    out.word(h.media.diskNumber);
  }
  const auto& v = h.volume;
  out.word(v.diskNumber);
  out.dword(v.partitionNumber);
  out.string(v.fileSystemType);
  out.string(v.description);
  out.qword(v.firstSector);
  out.qword(v.lastSector);
  out.qword(v.sectorCount);
  out.qword(v.volumeIdentity);
  out.qword(v.sizeInBytes);
  writeParams(out, h.validated);
  writeParams(out, h.working);
  out.string(h.working.fileSystemType);
  // A 64-bit row count, then twelve strings per row.
  if (h.mode == LogMode::Deep && !h.ntfs()) {
    out.qword(h.deep.foundVolumes.size());
    for (const auto& row : h.deep.foundVolumes) writeCells(out, row);
  }
}

void writeOutline(ArchiveWriter& out, const LogHeader& h,
                  const fsrecovery::RecoveredItemModel& model) {
  const bool deep = h.mode == LogMode::Deep;
  const auto& tree = model.tree();
  tree.walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int depth) {
    // Root gets the fixed line and an all-zero record of the same shape as any folder's, so the
    // reader reads one record after every line.
    if (tree.kind(item) == fsrecovery::ItemKind::Root) {
      out.line(kRootLineText);
      out.string(kRootRecordName);
      out.dword(0);
      out.dword(0);
      out.qword(0);
      out.qword(0);
      out.dword(0);
      if (deep) out.qword(0);
      return fsrecovery::WalkStep::Descend;
    }
    // The depth becomes the line's indent, which the loader counts back as leading tabs.
    out.line(tree.text(item), static_cast<std::size_t>(depth));
    static const fsrecovery::FolderNode kNoNode{};
    const fsrecovery::FolderNode* node = tree.node(item);
    // An item without a folder node still gets a record, built from default values.
    if (node == nullptr) node = &kNoNode;
    out.string(node->name);
    out.dword(node->self);
    out.dword(node->parent);
    out.qword(node->date);
    out.qword(node->time);
    out.dword(node->deleted ? 1 : 0);
    if (deep) out.qword(node->cluster0Sector);
    return fsrecovery::WalkStep::Descend;
  });
  // The loader reads lines until this marker.
  out.line(kOutlineEnd);
}

// One bit per row of the entry table, in table order, set when the file's record was not in use.
void writeDeletedFiles(ArchiveWriter& out, const fsrecovery::NtfsEntryTable& entries) {
  out.string(kDeletedFilesTag);
  out.qword(entries.size());
  // One bit per row, rounded up to whole bytes: 10 rows take 2 bytes, and row 9 is bit 1 of byte
  // 1.
  std::string marks((entries.size() + 7) / 8, '\0');
  const auto& rows = entries.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].deleted) marks[i / 8] = static_cast<char>(marks[i / 8] | (1 << (i % 8)));
  }
  out.raw(marks);
}

}  // namespace

std::string encodeRecoveryLog(const LogHeader& header,
                              const fsrecovery::RecoveredItemModel& model) {
  ArchiveWriter out;
  // About what a folder's line and record, or a file's six strings, take with names of twenty
  // characters or so: one growth of a large log copies megabytes.
  out.reserve(1024 + 160 * (model.tree().size() + model.ntfsEntries().size()));
  writeHeader(out, header);
  // Written before the outline; the loader compares it with the folders it added once the outline
  // is read.
  out.qword(model.nodes().size());
  writeOutline(out, header, model);
  if (header.ntfs()) {
    const auto& entries = model.ntfsEntries();
    out.qword(entries.size());
    for (const auto& row : entries.rows()) {
      // Each row writes its six cells, which the loader reads back as six strings.
      row.visitCells([&out](std::string_view cell) { out.string(cell); });
    }
    out.dword(entries.fileEntryCounter());
    if (header.mode == LogMode::Deep) {
      // This count is 32 bits, unlike the 64-bit found-volume count, and the loader reads it the
      // same way.
      out.dword(static_cast<std::uint32_t>(header.deep.driveExtents.size()));
      for (const auto& row : header.deep.driveExtents) writeCells(out, row);
    }
    // Written last, so the loader can treat logs that end before it as having no marks.
    writeDeletedFiles(out, entries);
  }
  return out.take();
}

}  // namespace quendrix::recoverylog
