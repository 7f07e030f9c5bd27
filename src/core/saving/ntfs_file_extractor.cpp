/*
 * Copies an NTFS file's data, starting from the MFT record at the row's selfCluster sector. When
 * an INDX buffer lies there, the row was an index entry, and the file's own record is found
 * through the entry's file reference and the MFT fragment map. That map is built on first need and
 * kept. extractRecord then takes one of three ways: it writes resident data straight from the
 * record, copies non-resident runs through a BlockCopier that goes past unreadable blocks, or
 * creates an empty file when there is no unnamed data. The read buffer and the MFT map stay in the
 * extractor across files.
 */
#include "saving/ntfs_file_extractor.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fsrecovery/ntfs_record.hpp"
#include "saving/block_copier.hpp"
#include "saving/extraction_flags.hpp"
#include "saving/ntfs_data_attribute.hpp"
#include "saving/run_list.hpp"
#include "storage/little_endian.hpp"
#include "storage/sector.hpp"

namespace quendrix::saving {

namespace {

// Index buffers are not read beyond this.
constexpr std::size_t kMaxIndexBufferBytes = 65536;

// Where the extents of runs that no sector number can hold are put: past any volume, so
// their blocks are skipped.
constexpr std::uint64_t kPastAnyVolume = std::uint64_t{1} << 62;

// Only the first four bytes are compared; the magic's fifth char is its terminator.
bool beginsWith(std::span<const std::byte> bytes, const char (&magic)[5]) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0;
}

// On overflow it gives the maximum, which the callers then clamp to kPastAnyVolume.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

std::vector<FileExtent> runExtents(const RunList& list, const fsrecovery::VolumeParams& params) {
  std::vector<FileExtent> extents;
  extents.reserve(list.size());
  for (const auto& run : list.runs) {
    // No extent is longer than kPastAnyVolume sectors, however many clusters the run claims.
    const std::uint64_t sectors =
        std::min(saturatingProduct(run.clusters, params.spc), kPastAnyVolume);
    if (run.sparse) {
      extents.push_back({0, sectors, true});
      continue;
    }
    std::uint64_t first = saturatingProduct(run.lcn, params.spc);
    // The check is written as a subtraction so that it cannot overflow itself. Example: lcn 100,
    // spc 8 and cluster0Start 2048 give 800 + 2048 = 2848.
    if (first > kPastAnyVolume - params.cluster0Start) {
      first = kPastAnyVolume;
    } else {
      first += params.cluster0Start;
    }
    extents.push_back({first, sectors, false});
  }
  return extents;
}

// Whether one of the record's $FILE_NAME attributes carries the name.
bool recordHasName(std::span<const std::byte> record, const std::string& name) {
  bool found = false;
  fsrecovery::forEachAttribute(record, [&](const fsrecovery::NtfsAttribute& a) {
    if (a.type == fsrecovery::kAttrFileName && a.content) {
      const auto fileName = fsrecovery::NtfsFileName::decode(*a.content);
      if (fileName && fileName->name == name) found = true;
    }
    return !found;
  });
  return found;
}

}  // namespace

NtfsFileExtractor::NtfsFileExtractor(storage::Volume& volume,
                                     const fsrecovery::VolumeParams& params)
    : volume_(volume), params_(params) {}

std::uint32_t NtfsFileExtractor::recordSectors() const {
  // The boot sector gives the record size; 1024 bytes when it is not one a record can have.
  return params_.mftRecordSize >= 1 && params_.mftRecordSize <= 8 ? params_.mftRecordSize : 2;
}

std::optional<std::vector<std::byte>> NtfsFileExtractor::readBlock(std::uint64_t absoluteSector,
                                                                   std::uint32_t sectors) {
  // The sector is absolute, and the volume reads from its own first sector; a sector before that
  // cannot be read.
  if (absoluteSector < volume_.firstSector()) return std::nullopt;
  std::vector<std::byte> bytes(std::size_t{sectors} * storage::kSectorSize);
  if (!volume_.readSectors(absoluteSector - volume_.firstSector(), sectors, bytes)) {
    return std::nullopt;
  }
  return bytes;
}

ExtractResult NtfsFileExtractor::extract(const fsrecovery::FileListRow& file, FileTarget& target,
                                         const ExtractionControl& control) {
  // On NTFS, selfCluster holds the record's absolute sector.
  auto record = readBlock(file.selfCluster, recordSectors());
  if (!record) return ExtractResult::NotWritten;
  if (beginsWith(*record, "INDX")) {
    // An index entry: its own record, when it can still be found, holds the data.
    const std::uint32_t declared = storage::u32Or0(*record, 0x20);
    // The declared size at 0x20 plus 0x18, capped at 64 KiB. Example: declared 4072 gives 4096
    // bytes, which is 8 sectors.
    const std::size_t bytes =
        std::min<std::size_t>(std::size_t{declared} + 0x18, kMaxIndexBufferBytes);
    auto buffer = readBlock(
        file.selfCluster,
        static_cast<std::uint32_t>((bytes + storage::kSectorSize - 1) / storage::kSectorSize));
    if (!buffer) return ExtractResult::NotWritten;
    fsrecovery::applyFixup(*buffer);
    // The entry's own record replaces the index buffer for the rest of the extraction.
    record = recordOfIndexEntry(*buffer, file.name);
    if (!record) return ExtractResult::NotWritten;
  } else if (beginsWith(*record, "FILE")) {
    fsrecovery::applyFixup(*record);
  } else {
    // Not a record (any more): whatever lies there is not this file's.
    return ExtractResult::NotWritten;
  }
  // The row's size, not the record's, bounds what is written.
  return extractRecord(*record, file.size, target, control);
}

