#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quendrix::storage {

// A partition type or unique GUID as it is stored on disk (mixed-endian).
using DiskGuid = std::array<std::byte, 16>;

// E3C9E316-0B5C-4DB8-817D-F92DF00215AE, the Microsoft reserved partition.
extern const DiskGuid kMicrosoftReservedType;
// AF9B60A0-1431-4F62-BC68-3311714A69AD, the data partition of a dynamic disk.
extern const DiskGuid kDynamicDiskDataType;

// One entry of a GPT partition entry array (the first 128 bytes of an entry of any size).
struct GptEntry {
  static constexpr std::size_t kMinSize = 128;

  DiskGuid typeGuid{};                   // 0: all zeros in an unused entry
  DiskGuid uniqueGuid{};                 // 16
  std::uint64_t firstLba = 0;            // 32
  std::uint64_t lastLba = 0;             // 40, inclusive
  std::uint64_t attributes = 0;          // 48
  std::array<std::uint16_t, 36> name{};  // 56: UTF-16LE, NUL-padded

  // nullopt when fewer than 128 bytes are given.
  static std::optional<GptEntry> decode(std::span<const std::byte> entry);

  bool unused() const;
  // The entry describes sectors first..last: first does not lie past last, and the sector
  // after the last one is a sector number (last is not 2^64 - 1).
  bool hasSaneExtent() const { return firstLba <= lastLba && lastLba != ~std::uint64_t{0}; }
};

}  // namespace quendrix::storage
