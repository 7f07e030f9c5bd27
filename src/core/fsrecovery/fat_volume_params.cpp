/*
 * Fills the FAT layout fields of VolumeParams, either from the boot sector or by measuring the
 * volume. validateFatVolume reads the boot sector (FAT32 falls back to the copy at sector 6) and
 * needs the sector after the first FAT to begin with 0xF8. calculateFatVolumeParams instead scans
 * the whole volume for directory clusters and derives SPC, SPF and cluster 0 from two of them.
 * Both end in fillFat, which checks the numbers before writing anything, so params keep their
 * earlier layout whenever it rejects them. chosenVolumeParams must run first, since both read the
 * range and type it sets.
 */
#include "fsrecovery/fat_volume_params.hpp"

#include <array>
#include <optional>

#include "fsrecovery/fat_directory_signature.hpp"
#include "fsrecovery/fat_geometry.hpp"
#include "storage/fat_boot_sector.hpp"
#include "storage/sequential_scan.hpp"

namespace quendrix::fsrecovery {

namespace {

constexpr storage::SectorNumber kBackupBootSector = 6;

bool validSectorsPerCluster(std::uint64_t spc) {
  // Only powers of two from 1 to 128 pass, because spc & (spc - 1) clears the lowest set bit: 8
  // passes, 12 gives 1100 & 1011 = 1000 and fails.
  return spc >= 1 && spc <= 128 && (spc & (spc - 1)) == 0;
}

std::optional<storage::FatBootSector> bootSectorAt(storage::Volume& volume,
                                                   storage::SectorNumber relative) {
  const auto bytes = volume.sector(relative);
  if (!bytes) return std::nullopt;
  return storage::FatBootSector::decode(*bytes);
}

bool secondFatBegins(storage::Volume& volume, std::uint64_t reserve, std::uint64_t spf) {
  // reserve + spf is relative to the volume: the sector just after the first FAT.
  const auto bytes = volume.sector(reserve + spf);
  return bytes && std::to_integer<std::uint8_t>((*bytes)[0]) == 0xF8;
}

// Fills the FAT fields from the values read; false when they give no usable layout.
bool fillFat(VolumeParams& params, std::uint32_t spc, std::uint32_t reserve, std::uint32_t spf,
             std::uint32_t rootSectors, std::uint32_t rootCluster) {
  if (!validSectorsPerCluster(spc)) return false;
  const std::uint64_t s = params.firstSector;
  const std::uint64_t firstFat = s + reserve;
  // With firstSector 2048, reserve 32 and spf 1000 on FAT32, firstFat is 2080 and dataStart 4080;
  // with spc 8, cluster0Start is 4064.
  const std::uint64_t dataStart = firstFat + 2ull * spf + rootSectors;
  // The results must fit the 32-bit fields, and cluster 0 must not fall before sector 0.
  if (dataStart < 2ull * spc || firstFat + spf > 0xFFFFFFFFull || dataStart > 0xFFFFFFFFull) {
    return false;
  }
  params.spc = spc;
  params.reserveSectors = reserve;
  params.spf = spf;
  params.rootSectors = rootSectors;
  params.firstFat = static_cast<std::uint32_t>(firstFat);
  params.secondFat = static_cast<std::uint32_t>(firstFat + spf);
  params.rootStart =
      isFat32(params) ? rootCluster : static_cast<std::uint32_t>(firstFat + 2ull * spf);
  params.cluster0Start = dataStart - 2ull * spc;
  return true;
}

bool validateFat16(storage::Volume& volume, VolumeParams& params) {
  const auto boot = bootSectorAt(volume, 0);
  if (!boot || !boot->hasBootSignature()) return false;
  // rootEntryCount / 16 turns 32-byte entries into sectors, so 512 entries give 32 sectors.
  if (!secondFatBegins(volume, boot->reservedSectors, boot->sectorsPerFat16)) return false;
  return fillFat(params, boot->sectorsPerCluster, boot->reservedSectors, boot->sectorsPerFat16,
                 boot->rootEntryCount / 16u, 0);
}

bool validateFat32(storage::Volume& volume, VolumeParams& params) {
  auto boot = bootSectorAt(volume, 0);
  if (!boot || !boot->hasBootSignature()) {
    boot = bootSectorAt(volume, kBackupBootSector);
    if (!boot || !boot->hasBootSignature()) return false;
  }
  // When the primary boot sector's layout fails the FAT test, the backup at sector 6 is read and
  // must pass the same test.
  if (!secondFatBegins(volume, boot->reservedSectors, boot->sectorsPerFat32)) {
    boot = bootSectorAt(volume, kBackupBootSector);
    if (!boot || !secondFatBegins(volume, boot->reservedSectors, boot->sectorsPerFat32)) {
      return false;
    }
  }
  return fillFat(params, boot->sectorsPerCluster, boot->reservedSectors, boot->sectorsPerFat32, 0,
                 boot->rootCluster);
}

// The reserved sectors: the last sector of the window that begins like a FAT (0xF8 0xFF).
std::uint32_t findReserve(storage::Volume& volume, bool fat32) {
  // FAT16 looks at sectors 0 to 9 and FAT32 at sectors 30 to 59; the last match wins, and with no
  // match the default is 1 or 32.
  const std::uint32_t from = fat32 ? 30 : 0;
  const std::uint32_t count = fat32 ? 30 : 10;
  std::uint32_t reserve = fat32 ? 32 : 1;
  for (std::uint32_t i = from; i < from + count; ++i) {
    const auto bytes = volume.sector(i);
    if (bytes && std::to_integer<std::uint8_t>((*bytes)[0]) == 0xF8 &&
        std::to_integer<std::uint8_t>((*bytes)[1]) == 0xFF) {
      reserve = i;
    }
  }
  return reserve;
}

}  // namespace

VolumeParams chosenVolumeParams(std::string devicePath, storage::SectorNumber firstSector,
                                std::uint64_t sectorCount, std::string fileSystemType) {
  VolumeParams params;
  params.devicePath = std::move(devicePath);
  params.firstSector = firstSector;
  params.lastSector = sectorCount == 0 ? firstSector : firstSector + sectorCount - 1;
  params.sizeInBytes = storage::sectorToByte(sectorCount);
  params.fileSystemType = std::move(fileSystemType);
  return params;
}

bool validateFatVolume(storage::Volume& volume, VolumeParams& params) {
  return isFat32(params) ? validateFat32(volume, params) : validateFat16(volume, params);
}

bool calculateFatVolumeParams(storage::RawDeviceOpener& opener, storage::Volume& volume,
                              VolumeParams& params, ProgressSink& progress, std::stop_token stop) {
  const bool fat32 = isFat32(params);
  const std::uint64_t s = params.firstSector;
  const std::uint32_t reserve = findReserve(volume, fat32);
  // The FAT16 root area is taken as 32 sectors here.
  const std::uint32_t rootSectors = fat32 ? 0 : 32;

  // The scan reads the raw device in absolute sector numbers, from firstSector through lastSector.
  auto reader = storage::ScanReader::open(opener, params.devicePath);
  if (!reader) return false;
  progress.status("Calculating Partition Params: ");
  storage::ScanOptions options;
  options.progress = &progress;
  storage::SequentialScan scan(*reader, options);
  storage::ScanPlan plan;
  plan.first = s;
  plan.end = params.lastSector + 1;

  // The reference directory sector and its cluster.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> reference;
  bool found = false;
  scan.run(plan, stop, [&](const storage::ScannedBlock& block) {
    const std::size_t sectors = block.bytes.size() / storage::kSectorSize;
    for (std::size_t i = 0; i < sectors; ++i) {
      const auto bytes = block.bytes.subspan(i * storage::kSectorSize, storage::kSectorSize);
      if (!startsDirectoryCluster(bytes)) continue;
      const std::uint64_t s2 = block.firstSector + i;
      // The first directory sector whose "." names a cluster of at least 2 becomes the reference,
      // read as 32 bits whatever the type.
      if (!reference) {
        const std::uint64_t c1 = dotEntryCluster(bytes, true);
        if (c1 >= 2 && c1 <= 0xFFFFFFFE) reference.emplace(s2, c1);
        continue;
      }
      const auto [s1, c1] = *reference;
      const std::uint64_t c2 = dotEntryCluster(bytes, fat32);
      // A later candidate must lie after the reference both on disk and in cluster number.
      if (c1 <= 1 || c2 == 0xFFFFFFFF || c2 == c1 || c2 < c1 || s2 <= s1) continue;
      if ((s2 - s1) % (c2 - c1) != 0) continue;
      // A reference at sector 5000 with cluster 10 and a candidate at 5040 with cluster 15 give 40
      // / 5 = spc 8.
      const std::uint64_t spc = (s2 - s1) / (c2 - c1);
      if (!validSectorsPerCluster(spc) || c2 >= s1 || c2 >= s2) continue;
      // Both must put cluster 0 on the same sector: 5000 - 80 = 4920 = 5040 - 120.
      if (s1 < c1 * spc || s1 - c1 * spc != s2 - c2 * spc) continue;
      // Cluster 2 starts after the reserved sectors, two FATs and the FAT16 root directory.
      const std::uint64_t dataStart = s1 - (c1 - 2) * spc;
      if (dataStart < s + reserve + rootSectors) continue;
      // The gap before the data holds two FATs of equal size; with s 0 and reserve 32 on FAT32,
      // (4936 - 32) / 2 = 2452.
      const std::uint64_t spf = (dataStart - s - reserve - rootSectors) / 2;
      if (spf == 0 || spf > 0xFFFFFFFFull) continue;
      // The root cluster is taken as 2.
      if (!fillFat(params, static_cast<std::uint32_t>(spc), reserve,
                   static_cast<std::uint32_t>(spf), rootSectors, 2)) {
        continue;
      }
      // An odd remainder leaves a sector between the FATs and the data: cluster 0 as found.
      params.cluster0Start = s1 - c1 * spc;
      found = true;
      // Returning false stops the scan at the first consistent pair.
      return false;
    }
    return true;
  });
  // found stays false when the scan ends or is stopped without a consistent pair, and params then
  // keep their layout.
  return found;
}

}  // namespace quendrix::fsrecovery
