#pragma once

#include <cstdint>
#include <string>

namespace quendrix::fsrecovery {

// The parameters of the volume being recovered: one copy for the validated volume and a
// working copy that a scan reads. Sector numbers are absolute unless a field says otherwise.
struct VolumeParams {
  std::uint32_t spf = 0;             // sectors per FAT
  std::uint32_t spc = 0;             // sectors per cluster
  std::uint32_t rootSectors = 0;     // FAT16 root directory size in sectors; 0 on FAT32
  std::uint32_t rootStart = 0;       // FAT16: first root sector; FAT32: root cluster
  std::uint32_t reserveSectors = 0;  // reserved sectors before the first FAT
  // Where cluster 0 would start: cluster c starts at cluster0Start + c * spc. NTFS: the
  // volume's first sector.
  std::uint64_t cluster0Start = 0;
  std::uint32_t firstFat = 0;
  std::uint32_t secondFat = 0;
  std::uint64_t mftStart = 0;         // 0 when the record there does not begin "FILE"
  std::uint64_t mftMirrorStart = 0;   // likewise
  std::uint32_t mftRecordSize = 0;    // in sectors
  std::uint32_t indexRecordSize = 0;  // in sectors
  std::string fileSystemType;         // "FAT16", "FAT32" or "NTFS"
  // The volume as chosen in the drive tree.
  std::string devicePath;
  std::uint64_t firstSector = 0;
  std::uint64_t lastSector = 0;
  std::uint64_t sizeInBytes = 0;

  bool operator==(const VolumeParams&) const = default;
};

}  // namespace quendrix::fsrecovery
