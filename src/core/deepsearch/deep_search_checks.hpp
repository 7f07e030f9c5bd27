#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/sector.hpp"

namespace quendrix::deepsearch {

inline constexpr std::string_view kSelectDriveText =
    "First you need to select Physical or Logical Drive from the Tree, which you want to recover.";
inline constexpr std::string_view kRangeText =
    "The value of \u2018End Sector\u2019 cannot be less than or equal to the \u2018Start "
    "Sector\u2019 "
    "of the Drive.";
inline constexpr std::string_view kSelectTypeText =
    "Select file system type for recovery of selected drive.";
inline constexpr std::string_view kDriveUnavailableText =
    "Selected drive may not available for recovery. Please check drive is properly connected.";
inline constexpr std::string_view kUnknownType = "Unknown";

// The wanted type the Deep window preselects for a drive item's file-system type text: one
// containing "FAT16", or "FAT" itself, gives "FAT16"; else one containing "FAT32" gives
// "FAT32"; else one containing "NTFS" gives "NTFS"; anything else "Unknown".
std::string wantedTypePreset(std::string_view fileSystemType);

// What Start is given.
struct DeepStartInput {
  bool driveSelected = true;  // a disk, partition or volume, not a group item
  std::optional<storage::SectorNumber> startSector;
  std::optional<storage::SectorNumber> endSector;
  std::string wantedType;  // "FAT16", "FAT32", "NTFS" or "Unknown"
};

enum class DeepStartRefusal { None, NoDrive, BadRange, NoType };

struct DeepStartCheck {
  DeepStartRefusal refusal = DeepStartRefusal::None;
  std::string message;  // empty when Start may go on
  bool ok() const { return refusal == DeepStartRefusal::None; }
};

// The checks of Start, in order: a drive is selected; both ends given with the start below
// the end; a wanted type other than "Unknown". Opening the drive is checked by the scan.
DeepStartCheck checkDeepStart(const DeepStartInput& input);

}  // namespace quendrix::deepsearch
