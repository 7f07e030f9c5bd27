#pragma once

#include <string>
#include <string_view>

#include "storage/raw_device.hpp"

namespace quendrix::storage {

// Whether a source is searched as a partitioned disk or as one volume.
enum class SourceKind { Disk, Volume };

// Who decides: the source's sector 0, or the user.
enum class SourceKindChoice { BySectorZero, Volume, Disk };

// The file system whose boot sector is sector 0 of the source ("FAT16", "exFAT", ...), when
// the source is a volume rather than a partitioned disk; empty otherwise.
std::string volumeFileSystemAt(RawDeviceOpener& opener, std::string_view path);

// A source whose sector 0 is a FAT, NTFS or exFAT boot sector is a volume (a partition device,
// or an image of one), unless the user says otherwise.
SourceKind sourceKindOf(SourceKindChoice choice, RawDeviceOpener& opener, std::string_view path);

}  // namespace quendrix::storage
