#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/device_monitor.hpp"
#include "storage/device_path_table.hpp"
#include "storage/disk_provider.hpp"
#include "storage/raw_device.hpp"
#include "storage/volume_provider.hpp"

namespace quendrix::storage {

// Everything the program takes from the operating system, built by the platform's one factory
// (platform::makePlatformServices). The command line and the desktop application take it and
// never name a platform type.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // Read-only access to disks, partitions and image files.
  virtual RawDeviceOpener& opener() = 0;
  // The system's whole disks as device paths, in the stable order that numbers them.
  virtual std::vector<std::string> systemDiskPaths() = 0;
  // The system's disks, then the named image files, numbered as diskTable() numbers them.
  virtual std::unique_ptr<DiskProvider> disks(const std::vector<std::string>& imageFiles) = 0;
  // The mounted volumes; their extents name disks by their numbers in the given table.
  virtual std::unique_ptr<VolumeProvider> volumes(const DevicePathTable& disks) = 0;
  // Arrivals and removals of block devices.
  virtual std::unique_ptr<DeviceMonitor> deviceMonitor() = 0;
  // The folder of the running executable, where the signature files lie.
  virtual std::filesystem::path executableFolder() = 0;
  // Where the error log goes for an executable in that folder.
  virtual std::filesystem::path errorLogPath(const std::filesystem::path& exeFolder) = 0;
};

}  // namespace quendrix::storage
