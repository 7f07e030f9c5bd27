#include "platform_wiring.hpp"

#include <cstdlib>
#include <sstream>

#include "carving/signature_file_names.hpp"
#include "linux_disk_provider.hpp"
#include "linux_volume_provider.hpp"
#include "netlink_device_monitor.hpp"
#include "partition_lister_factory.hpp"
#include "posix_raw_device.hpp"
#include "process_paths.hpp"

#ifndef QUENDRIX_INSTALL_DATADIR
#define QUENDRIX_INSTALL_DATADIR "/usr/local/share/quendrix"
#endif

namespace quendrix::gui {

namespace {

class DroppingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override {}
};

}  // namespace

PlatformWiring::PlatformWiring(std::vector<std::string> imageFiles)
    : imageFiles_(std::move(imageFiles)) {}

std::unique_ptr<storage::RawDeviceOpener> PlatformWiring::makeOpener() const {
  return std::make_unique<platform::PosixDeviceOpener>();
}

std::unique_ptr<storage::DeviceMonitor> PlatformWiring::makeDeviceMonitor() const {
  return std::make_unique<platform::NetlinkDeviceMonitor>();
}

DriveTreeSnapshot PlatformWiring::listDrives(SearchMode mode, bool showLogicalDrives,
                                             diagnostics::ErrorReporter* reporter) const {
  DroppingReporter dropping;
  diagnostics::ErrorReporter& used = reporter != nullptr ? *reporter : dropping;
  platform::PosixDeviceOpener opener;
  platform::LinuxDiskProvider disks(platform::SystemRoots{}, imageFiles_);
  platform::LinuxVolumeProvider volumes(platform::SystemRoots{}, disks.table(), opener);
  const auto partitions = makeTablePartitionLister(opener, used, mode);
  storage::DriveList list(disks, volumes, *partitions);
  list.setMode(mode);
  list.setReporter(&used);
  list.setShowLogicalDrives(showLogicalDrives);
  list.refresh(storage::RefreshReason::FirstFill);
  return std::make_shared<const storage::DriveTreeItem>(list.root());
}

std::filesystem::path PlatformWiring::executableFolder() const {
  return platform::executableFolder();
}

std::filesystem::path PlatformWiring::errorLogPath() const {
  return platform::errorLogPath(executableFolder());
}

std::filesystem::path PlatformWiring::signatureFolder() const {
  const auto beside = executableFolder();
  std::error_code ec;
  if (std::filesystem::exists(beside / carving::kPhotoGeneralFile, ec)) return beside;
  const std::filesystem::path installed = QUENDRIX_INSTALL_DATADIR;
  if (std::filesystem::exists(installed / carving::kPhotoGeneralFile, ec)) return installed;
  return beside;
}

std::vector<std::string> imageFilesFromEnvironment() {
  std::vector<std::string> files;
  const char* value = std::getenv("QUENDRIX_IMAGES");
  if (value == nullptr) return files;
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, ':')) {
    if (!part.empty()) files.push_back(part);
  }
  return files;
}

}  // namespace quendrix::gui
