/*
 * Recognises the sector that opens a directory cluster by its "." and ".." entries, and reads the
 * first-cluster fields of those two entries. On FAT32 the high word at offset 20 is joined to the
 * low word at offset 26.
 */
#include "fsrecovery/fat_directory_signature.hpp"

#include "storage/little_endian.hpp"

namespace quendrix::fsrecovery {

namespace {

std::uint32_t entryCluster(std::span<const std::byte> sector, std::size_t entry, bool fat32) {
  const std::uint32_t low = storage::u16Or0(sector, entry + 26);
  // FAT16 entries have no high cluster word, so offset 20 is not read there.
  const std::uint32_t high = fat32 ? storage::u16Or0(sector, entry + 20) : 0;
  return (high << 16) | low;
}

bool byteIs(std::span<const std::byte> sector, std::size_t offset, char c) {
  return storage::u8Or0(sector, offset) == static_cast<std::uint8_t>(c);
}

}  // namespace

bool startsDirectoryCluster(std::span<const std::byte> sector) {
  return byteIs(sector, 0, '.') && byteIs(sector, 1, ' ') && byteIs(sector, 32, '.') &&
         byteIs(sector, 33, '.') && byteIs(sector, 34, ' ');
}

std::uint32_t dotEntryCluster(std::span<const std::byte> sector, bool fat32) {
  return entryCluster(sector, 0, fat32);
}

std::uint32_t dotDotEntryCluster(std::span<const std::byte> sector, bool fat32) {
  return entryCluster(sector, 32, fat32);
}

}  // namespace quendrix::fsrecovery
