// Every 512-byte sector of the input (the last one padded with zeros) through the boot-sector
// decoding and the recognisers of the partition listing and the partition searches, as a
// search meets them one after the other; every 32-byte slice through the FAT directory-entry
// decoding.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "deepsearch/boot_sector_candidate.hpp"
#include "deepsearch/found_partition_row.hpp"
#include "deepsearch/known_file_systems.hpp"
#include "storage/boot_record.hpp"
#include "storage/boot_sector_recognition.hpp"
#include "storage/fat_boot_sector.hpp"
#include "storage/fat_directory_entry.hpp"
#include "storage/fat_long_name_entry.hpp"
#include "storage/gpt_entry.hpp"
#include "storage/gpt_header.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "storage/volume_serial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendrix;
  const auto input = std::as_bytes(std::span(data, size));
  deepsearch::KnownFileSystems known;
  deepsearch::FoundPartitionList list;
  // This rounds up, so a 1000-byte input makes 2 sectors, the second holding 488 bytes followed by
  // 24 zeros.
  const std::size_t sectors = (size + storage::kSectorSize - 1) / storage::kSectorSize;
  for (std::size_t s = 0; s < sectors; ++s) {
    std::array<std::byte, storage::kSectorSize> sector{};
    // The last slice may be short, but sector was zero-initialised, so copying the slice into it
    // leaves the padding as zeros.
    const auto part =
        input.subspan(s * storage::kSectorSize,
                      std::min<std::size_t>(storage::kSectorSize, size - s * storage::kSectorSize));
    std::copy(part.begin(), part.end(), sector.begin());
    // Short inputs reach the decoders as they are, too.
    storage::FatBootSector::decode(part);
    storage::NtfsBootSector::decode(part);
    storage::bootSectorSerial(part);
    storage::GptHeader::decode(part);
    storage::GptEntry::decode(part);

    const auto fat = storage::FatBootSector::decode(sector);
    const auto ntfs = storage::NtfsBootSector::decode(sector);
    // A full 512-byte sector must always decode as both FAT and NTFS, whatever its bytes are.
    if (!fat || !ntfs) __builtin_trap();
    storage::BootRecord::decode(sector);
    storage::GptHeader::decode(sector);
    // Four 128-byte slices cover the whole sector, and each is decoded as a GPT entry.
    for (std::size_t e = 0; e < 4; ++e) {
      storage::GptEntry::decode(std::span(sector).subspan(e * 128, 128));
    }
    storage::recognizeBootSector(sector, true);
    storage::looksLikeVolumeBootSector(sector);

    const storage::SectorNumber at = s;
    // The sector goes to both the disk search and the drive search, and the drive search is also
    // given the input's sector count.
    for (auto candidate : {deepsearch::examineDiskSector(sector, at),
                           deepsearch::examineDriveSector(sector, at, sectors)}) {
      if (!candidate) continue;
      // A candidate never ends before it starts, and an NTFS candidate is never empty.
      if (candidate->end < candidate->start) __builtin_trap();
      if (candidate->kind == storage::FileSystemKind::Ntfs && candidate->end == candidate->start) {
        __builtin_trap();
      }
      // These steps follow the order of a search. A candidate that a known file system already
      // covers is skipped. Otherwise it is recorded and gets a row numbered one past the rows
      // already listed for the drive. That row must be new, and afterwards the candidate must
      // count as covered.
      if (known.covers(*candidate, sector)) continue;
      known.add(*candidate, sector);
      const auto row = deepsearch::makeFoundPartitionRow(
          "F:", list.countFor(deepsearch::driveKey("F:")) + 1, *candidate, sector);
      if (list.contains(row.driveKey, row.start, row.end, row.typeName)) __builtin_trap();
      list.append(row);
      if (!known.covers(*candidate, sector)) __builtin_trap();
    }

    // Each 32-byte slice of the sector must decode both as a directory entry and as a long-name
    // entry.
    for (std::size_t e = 0; e < storage::kSectorSize / storage::FatDirectoryEntry::kSize; ++e) {
      const auto slice = std::span(sector).subspan(e * 32, 32);
      const auto entry = storage::FatDirectoryEntry::decode(slice);
      const auto longName = storage::FatLongNameEntry::decode(slice);
      if (!entry || !longName) __builtin_trap();
      const auto shortName = entry->shortName();
      storage::longNameChecksum(shortName);
      entry->firstCluster(true);
    }
  }
  return 0;
}
