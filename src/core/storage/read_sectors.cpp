/*
 * Reads count whole sectors into the front of the caller's buffer through a device opened just for
 * this call and closed on return. Whatever the device does not deliver past its end is
 * zero-filled. False means a short buffer, a failed open, a position that cannot be represented, a
 * start past the bound, or a failed read.
 */
#include "storage/read_sectors.hpp"

#include <algorithm>

#include "storage/byte_position.hpp"

namespace quendrix::storage {

bool ReadSectors(RawDeviceOpener& opener, std::uint32_t count, std::string_view devicePath,
                 SectorNumber firstSector, std::span<std::byte> buffer, ReadBound bound) {
  // The count is 32-bit, so this product cannot overflow 64 bits.
  const std::uint64_t wanted = static_cast<std::uint64_t>(count) * kSectorSize;
  if (buffer.size() < wanted) return false;
  auto device = opener.open(devicePath);
  if (!device) return false;
  // A run that wraps or passes the largest signed file offset names no real position.
  const auto at = sectorRunPosition(firstSector, wanted);
  if (!at) return false;
  const std::uint64_t position = *at;
  // Only the start is checked against the bound: a run starting exactly at volumeEndBytes still
  // reads.
  if (bound.active && position > bound.volumeEndBytes) return false;
  auto target = buffer.first(static_cast<std::size_t>(wanted));
  auto got = device->readAt(position, target);
  if (!got) return false;
  // A 2048-byte run that gets 1024 bytes keeps them, zeroes the rest and still returns true.
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(std::min(*got, target.size())),
            target.end(), std::byte{0});
  return true;
}

}  // namespace quendrix::storage
