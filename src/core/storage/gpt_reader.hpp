#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/gpt_entry.hpp"
#include "storage/gpt_header.hpp"
#include "storage/volume.hpp"

namespace quendrix::storage {

// Bounds on what a GPT header may ask to be read. Real tables hold 128 entries of 128 bytes.
inline constexpr std::uint32_t kMaxGptEntryCount = 16384;
inline constexpr std::uint32_t kMaxGptEntrySize = 4096;
inline constexpr std::uint64_t kMaxGptArrayBytes = std::uint64_t{4} << 20;

// A GUID partition table as its header describes it.
struct GptTable {
  GptHeader header;
  bool fromBackup = false;  // the primary copy was unusable; this is the one at the disk's end
  std::vector<GptEntry> entries;  // every entry the header counts, in array order
};

// Reads the GPT of a disk. The header at sector 1 is used when it carries "EFI PART", a
// header CRC that matches, an entry size of 128 bytes or more (a multiple of 8, at most
// 4096), an entry count of 1 to 16384, an entry array that lies inside the disk away from
// sector 0 and from the header, and an entry-array CRC that matches. Otherwise the backup
// header at the disk's last sector is tried under the same rules. nullopt when neither holds.
std::optional<GptTable> readGpt(Volume& disk);

}  // namespace quendrix::storage
