/*
 * Parses raw MFT records: checks the signature, applies the update-sequence fix-up, decodes header
 * fields, walks attributes, decodes $FILE_NAME contents, picks the preferred name, finds the
 * unnamed data size and decodes data runs. The name and size lookups go through forEachAttribute,
 * which keeps every attribute span inside the record.
 */
#include "fsrecovery/ntfs_record.hpp"

#include <array>
#include <limits>

#include "storage/little_endian.hpp"
#include "storage/sector.hpp"
#include "text/utf16.hpp"

namespace quendrix::fsrecovery {

using storage::u16Or0;
using storage::u32Or0;
using storage::u64Or0;
using storage::u8Or0;

namespace {
// Fixed parts: the resident and non-resident attribute headers, and the $FILE_NAME content up to
// the name's first UTF-16 unit.
constexpr std::size_t kResidentHeader = 0x18;
constexpr std::size_t kNonResidentHeader = 0x40;
constexpr std::size_t kFileNameHeader = 0x42;
}  // namespace

bool hasFileSignature(std::span<const std::byte> record) {
  static constexpr std::array<char, 4> kFile{'F', 'I', 'L', 'E'};
  if (record.size() < kFile.size()) return false;
  for (std::size_t i = 0; i < kFile.size(); ++i) {
    if (std::to_integer<char>(record[i]) != kFile[i]) return false;
  }
  return true;
}

// The word at 4 is the array offset and the word at 6 its count, which includes the sequence
// number itself, so count - 1 sectors are patched. Example: count 3 on a 1024-byte record restores
// bytes 510-511 and 1022-1023 from offset+2..offset+5. Returns the number of sectors patched, 0
// when the header is inconsistent.
std::size_t applyFixup(std::span<std::byte> record, std::stop_token stop) {
  const std::size_t offset = u16Or0(record, 4);
  const std::size_t count = u16Or0(record, 6);
  if (record.size() < 8 || count < 2) return 0;
  // The whole array must lie inside the record.
  if (offset >= record.size() || count > (record.size() - offset) / 2) return 0;
  std::size_t patched = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (stop.stop_requested()) break;
    const std::size_t end = (i + 1) * storage::kSectorSize;
    // A count claiming more sectors than the record holds stops at the record's end.
    if (end > record.size()) break;
    record[end - 2] = record[offset + 2 * (i + 1)];
    record[end - 1] = record[offset + 2 * (i + 1) + 1];
    ++patched;
  }
  return patched;
}

NtfsRecordHeader NtfsRecordHeader::decode(std::span<const std::byte> record) {
  NtfsRecordHeader h;
  h.flags = u16Or0(record, 0x16);
  h.firstAttribute = u16Or0(record, 0x14);
  // Only the low 48 bits of the base reference are kept; the top 16 bits are the sequence number.
  h.baseRecord = u64Or0(record, 0x20) & 0x0000FFFFFFFFFFFFull;
  return h;
}

void forEachAttribute(std::span<const std::byte> record,
                      const std::function<bool(const NtfsAttribute&)>& visit) {
  // The first attribute's offset is the header word at 0x14.
  std::size_t offset = u16Or0(record, 0x14);
  while (offset < record.size() && record.size() - offset >= 16) {
    const std::uint32_t type = u32Or0(record, offset);
    // Type 0xFFFFFFFF ends the list; a type of 0 also stops the walk.
    if (type == 0 || type == 0xFFFFFFFF) return;
    const std::uint32_t length = u32Or0(record, offset + 4);
    // The length must cover the 16-byte common header and fit in the record, so a bad length ends
    // the walk instead of reading past the end.
    if (length < 16 || length > record.size() - offset) return;
    NtfsAttribute a;
    a.type = type;
    a.bytes = record.subspan(offset, length);
    a.nonResident = u8Or0(a.bytes, 8) != 0;
    a.nameLength = u8Or0(a.bytes, 9);
    if (!a.nonResident) {
      if (length >= kResidentHeader) {
        const std::uint32_t contentLength = u32Or0(a.bytes, 0x10);
        const std::uint16_t contentOffset = u16Or0(a.bytes, 0x14);
        // Content that does not fit inside the attribute leaves content empty.
        if (contentOffset <= length && contentLength <= length - contentOffset) {
          a.content = a.bytes.subspan(contentOffset, contentLength);
        }
      }
    } else if (length >= kNonResidentHeader) {
      a.startVcn = u64Or0(a.bytes, 0x10);
      a.realSize = u64Or0(a.bytes, 0x30);
      const std::uint16_t runsOffset = u16Or0(a.bytes, 0x20);
      // The run list extends to the end of the attribute.
      if (runsOffset < length) a.runs = a.bytes.subspan(runsOffset);
    }
    // A visitor returns false to end the walk early.
    if (!visit(a)) return;
    offset += length;
  }
}

