/*
 * Turns an NTFS boot sector into cluster, record-size and MFT positions, checks those positions
 * against the disk, and maps where the MFT's records lie. validateNtfsVolume reads the first and
 * last sectors as boot sectors and derives geometry from the primary, falling back to the backup.
 * It keeps an MFT or mirror start only when a FILE record is there, and writes the result into
 * VolumeParams. buildMftFragments needs those params: it reads record 0 through readFileRecord and
 * feeds the unnamed $DATA runs of it, and of the extension records its attribute list names,
 * through FragmentBuilder into an MftFragmentList, whose sectorOfRecord then locates any record.
 */
#include "fsrecovery/ntfs_volume.hpp"

#include <algorithm>
#include <set>

#include "fsrecovery/ntfs_record.hpp"
#include "storage/little_endian.hpp"

namespace quendrix::fsrecovery {

namespace {

// Converts a cluster number to an absolute sector as cluster * spc + first, for example cluster 4,
// spc 8, first 2048 gives 2080; 0 doubles as the failure value when either step overflows 64 bits,
// so callers treat a start of 0 as unusable.
std::uint64_t startOf(std::uint64_t cluster, std::uint32_t spc, storage::SectorNumber first) {
  std::uint64_t sectors = 0;
  std::uint64_t start = 0;
  if (__builtin_mul_overflow(cluster, std::uint64_t{spc}, &sectors) ||
      __builtin_add_overflow(sectors, first, &start)) {
    return 0;
  }
  return start;
}

// A positive field counts clusters and a negative one is a byte size of 2^-value: -10 (0xF6) gives
// 1024 bytes, which is 2 sectors of 512 bytes, while 1 with spc 8 gives 8; shifts below 9 or above
// 20, including -128, give nullopt.
std::optional<std::uint32_t> sectorsOfSignedSize(std::int8_t value, std::uint32_t spc) {
  if (value < 0) {
    const int shift = -value;
    if (shift < 9 || shift > 20) return std::nullopt;
    return static_cast<std::uint32_t>((std::uint64_t{1} << shift) / storage::kSectorSize);
  }
  return static_cast<std::uint32_t>(value) * spc;
}

// Sector numbers here are relative to the volume start; a sector is accepted only when it decodes
// as an NTFS boot sector that carries the boot signature.
std::optional<storage::NtfsBootSector> bootAt(storage::Volume& volume, storage::SectorNumber rel) {
  const auto sector = volume.sector(rel);
  if (!sector) return std::nullopt;
  auto boot = storage::NtfsBootSector::decode(*sector);
  if (!boot || !boot->hasBootSignature()) return std::nullopt;
  return boot;
}

// Sectors before the volume start are refused so that the relative sector number cannot wrap below
// zero.
bool beginsFile(storage::Volume& volume, std::uint64_t absolute) {
  if (absolute < volume.firstSector()) return false;
  const auto sector = volume.sector(absolute - volume.firstSector());
  return sector && hasFileSignature(*sector);
}

}  // namespace

std::optional<NtfsGeometry> ntfsGeometry(const storage::NtfsBootSector& boot,
                                         storage::SectorNumber firstSector) {
  const std::uint32_t spc = boot.sectorsPerCluster;
  // spc & (spc - 1) clears the lowest set bit, so it is 0 only for powers of two; together with
  // the other two tests this allows 1, 2, 4, ... 128.
  if (spc == 0 || spc > 128 || (spc & (spc - 1)) != 0) return std::nullopt;
  NtfsGeometry g;
  g.spc = spc;
  const auto record = sectorsOfSignedSize(boot.clustersPerFileRecord, spc);
  if (!record || (*record != 2 && *record != 4 && *record != 6 && *record != 8))
    return std::nullopt;
  g.recordSectors = *record;
  // An unusable index-record size does not reject the geometry; it is just kept as 0.
  g.indexSectors = sectorsOfSignedSize(boot.clustersPerIndexRecord(), spc).value_or(0);
  g.mftStart = startOf(boot.mftCluster, spc, firstSector);
  g.mftMirrorStart = startOf(boot.mftMirrorCluster, spc, firstSector);
  return g;
}

NtfsValidation validateNtfsVolume(storage::Volume& volume, VolumeParams& params) {
  const storage::SectorNumber first = volume.firstSector();
  const std::uint64_t count = volume.totalSectors();
  const auto primary = bootAt(volume, 0);
  // The backup boot sector sits at the volume's last sector, so a one-sector volume has no
  // separate backup to read.
  const auto backup = count > 1 ? bootAt(volume, count - 1) : std::nullopt;
  if (!primary && !backup) return NtfsValidation::NoBootSector;

  // The primary's geometry is preferred, but the backup's geometry is computed anyway because its
  // MFT starts are the retries used below.
  std::optional<NtfsGeometry> used = primary ? ntfsGeometry(*primary, first) : std::nullopt;
  const std::optional<NtfsGeometry> fromBackup =
      backup ? ntfsGeometry(*backup, first) : std::nullopt;
  if (!used) used = fromBackup;
  if (!used) return NtfsValidation::Invalid;

  NtfsGeometry g = *used;
  // Each start is checked on disk: when the chosen start holds no FILE record, the backup
  // geometry's start is tried instead, and 0 marks the start as missing.
  if (!beginsFile(volume, g.mftStart)) {
    g.mftStart = fromBackup && beginsFile(volume, fromBackup->mftStart) ? fromBackup->mftStart : 0;
  }
  if (!beginsFile(volume, g.mftMirrorStart)) {
    g.mftMirrorStart = fromBackup && beginsFile(volume, fromBackup->mftMirrorStart)
                           ? fromBackup->mftMirrorStart
                           : 0;
  }
  if (g.mftStart == 0 && g.mftMirrorStart == 0) return NtfsValidation::Invalid;

  params.spc = g.spc;
  params.cluster0Start = first;
  params.mftStart = g.mftStart;
  params.mftMirrorStart = g.mftMirrorStart;
  params.mftRecordSize = g.recordSectors;
  params.indexRecordSize = g.indexSectors;
  params.fileSystemType = "NTFS";
  return NtfsValidation::Valid;
}

// Fails without changing anything once kMaxFragments are held; total_ is the running sector count
// that FragmentBuilder uses as its cap.
bool MftFragmentList::append(MftFragment fragment) {
  if (fragments_.size() >= kMaxFragments) return false;
  fragments_.push_back(fragment);
  total_ += fragment.length;
  return true;
}

void MftFragmentList::clear() {
  fragments_.clear();
  total_ = 0;
}

// Walks the fragments in order until the record's sector offset falls inside one; before never
// exceeds wanted, so wanted - before cannot wrap. Example: fragments of 100 and 50 sectors with
// 2-sector records and n = 60 give wanted 120, which lands 20 sectors into the second fragment.
std::optional<std::uint64_t> MftFragmentList::sectorOfRecord(std::uint64_t n,
                                                             std::uint32_t recordSectors) const {
  std::uint64_t wanted = 0;
  if (recordSectors == 0 || __builtin_mul_overflow(n, std::uint64_t{recordSectors}, &wanted)) {
    return std::nullopt;
  }
  std::uint64_t before = 0;
  for (const auto& f : fragments_) {
    if (wanted - before < f.length) {
      const std::uint64_t into = wanted - before;
      if (f.length - into < recordSectors) return std::nullopt;  // cut by the fragment's end
      return f.start + into;
    }
    before += f.length;
  }
  return std::nullopt;
}

std::optional<std::vector<std::byte>> readFileRecord(storage::Volume& volume,
                                                     const VolumeParams& params,
                                                     std::uint64_t absoluteSector) {
  if (params.mftRecordSize == 0 || absoluteSector < volume.firstSector()) return std::nullopt;
  // The buffer holds exactly mftRecordSize sectors, so the signature check and the fixup see the
  // whole record.
  std::vector<std::byte> record(std::size_t{params.mftRecordSize} * storage::kSectorSize);
  if (!volume.readSectors(absoluteSector - volume.firstSector(), params.mftRecordSize, record)) {
    return std::nullopt;
  }
  if (!hasFileSignature(record)) return std::nullopt;
  applyFixup(record);
  return record;
}

namespace {

// Appends the runs of every unnamed $DATA extent of a record, cut to the volume.
class FragmentBuilder {
 public:
  // Holds references only, so a builder must not outlive the volume, params or list it was given.
  FragmentBuilder(storage::Volume& volume, const VolumeParams& params, MftFragmentList& list)
      : volume_(volume), params_(params), list_(list) {}

