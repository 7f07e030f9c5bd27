#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quendrix::saving {

// The modification time a saved file keeps, in seconds since 1970. Recovered times carry no
// time zone; they are taken as they are written.

// A FAT directory entry's write date and time; nullopt when the date is not a real one.
std::optional<std::int64_t> fatTimeToUnix(std::uint16_t date, std::uint16_t time);
// An NTFS FILETIME (100 ns steps since 1601-01-01); nullopt for 0.
std::optional<std::int64_t> filetimeToUnix(std::uint64_t filetime);
// The date and time texts of a results-list row ("07-MAR-2011", "13:45:10").
std::optional<std::int64_t> listTimeToUnix(std::string_view date, std::string_view time);

}  // namespace quendrix::saving
