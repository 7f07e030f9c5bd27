/*
 * Builds the "QVX_Miscellaneous" folder in the two forms the scans use, a pending row for FAT and
 * a folder added under "Root" for NTFS, both stamped with the scan's start time packed as a FAT
 * time. Also formats today's date for the results list.
 */
#include "fsrecovery/miscellaneous_folder.hpp"

#include <array>
#include <cstdio>

#include "fsrecovery/special_folders.hpp"

namespace quendrix::fsrecovery {

// Example: 14:37:59 packs to (14 << 11) | (37 << 5) | 29 = 28672 + 1184 + 29 = 29885.
std::uint16_t packFatTime(const LocalDateTime& when) {
  // Seconds are halved as in every FAT time: whole seconds would spill into the minutes.
  return static_cast<std::uint16_t>(((when.hour & 0x1F) << 11) | ((when.minute & 0x3F) << 5) |
                                    ((when.second / 2) & 0x1F));
}

PendingFolderRow miscellaneousPendingRow(const LocalDateTime& scanStart) {
  PendingFolderRow row;
  row.name = std::string(kMiscellaneousName);
  row.self = kMiscellaneousSelf;
  row.parent = 0;
  row.date = 0;
  row.time = packFatTime(scanStart);
  row.size = 0;
  row.attr = 16;
  return row;
}

FolderToAdd miscellaneousFolder(const LocalDateTime& scanStart) {
  return {.parentItem = kNoItem,
          .name = std::string(kMiscellaneousName),
          .self = kMiscellaneousSelf,
          .date = 0,
          .time = packFatTime(scanStart),
          .parent = 0};
}

std::string miscellaneousListDate(const LocalClock& clock) {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalDateTime today = clock.now();
  // A month outside 1..12 falls back to "Jan" instead of indexing past the table.
  const int month = today.month >= 1 && today.month <= 12 ? today.month - 1 : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%s-%d", today.day, kMonths[month], today.year);
  return text;
}

}  // namespace quendrix::fsrecovery
