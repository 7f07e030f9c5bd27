/*
 * Builds the Linux platform services behind storage::PlatformServices from default system roots
 * and one device opener bound to the stop token given to makePlatformServices; that opener is
 * passed to each volume provider it makes, and disk lists, disk providers and the device monitor
 * are made from the same roots.
 */
#include "disk_paths.hpp"
#include "linux_disk_provider.hpp"
#include "linux_volume_provider.hpp"
#include "netlink_device_monitor.hpp"
#include "platform_factory.hpp"
#include "posix_raw_device.hpp"
#include "process_paths.hpp"

namespace quendrix::platform {
namespace {

class LinuxPlatformServices final : public storage::PlatformServices {
 public:
  explicit LinuxPlatformServices(std::stop_token stop) : opener_(std::move(stop)) {}

  storage::RawDeviceOpener& opener() override { return opener_; }
  // Reads the disk list from sysfs afresh on each call; nothing is cached.
  std::vector<std::string> systemDiskPaths() override {
    return listDiskPaths(roots_.sys / "block", roots_.dev);
  }
  std::unique_ptr<storage::DiskProvider> disks(
      const std::vector<std::string>& imageFiles) override {
    // Each call builds a new provider, whose constructor lists the system disks again.
    return std::make_unique<LinuxDiskProvider>(roots_, imageFiles);
  }
  std::unique_ptr<storage::VolumeProvider> volumes(const storage::DevicePathTable& disks) override {
    return std::make_unique<LinuxVolumeProvider>(roots_, disks, opener_);
  }
  std::unique_ptr<storage::DeviceMonitor> deviceMonitor() override {
    return std::make_unique<NetlinkDeviceMonitor>(roots_);
  }
  std::filesystem::path executableFolder() override { return platform::executableFolder(); }
  std::filesystem::path errorLogPath(const std::filesystem::path& exeFolder) override {
    return platform::errorLogPath(exeFolder);
  }

 private:
  SystemRoots roots_;
  PosixDeviceOpener opener_;
};

}  // namespace

std::unique_ptr<storage::PlatformServices> makePlatformServices(std::stop_token stop) {
  return std::make_unique<LinuxPlatformServices>(std::move(stop));
}

}  // namespace quendrix::platform