ExtractResult NtfsFileExtractor::extractRecord(std::span<const std::byte> record,
                                               std::uint64_t size, FileTarget& target,
                                               const ExtractionControl& control) {
  using Kind = NtfsDataAttribute::Kind;
  const NtfsDataAttribute data = findDataAttribute(record);
  if (data.kind == Kind::Resident) {
    const std::size_t from = data.offset + 24;
    // The data must end before the record's last byte.
    if (from >= record.size() || size > record.size() - 1 - from) return ExtractResult::NotWritten;
    // The flags are checked only once the data is known to fit, so a record that does not fit
    // gives NotWritten even while skipping.
    if (const auto flagged = flaggedResult(control)) return *flagged;
    const auto opened = target.open();
    if (opened != FileTarget::OpenResult::Opened) return notOpened(opened);
    ExtractResult result = ExtractResult::Complete;
    if (size != 0) {
      if (target.write(record.subspan(from, static_cast<std::size_t>(size)))) {
        if (control.onBytes) control.onBytes(size);
      } else {
        const bool stop = control.stopSaving != nullptr && control.stopSaving->load();
        // The target may set the stop flag on a full destination, so a failed write with the flag
        // set counts as Stopped, otherwise as WriteFailed.
        result = stop ? ExtractResult::Stopped : ExtractResult::WriteFailed;
      }
    }
    // The file is closed whether or not the write succeeded, keeping what it holds.
    target.close();
    return result;
  }
  if (data.kind == Kind::NonResident) return copyRuns(record, data.offset, size, target, control);
  // With no unnamed data, or a damaged attribute walk, the empty file is created without name
  // resolution.
  target.createEmpty();
  return ExtractResult::Empty;
}

ExtractResult NtfsFileExtractor::copyRuns(std::span<const std::byte> record, std::size_t attribute,
                                          std::uint64_t size, FileTarget& target,
                                          const ExtractionControl& control) {
  const RunList runs = decodeRunList(record, attribute);
  // A run list that decodes to nothing is treated as an empty file, and the target is never
  // opened.
  if (runs.empty()) {
    target.createEmpty();
    return ExtractResult::Empty;
  }
  if (const auto flagged = flaggedResult(control)) return *flagged;
  const auto opened = target.open();
  if (opened != FileTarget::OpenResult::Opened) return notOpened(opened);
  if (buffer_.empty())
    buffer_.resize(std::size_t{BlockCopier::kReadSectors} * storage::kSectorSize);

  // max(spc, 1) keeps the grid nonzero; with spc 0 the loop below is skipped, and finish reports
  // on a file with nothing written.
  const BlockGrid grid{params_.spc < 8 ? 1u : 8u, std::max<std::uint32_t>(params_.spc, 1)};
  // Unlike the FAT extractor, an unreadable block does not end the file here.
  BlockCopier copier(volume_, target, control, grid, UnreadableBlock::IsSkipped, size, buffer_);
  if (params_.spc != 0) {
    for (const auto& extent : runExtents(runs, params_)) {
      if (!copier.copy(extent)) break;
    }
  }
  return copier.finish();
}

std::optional<std::vector<std::byte>> NtfsFileExtractor::recordOfIndexEntry(
    std::span<std::byte> buffer, const std::string& name) {
  // The entries, from the first to the end of the buffer (stale ones past the last included).
  const std::size_t first = std::size_t{storage::u32Or0(buffer, 0x18)} + 0x18;
  std::optional<std::uint64_t> reference;
  // Each entry needs its 16-byte header. Because every step adds a length of at least 0x10, the
  // loop ends.
  for (std::size_t at = first; at < buffer.size() && buffer.size() - at >= 0x10;) {
    const std::size_t length = storage::u16Or0(buffer, at + 8);
    const std::size_t keyLength = storage::u16Or0(buffer, at + 0x0A);
    if (length < 0x10 || length > buffer.size() - at) break;
    // The key must fit after the 16-byte entry header.
    if (keyLength != 0 && keyLength <= length - 0x10) {
      const auto key = fsrecovery::NtfsFileName::decode(buffer.subspan(at + 0x10, keyLength));
      if (key && key->name == name) {
        // The low 48 bits of the file reference are the MFT record number; the high 16 bits are
        // its sequence number.
        reference = storage::u64Or0(buffer, at) & 0x0000FFFFFFFFFFFFull;
        break;
      }
    }
    at += length;
  }
  if (!reference) return std::nullopt;

  // Built at the first index entry that needs it, and kept for later files.
  if (!mft_) mft_ = fsrecovery::buildMftFragments(volume_, params_);
  const auto sector = mft_->sectorOfRecord(*reference, params_.mftRecordSize);
  if (!sector) return std::nullopt;
  auto record = fsrecovery::readFileRecord(volume_, params_, *sector);
  // A record given to another file since does not hold this one's data.
  if (!record || !recordHasName(*record, name)) return std::nullopt;
  return record;
}

}  // namespace quendrix::saving
