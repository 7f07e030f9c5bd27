#include "storage/partition_listing.hpp"

#include <array>
#include <cstdint>
#include <set>

#include "storage/boot_record.hpp"
#include "storage/boot_sector_recognition.hpp"
#include "storage/gpt_listing.hpp"
#include "storage/volume.hpp"

namespace quendrix::storage {
namespace {

// A primary partition starting this close to the end of the disk ends the listing.
constexpr std::uint64_t kMinTailSectors = 24576;
// The type of the one entry of a protective master boot record in front of a GPT.
constexpr std::uint8_t kProtectiveType = 0xEE;
// However an extended chain is linked, no more boot records than this are followed.
constexpr std::size_t kMaxExtendedRecords = 256;

using Sector = std::array<std::byte, kSectorSize>;

// An unreadable sector reads as zeros, which no test recognises.
Sector readSector(Volume& disk, SectorNumber sector) {
  Sector buffer{};
  if (const auto got = disk.sector(sector)) std::copy(got->begin(), got->end(), buffer.begin());
  return buffer;
}

// The type a partition is listed with: its boot sector's name, else its type byte. Type 7 is
// shared with exFAT; an exFAT boot sector is not a damaged NTFS one.
std::optional<FileSystemKind> kindByTypeByte(const Sector& boot, std::uint8_t type, bool logical) {
  if (type == 0x07 && saysExfat(boot)) return std::nullopt;
  return logical ? logicalTypeFallback(type) : primaryTypeFallback(type);
}

class Lister {
 public:
  Lister(Volume& disk, const PartitionListOptions& options, PartitionListing& out)
      : disk_(disk), options_(options), out_(out) {}

  void run() {
    // Sector 0 is read even when the disk's size is not known. A source that ends before it
    // (an empty image: the device delivered less, without an error of its own) holds no
    // table; one whose read fails could give nothing, and says why.
    Sector first{};
    if (!disk_.readSectors(0, 1, first, Volume::Reach::PastVolumeEnd)) {
      const bool endedEarly =
          disk_.lastError() == std::errc::no_such_device_or_address && !disk_.device().lastError();
      if (!endedEarly) out_.readError = disk_.lastError();
      return;
    }
    const auto mbr = *BootRecord::decode(first);
    if (!mbr.signature) return;
    const std::uint64_t total = disk_.totalSectors();
    std::optional<SectorNumber> extendedBase;
    for (const BootRecordEntry& entry : mbr.entries) {
      if (entry.empty()) continue;
      if (entry.firstSector >= total || total - entry.firstSector < kMinTailSectors) return;
      const Sector boot = readSector(disk_, entry.firstSector);
      const BootSectorMatch match = recognizeBootSector(boot, true);
      // A protective entry leads to the GPT even when the primary header is damaged: its
      // backup at the disk's end may still describe the partitions.
      if (match == BootSectorMatch::GptHeader || entry.type == kProtectiveType) {
        listGptPartitions(disk_, out_.table);
        break;
      }
      auto kind = kindOf(match);
      if (!kind) {
        if (entry.isExtended()) {
          extendedBase = entry.firstSector;
          continue;
        }
        kind = kindByTypeByte(boot, entry.type, false);
      }
      if (!kind) continue;
      // Listed as the table gives it, even when its end lies past the disk's.
      const SectorNumber start = entry.firstSector;
      const SectorNumber end = start + entry.sectorCount;
      if (!list(*kind, start, end, PartitionOrigin::MasterBootRecord)) return;
      if (!options_.hasParentItem) {
        out_.selectedVolume = SelectedVolume{std::string(typeName(*kind)), start, end};
        break;
      }
    }
    if (extendedBase) listExtendedChain(*extendedBase);
  }

 private:
  // Follows the chain of extended boot records. Every record's four entries are read; a
  // record that links back into the chain, or lies past the disk, ends it.
  void listExtendedChain(SectorNumber base) {
    const std::uint64_t total = disk_.totalSectors();
    std::set<std::uint64_t> visited;
    std::optional<std::uint64_t> next = 0;
    while (next && visited.size() < kMaxExtendedRecords) {
      const std::uint64_t offset = *next;
      next.reset();
      const SectorNumber recordSector = base + offset;
      if (recordSector >= total || !visited.insert(offset).second) return;
      const auto record = *BootRecord::decode(readSector(disk_, recordSector));
      for (const BootRecordEntry& entry : record.entries) {
        if (entry.empty()) continue;
        if (entry.isExtended()) {
          next = entry.firstSector;
          continue;
        }
        const SectorNumber start = recordSector + entry.firstSector;
        if (start >= total) continue;
        const Sector boot = readSector(disk_, start);
        auto kind = kindOf(recognizeBootSector(boot, false));
        if (!kind) kind = kindByTypeByte(boot, entry.type, true);
        if (!kind) continue;
        if (!list(*kind, start, start + entry.sectorCount, PartitionOrigin::ExtendedBootRecord)) {
          return;
        }
      }
    }
  }

  bool list(FileSystemKind kind, SectorNumber start, SectorNumber end, PartitionOrigin origin) {
    return out_.table.add(typeName(kind), start, end, origin).has_value();
  }

  Volume& disk_;
  const PartitionListOptions& options_;
  PartitionListing& out_;
};

}  // namespace

PartitionListing listPartitions(RawDeviceOpener& opener, const DiskSource& disk,
                                diagnostics::ErrorReporter& reporter,
                                const PartitionListOptions& options) {
  PartitionListing listing;
  const diagnostics::ErrorIdentity id{"1H", "LD", diagnostics::recoveryModeLabel(options.mode),
                                      "Scanning for drive partition..."};
  listing.faulted = !diagnostics::guardStep(reporter, id, [&] {
    auto volume = Volume::open(opener, disk.devicePath, 0, disk.totalSectors);
    if (!volume) {
      const std::error_code why = opener.lastError();
      listing.readError = why ? why : std::make_error_code(std::errc::no_such_device);
      return;
    }
    Lister(*volume, options, listing).run();
  });
  return listing;
}

}  // namespace quendrix::storage
