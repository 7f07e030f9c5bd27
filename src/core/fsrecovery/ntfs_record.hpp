#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace quendrix::fsrecovery {

// Attribute types the reader looks at.
inline constexpr std::uint32_t kAttrAttributeList = 0x20;
inline constexpr std::uint32_t kAttrFileName = 0x30;
inline constexpr std::uint32_t kAttrData = 0x80;

// MFT record 5 is the root directory.
inline constexpr std::uint32_t kNtfsRootRecord = 5;

// Whether the bytes begin with "FILE".
bool hasFileSignature(std::span<const std::byte> record);

// Applies the update sequence array: for i = 0 to count - 2 the last two bytes of the i-th
// 512-byte sector are replaced by the (i + 1)-th value of the array, so count - 1 sectors
// are patched. Nothing is patched when the array's offset or count reaches past the buffer;
// patching stops at the buffer's end and when the stop token is set. Returns the number of
// sectors patched.
std::size_t applyFixup(std::span<std::byte> record, std::stop_token stop = {});

// The header fields of a FILE record.
struct NtfsRecordHeader {
  std::uint16_t flags = 0;           // 0x01 in use, 0x02 directory
  std::uint16_t firstAttribute = 0;  // offset of the first attribute
  std::uint64_t baseRecord = 0;      // 0 for a base record; else the record it extends
  static NtfsRecordHeader decode(std::span<const std::byte> record);
  bool isDirectory() const { return (flags & 0xFF) == 2 || (flags & 0xFF) == 3; }
  bool inUse() const { return (flags & 0x01) != 0; }
};

// One attribute of a record, its bytes bounded by the record.
struct NtfsAttribute {
  std::uint32_t type = 0;
  bool nonResident = false;
  std::uint8_t nameLength = 0;
  std::span<const std::byte> bytes;  // the whole attribute
  // Resident: the content, when its offset and length lie within the attribute.
  std::optional<std::span<const std::byte>> content;
  // Non-resident: the starting VCN, the real size and the run list bytes.
  std::uint64_t startVcn = 0;
  std::uint64_t realSize = 0;
  std::span<const std::byte> runs;
};

// Calls visit for each attribute in record order. The walk ends at type 0 or 0xFFFFFFFF, at
// a length below the smallest header or reaching past the record, and when visit returns
// false; every attribute it hands over lies wholly within the record.
void forEachAttribute(std::span<const std::byte> record,
                      const std::function<bool(const NtfsAttribute&)>& visit);

// A $FILE_NAME attribute's content.
struct NtfsFileName {
  std::uint32_t parent = 0;    // the low 32 bits of the parent reference
  std::uint64_t created = 0;   // FILETIME
  std::uint64_t realSize = 0;  // as the directory entry recorded it
  std::uint8_t nameSpace = 0;  // 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
  std::string name;            // UTF-8
  // nullopt when the content is too short for its header or its name.
  static std::optional<NtfsFileName> decode(std::span<const std::byte> content);
};

// The record's preferred name: the first $FILE_NAME of namespace 1, else 3, else 2, else 0.
std::optional<NtfsFileName> preferredFileName(std::span<const std::byte> record);

// The size of the record's unnamed $DATA: the real size when non-resident, the content length
// when resident.
std::optional<std::uint64_t> unnamedDataSize(std::span<const std::byte> record);

// One run of a non-resident attribute: `clusters` clusters from `lcn`, or a sparse run.
struct DataRun {
  std::uint64_t lcn = 0;
  std::uint64_t clusters = 0;
  bool sparse = false;
  bool operator==(const DataRun&) const = default;
};

// Decodes a run list: each header byte gives the sizes of the length (low nibble) and of the
// signed, relative offset (high nibble); a zero header ends the list. Decoding also ends,
// keeping the runs so far, at a length or offset field wider than 8 bytes, a field reaching
// past the bytes, a zero length, and an LCN that would fall below 0 or past 2^63.
std::vector<DataRun> decodeDataRuns(std::span<const std::byte> runs);

}  // namespace quendrix::fsrecovery
