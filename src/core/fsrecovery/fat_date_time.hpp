#pragma once

#include <cstdint>
#include <string>

namespace quendrix::fsrecovery {

// A FAT directory-entry date as "DD-MON-YYYY" ("07-MAR-2011"); a month field of 0 or above
// 12 reads "ERR".
std::string fatDateText(std::uint16_t date);
// A FAT directory-entry time as "HH:MM:SS", seconds counted in two-second steps.
std::string fatTimeText(std::uint16_t time);

// An NTFS FILETIME (100 ns steps since 1601-01-01), without a time-zone shift, in the same
// two forms.
std::string filetimeDateText(std::uint64_t filetime);
std::string filetimeTimeText(std::uint64_t filetime);

}  // namespace quendrix::fsrecovery