  bool full() const { return full_; }

  // With a vcn, only the $DATA extent starting at that VCN is taken, matching an attribute-list
  // entry; the visitor returns false to end the walk once the list is full.
  void addDataRuns(std::span<const std::byte> record, std::optional<std::uint64_t> vcn) {
    forEachAttribute(record, [&](const NtfsAttribute& a) {
      if (a.type != kAttrData || a.nameLength != 0 || !a.nonResident) return true;
      if (vcn && a.startVcn != *vcn) return true;
      addRuns(decodeDataRuns(a.runs));
      return !full_;
    });
  }

 private:
  // Sparse runs are skipped because they occupy no disk sectors, and a start of 0 means startOf
  // overflowed. Example: volume at 2048 with 10000 sectors ends at 12048, so a 100-sector run at
  // 12000 is cut to 48.
  void addRuns(const std::vector<DataRun>& runs) {
    const std::uint64_t volumeEnd = volume_.firstSector() + volume_.totalSectors();
    for (const auto& run : runs) {
      if (full_) return;
      if (run.sparse) continue;
      const std::uint64_t start = startOf(run.lcn, params_.spc, params_.cluster0Start);
      if (start == 0 || start >= volumeEnd) continue;
      std::uint64_t length = 0;
      if (__builtin_mul_overflow(run.clusters, std::uint64_t{params_.spc}, &length)) {
        length = volumeEnd - start;
      }
      length = std::min(length, volumeEnd - start);
      // No MFT is larger than its volume.
      length = std::min(length, volume_.totalSectors() - list_.totalSectors());
      if (length == 0 || !list_.append({start, length})) {
        full_ = true;
        return;
      }
      if (list_.totalSectors() >= volume_.totalSectors()) full_ = true;
    }
  }

