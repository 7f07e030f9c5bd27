#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "storage/sector.hpp"

namespace quendrix::storage {

// Where every byte range read from a device must end at the latest: system file offsets are
// signed 64-bit, and the system refuses a range whose end does not fit in one.
inline constexpr std::uint64_t kMaxBytePosition =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Whether the bytes [byteOffset, byteOffset + length) lie at positions a device can name.
constexpr bool isAddressable(std::uint64_t byteOffset, std::uint64_t length) {
  return byteOffset <= kMaxBytePosition && length <= kMaxBytePosition - byteOffset;
}

// The byte position of a run of sectors, when every byte of it can be named; nullopt for a
// sector number whose position would wrap or pass the largest position.
constexpr std::optional<std::uint64_t> sectorRunPosition(SectorNumber first,
                                                         std::uint64_t byteCount) {
  if (first > byteToSector(kMaxBytePosition)) return std::nullopt;
  const std::uint64_t position = sectorToByte(first);
  if (!isAddressable(position, byteCount)) return std::nullopt;
  return position;
}

}  // namespace quendrix::storage
