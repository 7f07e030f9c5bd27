/*
 * Decodes an NTFS boot sector by reading each field at its fixed offset in one pass, after a
 * single length check. Nothing is validated here: a zeroed sector decodes to all-zero fields, and
 * callers check the signature and OEM text through the struct's own accessors.
 */
#include "storage/ntfs_boot_sector.hpp"

#include "storage/little_endian.hpp"
#include "storage/on_disk_bytes.hpp"

namespace quendrix::storage {

std::optional<NtfsBootSector> NtfsBootSector::decode(std::span<const std::byte> sector) {
  // Every field read ends by 0x1FF, so 512 bytes hold them all and the zero fallbacks of the
  // readers never apply.
  if (sector.size() < kSize) return std::nullopt;
  NtfsBootSector b;
  b.oemId = charsAt<8>(sector, 0x03);
  b.bytesPerSector = u16Or0(sector, 0x0B);
  b.sectorsPerCluster = u8Or0(sector, 0x0D);
  b.media = u8Or0(sector, 0x15);
  b.sectorsPerTrack = u16Or0(sector, 0x18);
  b.heads = u16Or0(sector, 0x1A);
  b.hiddenSectors = u32Or0(sector, 0x1C);
  b.totalSectors = u64Or0(sector, 0x28);
  b.mftCluster = u64Or0(sector, 0x30);
  b.mftMirrorCluster = u64Or0(sector, 0x38);
  // The byte is reinterpreted as signed, so 0xF6 becomes -10.
  b.clustersPerFileRecord = static_cast<std::int8_t>(u8Or0(sector, 0x40));
  b.clustersPerIndexRecordRaw = u32Or0(sector, 0x44);
  b.serialNumber = u64Or0(sector, 0x48);
  b.signature = u16Or0(sector, 0x1FE);
  return b;
}

}  // namespace quendrix::storage