std::optional<NtfsFileName> NtfsFileName::decode(std::span<const std::byte> content) {
  if (content.size() < kFileNameHeader) return std::nullopt;
  NtfsFileName f;
  f.parent = u32Or0(content, 0);
  f.created = u64Or0(content, 8);
  f.realSize = u64Or0(content, 0x30);
  const std::size_t length = u8Or0(content, 0x40);
  f.nameSpace = u8Or0(content, 0x41);
  // The length counts UTF-16 units, so it takes twice as many bytes after the fixed part.
  if (length * 2 > content.size() - kFileNameHeader) return std::nullopt;
  std::u16string units(length, u'\0');
  for (std::size_t i = 0; i < length; ++i) {
    units[i] = static_cast<char16_t>(u16Or0(content, kFileNameHeader + 2 * i));
  }
  // A NUL ends a name that carries one.
  if (const auto nul = units.find(u'\0'); nul != std::u16string::npos) units.resize(nul);
  f.name = text::utf16ToUtf8(units);
  return f;
}

std::optional<NtfsFileName> preferredFileName(std::span<const std::byte> record) {
  // NTFS namespace values ranked: Win32 (1), Win32 and DOS (3), DOS (2), POSIX (0). Only the first
  // name seen in each namespace is kept.
  static constexpr std::array<std::uint8_t, 4> kOrder{1, 3, 2, 0};
  std::array<std::optional<NtfsFileName>, 4> found;
  forEachAttribute(record, [&](const NtfsAttribute& a) {
    if (a.type != kAttrFileName || a.nonResident || !a.content) return true;
    auto name = NtfsFileName::decode(*a.content);
    if (!name) return true;
    for (std::size_t rank = 0; rank < kOrder.size(); ++rank) {
      if (name->nameSpace == kOrder[rank] && !found[rank]) found[rank] = std::move(name);
    }
    return true;
  });
  for (auto& name : found) {
    // The best-ranked name found is returned.
    if (name) return std::move(name);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> unnamedDataSize(std::span<const std::byte> record) {
  std::optional<std::uint64_t> size;
  forEachAttribute(record, [&](const NtfsAttribute& a) {
    // Only the unnamed data attribute counts; the first one that gives a size ends the walk.
    if (a.type != kAttrData || a.nameLength != 0) return true;
    if (a.nonResident) {
      // Only the first extent carries the sizes.
      if (a.startVcn != 0 || a.bytes.size() < kNonResidentHeader) return true;
      size = a.realSize;
    } else if (a.content) {
      // A resident attribute's size is its content length.
      size = a.content->size();
    } else {
      return true;
    }
    return false;
  });
  return size;
}

// Each run starts with a header byte whose low nibble is the length field's size and high nibble
// the offset field's size. Offsets are signed deltas from the previous LCN. Example: 0x21 0x18
// 0x34 0x56 is 24 clusters at LCN 0x5634 = 22068. Runs decoded before an invalid one are kept.
std::vector<DataRun> decodeDataRuns(std::span<const std::byte> runs) {
  std::vector<DataRun> out;
  std::size_t pos = 0;
  std::int64_t lcn = 0;
  while (pos < runs.size()) {
    const std::uint8_t header = u8Or0(runs, pos);
    if (header == 0) break;
    const std::size_t lengthSize = header & 0x0F;
    const std::size_t offsetSize = header >> 4;
    if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8) break;
    // Both fields must fit in the bytes after the header.
    if (runs.size() - pos - 1 < lengthSize + offsetSize) break;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < lengthSize; ++i) {
      length |= std::uint64_t{u8Or0(runs, pos + 1 + i)} << (8 * i);
    }
    if (length == 0 ||
        length > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      break;
    }
    DataRun run;
    run.clusters = length;
    if (offsetSize == 0) {
      // A sparse run has no offset field and leaves the running LCN unchanged.
      run.sparse = true;
    } else {
      std::uint64_t raw = 0;
      for (std::size_t i = 0; i < offsetSize; ++i) {
        raw |= std::uint64_t{u8Or0(runs, pos + 1 + lengthSize + i)} << (8 * i);
      }
      // Sign-extend from the field's width.
      if (offsetSize < 8 && (raw >> (8 * offsetSize - 1)) & 1)
        raw |= ~std::uint64_t{0} << (8 * offsetSize);
      const auto delta = static_cast<std::int64_t>(raw);
      std::int64_t next = 0;
      // A delta that overflows or makes the LCN negative ends decoding.
      if (__builtin_add_overflow(lcn, delta, &next) || next < 0) break;
      lcn = next;
      run.lcn = static_cast<std::uint64_t>(lcn);
    }
    out.push_back(run);
    pos += 1 + lengthSize + offsetSize;
  }
  return out;
}

}  // namespace quendrix::fsrecovery
