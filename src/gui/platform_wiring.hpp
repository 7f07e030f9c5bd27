#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/error_guard.hpp"
#include "search_mode.hpp"
#include "storage/device_monitor.hpp"
#include "storage/drive_list.hpp"
#include "storage/platform_services.hpp"
#include "storage/raw_device.hpp"

namespace quendrix::gui {

// A drive tree taken whole; it never changes once built, so any thread may hold it.
using DriveTreeSnapshot = std::shared_ptr<const storage::DriveTreeItem>;

// Where the application takes what it needs from the platform's services: openers for its
// workers, the drive lists, the device monitor and the executable's folder.
class PlatformWiring {
 public:
  // imageFiles are listed as disks after the machine's own (for tests and demonstrations).
  explicit PlatformWiring(std::vector<std::string> imageFiles = {});
  ~PlatformWiring();
  PlatformWiring(PlatformWiring&&) noexcept;

  // A fresh opener; each worker takes its own.
  std::unique_ptr<storage::RawDeviceOpener> makeOpener() const;
  // Replaces the platform's openers of the workers (tests give openers that fail on purpose).
  using OpenerFactory = std::function<std::unique_ptr<storage::RawDeviceOpener>()>;
  void setOpenerFactory(OpenerFactory factory) { openerFactory_ = std::move(factory); }
  std::unique_ptr<storage::DeviceMonitor> makeDeviceMonitor() const;
  // Replaces the platform's device monitor (tests give one they drive themselves).
  using MonitorFactory = std::function<std::unique_ptr<storage::DeviceMonitor>()>;
  void setDeviceMonitorFactory(MonitorFactory factory) { monitorFactory_ = std::move(factory); }

  // Replaces the drive listing (tests give trees of their own). Called on workers.
  using DriveLister = std::function<DriveTreeSnapshot(SearchMode mode, bool showLogicalDrives)>;
  void setDriveLister(DriveLister lister) { driveLister_ = std::move(lister); }

  // Lists the disks, their partitions and (when asked) the volumes. Runs on any thread.
  DriveTreeSnapshot listDrives(SearchMode mode, bool showLogicalDrives,
                               diagnostics::ErrorReporter* reporter) const;

  // Where the signature files are: beside the executable, else <prefix>/share/quendrix.
  std::filesystem::path signatureFolder() const;
  std::filesystem::path executableFolder() const;
  // Error_Log.txt beside the executable, or under $XDG_STATE_HOME when that is not writable.
  std::filesystem::path errorLogPath() const;

 private:
  std::vector<std::string> imageFiles_;
  std::unique_ptr<storage::PlatformServices> services_;
  OpenerFactory openerFactory_;
  MonitorFactory monitorFactory_;
  DriveLister driveLister_;
};

// "QUENDRIX_IMAGES": image files, separated by ':', to list as disks.
std::vector<std::string> imageFilesFromEnvironment();

}  // namespace quendrix::gui
