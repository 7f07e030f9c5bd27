#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/device_path_table.hpp"
#include "storage/disk_source.hpp"
#include "storage/platform_services.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::storage {

// The disk numbers "disk:N" names: the system's disks in their stable order, then the image
// files named after them.
DevicePathTable diskTable(PlatformServices& platform,
                          const std::vector<std::string>& imageFiles = {});

// A source the user named (an image file, a device or "disk:N"), opened once to learn its size.
struct ResolvedSource {
  std::string path;
  // "disk:N" keeps N; any other path has its number in the disk table, or would get the next
  // free one after the system's disks.
  std::uint32_t diskNumber = 0;
  std::uint64_t totalSectors = 0;  // the exact size / 512
  bool sizeKnown = false;          // false: the source did not tell its size (totalSectors 0)
};

enum class SourceRefusal {
  None,
  InvalidName,  // "disk:" without a valid number: a usage error
  NoSuchDisk,   // no disk has that number on this machine
  Unreadable,   // it cannot be opened for reading
};

struct SourceResolution {
  std::optional<ResolvedSource> source;
  SourceRefusal refusal = SourceRefusal::None;
  std::string message;  // why it was refused, for the user
  std::error_code error;  // the system's reason when it could not be opened
};

SourceResolution resolveSource(std::string_view text, DevicePathTable disks,
                               RawDeviceOpener& opener);

// The disk the partition readers and searches work on for a resolved source, with the usual
// 255 x 63 geometry.
DiskSource diskSourceOf(const ResolvedSource& source);

}  // namespace quendrix::storage
