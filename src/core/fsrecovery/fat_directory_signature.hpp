#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quendrix::fsrecovery {

// Whether a sector begins like a FAT directory cluster: a "." entry (".", blank) followed by
// a ".." entry (".", ".", blank).
bool startsDirectoryCluster(std::span<const std::byte> sector);

// The first cluster the "." entry names: both words on FAT32, the low word alone on FAT16.
std::uint32_t dotEntryCluster(std::span<const std::byte> sector, bool fat32);
// The first cluster the ".." entry names, the same way (0: the root directory).
std::uint32_t dotDotEntryCluster(std::span<const std::byte> sector, bool fat32);

}  // namespace quendrix::fsrecovery
