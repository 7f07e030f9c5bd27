/*
 * Reads runs of sectors from a shared device, relative to the volume's first sector. Bounds and
 * overflow are checked before each device read, and the reason for a failure is kept in error_.
 * sector() sits on readSectors with a cache of up to 64 sectors, evicted by a use counter so the
 * least recently used goes first. part() makes further volumes that share the device but each
 * start with an empty cache and counters of their own.
 */
#include "storage/volume.hpp"

#include <algorithm>

#include "storage/byte_position.hpp"

namespace quendrix::storage {

Volume::Volume(std::shared_ptr<RawDevice> device, SectorNumber firstSector,
               std::uint64_t sectorCount)
    : device_(std::move(device)), first_(firstSector), count_(sectorCount) {}

std::unique_ptr<Volume> Volume::open(RawDeviceOpener& opener, std::string_view path,
                                     SectorNumber firstSector, std::uint64_t sectorCount) {
  std::shared_ptr<RawDevice> device = opener.open(path);
  if (!device) return nullptr;
  return std::make_unique<Volume>(std::move(device), firstSector, sectorCount);
}

Volume Volume::part(SectorNumber relativeFirst, std::uint64_t sectorCount) const {
  // sectorCount is taken as given; the new volume's reads are bounded by it and by the device's
  // end.
  return Volume(device_, first_ + relativeFirst, sectorCount);
}

bool Volume::fail(std::error_code why) {
  error_ = why;
  return false;
}

bool Volume::readSectors(SectorNumber relativeSector, std::uint32_t count,
                         std::span<std::byte> buffer, Reach reach) {
  const std::uint64_t bytes = std::uint64_t{count} * kSectorSize;
  // The buffer may be larger than needed; only its first count * 512 bytes are filled.
  if (buffer.size() < bytes) return fail(std::make_error_code(std::errc::invalid_argument));
  // Zero sectors succeed without touching the device.
  if (count == 0) {
    error_.clear();
    return true;
  }
  // Past the volume end, or a sector number that no position can hold.
  const std::uint64_t lastRelative = relativeSector + (count - 1);
  if (lastRelative < relativeSector || (reach == Reach::WithinVolume && lastRelative >= count_) ||
      first_ + lastRelative < first_) {
    return fail(std::make_error_code(std::errc::invalid_argument));
  }
  const auto at = sectorRunPosition(first_ + relativeSector, bytes);
  // sectorRunPosition can still refuse a run whose byte position cannot be held.
  if (!at) return fail(std::make_error_code(std::errc::invalid_argument));
  const std::uint64_t position = *at;
  auto target = buffer.first(static_cast<std::size_t>(bytes));
  // Counts every read sent to the device, including the ones that fail.
  ++deviceReads_;
  const auto got = device_->readAt(position, target);
  if (!got) {
    const std::error_code why = device_->lastError();
    // A device that fails without an error code is reported as io_error.
    return fail(why ? why : std::make_error_code(std::errc::io_error));
  }
  // The device ends before the last sector asked for.
  if (*got < target.size()) return fail(std::make_error_code(std::errc::no_such_device_or_address));
  // A successful read clears any error left by an earlier one.
  error_.clear();
  return true;
}

std::optional<std::span<const std::byte, kSectorSize>> Volume::sector(SectorNumber relativeSector,
                                                                      Reach reach) {
  // The bounds check comes before the cache lookup, so a WithinVolume call cannot get back a
  // sector that an earlier PastVolumeEnd call cached.
  if (reach == Reach::WithinVolume && relativeSector >= count_) {
    fail(std::make_error_code(std::errc::invalid_argument));
    return std::nullopt;
  }
  // uses_ rises on every lookup, hit or miss, so a slot's lastUse orders the slots by how recently
  // they were used.
  ++uses_;
  for (auto& slot : cache_) {
    if (slot.sector == relativeSector) {
      slot.lastUse = uses_;
      error_.clear();
      return std::span<const std::byte, kSectorSize>(slot.bytes);
    }
  }
  std::array<std::byte, kSectorSize> bytes{};
  // A failed read leaves the cache unchanged; readSectors has already set error_.
  if (!readSectors(relativeSector, 1, bytes, reach)) return std::nullopt;
  CachedSector* slot = nullptr;
  if (cache_.size() < kCacheSectors) {
    slot = &cache_.emplace_back();
  } else {
    // With all 64 slots filled, the slot with the smallest lastUse is overwritten, and any span
    // handed out for it then shows the new sector.
    slot = &*std::min_element(cache_.begin(), cache_.end(),
                              [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
  }
  slot->sector = relativeSector;
  slot->lastUse = uses_;
  slot->bytes = bytes;
  return std::span<const std::byte, kSectorSize>(slot->bytes);
}

}  // namespace quendrix::storage
