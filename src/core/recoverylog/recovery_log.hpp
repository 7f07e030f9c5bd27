#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fsrecovery/volume_params.hpp"

namespace quendrix::recoverylog {

// The magic string (field 2) and the line that ends the folder outline.
inline constexpr std::string_view kMagic = "QVXWIN7SR2015";
inline constexpr std::string_view kOutlineEnd = "QVXWIN7SR2015/:*?\"<>|";
inline constexpr std::string_view kRootLineText = "Root";
inline constexpr std::string_view kRootRecordName = "Root_Item";
// The tag of what follows the last field of an NTFS log: which files' records were not in use.
// The entry table's six columns do not keep it, and reading every record again after a load
// would cost about as much as the scan.
inline constexpr std::string_view kDeletedFilesTag = "QVXDELETEDFILES";

enum class LogMode : std::uint32_t { Basic = 1, Deep = 2 };

// Where the scanned media were: a logical volume by its device path and the serial of its
// boot sector ("LOG"), or a physical disk (an image file counts as one) by its number and
// device path ("PHY").
struct MediaIdentity {
  enum class Kind { Logical, Physical };
  static constexpr std::string_view kLogicalTag = "LOG";
  static constexpr std::string_view kPhysicalTag = "PHY";

  Kind kind = Kind::Physical;
  std::string devicePath;
  std::uint64_t volumeIdentity = 0;  // Logical: the boot sector's volume serial
  std::uint16_t diskNumber = 0;      // Physical

  bool operator==(const MediaIdentity&) const = default;
};

// The volume as chosen in the drive tree.
struct SelectedVolumeRecord {
  std::uint16_t diskNumber = 0;
  std::uint32_t partitionNumber = 0;
  std::string fileSystemType;  // "FAT16", "FAT32" or "NTFS"
  std::string description;
  std::uint64_t firstSector = 0;
  std::uint64_t lastSector = 0;
  std::uint64_t sectorCount = 0;
  std::uint64_t volumeIdentity = 0;  // the boot sector's volume serial
  std::uint64_t sizeInBytes = 0;

  bool operator==(const SelectedVolumeRecord&) const = default;
};

// What only a Deep Search log carries: the file systems the disk scan accepted (on a
// non-NTFS volume), and the drive-extent table of an NTFS volume. Empty for Basic Search.
struct DeepLogFields {
  using FoundVolumeRow = std::array<std::string, 12>;
  using DriveExtentRow = std::array<std::string, 6>;
  static constexpr std::array<std::string_view, 12> kFoundVolumeColumns{
      "Sector",        "SPF",      "SPC",       "Root Sectors", "Root Start", "Reserve Sectors",
      "Cluster0Start", "firstFAT", "secondFAT", "TotalSectors", "PartType",   "End Sector"};
  static constexpr std::array<std::string_view, 6> kDriveExtentColumns{
      "Drive", "Part", "St_Sec", "End_Sec", "Clus0", "Drive_E_Sec"};

  std::vector<FoundVolumeRow> foundVolumes;
  std::vector<DriveExtentRow> driveExtents;

  bool operator==(const DeepLogFields&) const = default;
};

// Fields 1 to 9 of a log, and the node count of field 10.
struct LogHeader {
  std::string driveKind;  // "Logical", "Recognised", "Hard Disk", ...
  std::string selectionText;
  LogMode mode = LogMode::Basic;
  MediaIdentity media;
  SelectedVolumeRecord volume;
  fsrecovery::VolumeParams validated;
  fsrecovery::VolumeParams working;
  DeepLogFields deep;

  bool ntfs() const { return working.fileSystemType == "NTFS"; }
};

}  // namespace quendrix::recoverylog
