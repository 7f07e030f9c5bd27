/*
 * Maps a drive's file-system text to the preset type and checks the Start inputs, returning the
 * first refusal with its message.
 */
#include "deepsearch/deep_search_checks.hpp"

namespace quendrix::deepsearch {

std::string wantedTypePreset(std::string_view type) {
  const auto has = [&](std::string_view part) { return type.find(part) != std::string_view::npos; };
  // FAT16 is tested first, so text holding both FAT16 and FAT32 gives FAT16.
  if (has("FAT16") || type == "FAT") return "FAT16";
  if (has("FAT32")) return "FAT32";
  if (has("NTFS")) return "NTFS";
  return std::string(kUnknownType);
}

DeepStartCheck checkDeepStart(const DeepStartInput& input) {
  if (!input.driveSelected) return {DeepStartRefusal::NoDrive, std::string(kSelectDriveText)};
  // Equal ends are refused as well: 100 to 100 fails.
  if (!input.startSector || !input.endSector || *input.startSector >= *input.endSector) {
    return {DeepStartRefusal::BadRange, std::string(kRangeText)};
  }
  if (input.wantedType != "FAT16" && input.wantedType != "FAT32" && input.wantedType != "NTFS") {
    return {DeepStartRefusal::NoType, std::string(kSelectTypeText)};
  }
  return {};
}

}  // namespace quendrix::deepsearch
