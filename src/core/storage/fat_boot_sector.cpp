/*
 * Decodes the fields of a FAT boot sector at fixed offsets into a FatBootSector, after a single
 * length check. Both the FAT16 and FAT32 type texts are read, whichever kind the volume is.
 */
#include "storage/fat_boot_sector.hpp"

#include "storage/little_endian.hpp"
#include "storage/on_disk_bytes.hpp"

namespace quendrix::storage {

std::optional<FatBootSector> FatBootSector::decode(std::span<const std::byte> sector) {
  // 512 bytes cover every offset read; the last one read is the signature at 0x1FE to 0x1FF.
  if (sector.size() < kSize) return std::nullopt;
  FatBootSector b;
  b.oemName = charsAt<8>(sector, 0x03);
  b.bytesPerSector = u16Or0(sector, 0x0B);
  b.sectorsPerCluster = u8Or0(sector, 0x0D);
  b.reservedSectors = u16Or0(sector, 0x0E);
  b.fatCount = u8Or0(sector, 0x10);
  b.rootEntryCount = u16Or0(sector, 0x11);
  b.totalSectors16 = u16Or0(sector, 0x13);
  b.media = u8Or0(sector, 0x15);
  b.sectorsPerFat16 = u16Or0(sector, 0x16);
  b.sectorsPerTrack = u16Or0(sector, 0x18);
  b.heads = u16Or0(sector, 0x1A);
  b.hiddenSectors = u32Or0(sector, 0x1C);
  b.totalSectors32 = u32Or0(sector, 0x20);
  b.sectorsPerFat32 = u32Or0(sector, 0x24);
  b.rootCluster = u32Or0(sector, 0x2C);
  b.fsInfoSector = u16Or0(sector, 0x30);
  b.backupBootSector = u16Or0(sector, 0x32);
  b.fat16TypeText = charsAt<8>(sector, 0x36);
  b.fat32TypeText = charsAt<8>(sector, 0x52);
  b.signature = u16Or0(sector, 0x1FE);
  return b;
}

}  // namespace quendrix::storage