  storage::Volume& volume_;
  const VolumeParams& params_;
  MftFragmentList& list_;
  bool full_ = false;
};

}  // namespace

// Returns an empty list when the geometry is unset; record 0 is read from the MFT start first,
// then from the mirror.
MftFragmentList buildMftFragments(storage::Volume& volume, const VolumeParams& params,
                                  std::stop_token stop) {
  MftFragmentList list;
  if (params.mftRecordSize == 0 || params.spc == 0) return list;
  std::optional<std::vector<std::byte>> record;
  for (std::uint64_t start : {params.mftStart, params.mftMirrorStart}) {
    if (start == 0) continue;
    record = readFileRecord(volume, params, start);
    if (record) break;
  }
  if (!record) return list;

  FragmentBuilder builder(volume, params, list);
  // The attribute list, when there is one, names every $DATA extent in VCN order, this
  // record's own included.
  struct Extent {
    std::uint64_t record;
    std::uint64_t vcn;
  };
  std::vector<Extent> extents;
  bool hasList = false;
  forEachAttribute(*record, [&](const NtfsAttribute& a) {
    if (a.type != kAttrAttributeList || a.nonResident || !a.content) return true;
    hasList = true;
    const auto entries = *a.content;
    std::size_t pos = 0;
    // Each entry has a 0x1A-byte header: type at 0, length at 4, name length at 6, starting VCN at
    // 8, and file reference at 0x10, of which the low 48 bits are the record number. A length
    // below the header size or past the content ends parsing, which also stops a zero length from
    // looping.
    while (pos + 0x1A <= entries.size()) {
      const std::uint32_t type = storage::u32Or0(entries, pos);
      const std::uint16_t length = storage::u16Or0(entries, pos + 4);
      if (length < 0x1A || length > entries.size() - pos) break;
      const std::uint8_t nameLength = storage::u8Or0(entries, pos + 6);
      if (type == kAttrData && nameLength == 0) {
        extents.push_back({storage::u64Or0(entries, pos + 0x10) & 0x0000FFFFFFFFFFFFull,
                           storage::u64Or0(entries, pos + 8)});
      }
      pos += length;
    }
    // Returning false means only the first resident attribute list is parsed.
    return false;
  });

  if (!hasList || extents.empty()) {
    builder.addDataRuns(*record, std::nullopt);
    return list;
  }
  // Repeated (record, vcn) pairs are skipped so no extent's runs are added twice.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  bool ownAdded = false;
  for (const auto& e : extents) {
    if (builder.full() || stop.stop_requested()) break;
    if (!seen.emplace(e.record, e.vcn).second) continue;
    if (e.record == 0) {
      // The list naming record 0 itself: its own runs, once.
      if (!ownAdded) builder.addDataRuns(*record, e.vcn);
      ownAdded = true;
      continue;
    }
    // Extension records are located through the fragments built so far, so entries in VCN order
    // let earlier extents map the records that later entries name.
    const auto sector = list.sectorOfRecord(e.record, params.mftRecordSize);
    if (!sector) continue;  // not within the fragments found so far
    const auto extension = readFileRecord(volume, params, *sector);
    if (!extension) continue;
    builder.addDataRuns(*extension, e.vcn);
  }
  // When the list produced no fragments, every run of record 0's own unnamed $DATA is used
  // instead.
  if (list.empty()) builder.addDataRuns(*record, std::nullopt);
  return list;
}

}  // namespace quendrix::fsrecovery
