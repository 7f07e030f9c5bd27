#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/raw_device.hpp"
#include "storage/sector.hpp"

namespace quendrix::storage {

// A run of sectors on one opened device: a whole disk, a partition or a volume found by a
// search. The structure readers (partition tables, file systems) read through it, so the
// device is opened once and the sectors they come back to are kept in a small cache.
//
// Sector numbers are relative to the first sector. A read never reaches past the volume's
// last sector unless the caller asks for it, nor past the end of the device (a partition
// whose table gives it more sectors than the disk has is read up to the disk's end). A read
// that cannot be made as asked fails and says why; it never leaves stale or made-up bytes
// for a structure.
class Volume {
 public:
  static constexpr std::size_t kCacheSectors = 64;

  enum class Reach { WithinVolume, PastVolumeEnd };

  Volume(std::shared_ptr<RawDevice> device, SectorNumber firstSector, std::uint64_t sectorCount);

  // Opens path once; nullptr when it cannot be opened.
  static std::unique_ptr<Volume> open(RawDeviceOpener& opener, std::string_view path,
                                      SectorNumber firstSector, std::uint64_t sectorCount);

  // Another run of sectors on the same device, with a cache of its own.
  Volume part(SectorNumber relativeFirst, std::uint64_t sectorCount) const;

  SectorNumber firstSector() const { return first_; }
  std::uint64_t totalSectors() const { return count_; }

  // Reads count sectors from relativeSector into buffer (count * 512 bytes at least). False
  // when any of them lies past the volume end (unless reach allows it), past the device end,
  // or the device fails; lastError() then says why.
  bool readSectors(SectorNumber relativeSector, std::uint32_t count, std::span<std::byte> buffer,
                   Reach reach = Reach::WithinVolume);

  // One sector through the cache, or nullopt as readSectors fails. The span stays valid until
  // the next call on this volume.
  std::optional<std::span<const std::byte, kSectorSize>> sector(SectorNumber relativeSector,
                                                                Reach reach = Reach::WithinVolume);

  // Why the last read failed; empty after a read that succeeded.
  std::error_code lastError() const { return error_; }

  // How many reads reached the device (cache hits do not).
  std::uint64_t deviceReads() const { return deviceReads_; }

  RawDevice& device() { return *device_; }

 private:
  struct CachedSector {
    SectorNumber sector = 0;
    std::uint64_t lastUse = 0;
    std::array<std::byte, kSectorSize> bytes{};
  };

  bool fail(std::error_code why);

  std::shared_ptr<RawDevice> device_;
  SectorNumber first_ = 0;
  std::uint64_t count_ = 0;
  std::error_code error_;
  std::vector<CachedSector> cache_;
  std::uint64_t uses_ = 0;
  std::uint64_t deviceReads_ = 0;
};

}  // namespace quendrix::storage
