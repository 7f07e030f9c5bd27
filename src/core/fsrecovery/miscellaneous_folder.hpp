#pragma once

#include <cstdint>
#include <string>

#include "fsrecovery/local_clock.hpp"
#include "fsrecovery/pending_folder_table.hpp"
#include "fsrecovery/recovered_item_model.hpp"

namespace quendrix::fsrecovery {

// A local time packed as a FAT time: (hour << 11) | (minute << 5) | (seconds / 2).
std::uint16_t packFatTime(const LocalDateTime& when);

// "QVX_Miscellaneous" as a pending row (FAT scans): parent 0, date 0, the scan's start time,
// size 0, attributes 16.
PendingFolderRow miscellaneousPendingRow(const LocalDateTime& scanStart);
// "QVX_Miscellaneous" as a folder to add directly under "Root" (NTFS scans).
FolderToAdd miscellaneousFolder(const LocalDateTime& scanStart);

// The date the results list shows for "QVX_Miscellaneous": today, as "%d-%b-%Y"
// ("05-Dec-2026").
std::string miscellaneousListDate(const LocalClock& clock);

}  // namespace quendrix::fsrecovery
