/*
 * Connects the GUI to the platform layer. One long-lived set of platform services supplies the
 * executable folder, the error-log path and the default device monitor. Each opener and each drive
 * listing builds services of its own instead. Factories set by callers take priority over the
 * platform's opener, monitor and listing. The image files to list as disks can come from an
 * environment variable.
 */
#include "platform_wiring.hpp"

#include <cstdlib>
#include <sstream>

#include "signature_folder.hpp"
#include "platform_factory.hpp"
#include "storage/source_resolver.hpp"
#include "storage/table_partition_lister.hpp"

#ifndef QUENDRIX_INSTALL_DATADIR
// Used when the build defines no data folder; signatureFolder passes it to signatureFolderFor as
// the fallback.
#define QUENDRIX_INSTALL_DATADIR "/usr/local/share/quendrix"
#endif

namespace quendrix::gui {

namespace {

// Used by listDrives when it is given no reporter, so the listing always has one; its reports are
// discarded.
class DroppingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity&, const std::string&) override {}
};

// An opener of its own for one worker: it keeps the platform services it comes from.
class OwnedOpener final : public storage::RawDeviceOpener {
 public:
  explicit OwnedOpener(std::unique_ptr<storage::PlatformServices> services)
      : services_(std::move(services)) {}
  // The owned services live as long as this opener, so the opener it forwards to stays valid.
  std::unique_ptr<storage::RawDevice> open(std::string_view path) override {
    return services_->opener().open(path);
  }
  std::error_code lastError() const override { return services_->opener().lastError(); }

 private:
  std::unique_ptr<storage::PlatformServices> services_;
};

}  // namespace

PlatformWiring::PlatformWiring(std::vector<std::string> imageFiles)
    : imageFiles_(std::move(imageFiles)), services_(platform::makePlatformServices()) {}

PlatformWiring::~PlatformWiring() = default;
PlatformWiring::PlatformWiring(PlatformWiring&&) noexcept = default;

std::unique_ptr<storage::RawDeviceOpener> PlatformWiring::makeOpener() const {
  // A set factory wins; otherwise each call builds fresh platform services for the new opener.
  if (openerFactory_) return openerFactory_();
  return std::make_unique<OwnedOpener>(platform::makePlatformServices());
}

std::unique_ptr<storage::DeviceMonitor> PlatformWiring::makeDeviceMonitor() const {
  if (monitorFactory_) return monitorFactory_();
  // The default monitor comes from the long-lived services_, unlike openers and listings.
  return services_->deviceMonitor();
}

DriveTreeSnapshot PlatformWiring::listDrives(SearchMode mode, bool showLogicalDrives,
                                             diagnostics::ErrorReporter* reporter) const {
  // A replacement lister receives no reporter and does all the listing itself.
  if (driveLister_) return driveLister_(mode, showLogicalDrives);
  DroppingReporter dropping;
  diagnostics::ErrorReporter& used = reporter != nullptr ? *reporter : dropping;
  // Every listing has services of its own, so that lists made on two threads share nothing.
  const auto services = platform::makePlatformServices();
  auto& opener = services->opener();
  const auto disks = services->disks(imageFiles_);
  // The image files feed both the disk list and the disk table used to find volumes.
  const auto volumes = services->volumes(storage::diskTable(*services, imageFiles_));
  storage::TablePartitionLister partitions(opener, used, mode);
  storage::DriveList list(*disks, *volumes, partitions);
  list.setMode(mode);
  list.setReporter(&used);
  list.setShowLogicalDrives(showLogicalDrives);
  list.refresh(storage::RefreshReason::FirstFill);
  // The root is copied into a shared const tree, so the result outlives the local list and
  // services.
  return std::make_shared<const storage::DriveTreeItem>(list.snapshot()->root);
}

std::filesystem::path PlatformWiring::executableFolder() const {
  return services_->executableFolder();
}

std::filesystem::path PlatformWiring::errorLogPath() const {
  return services_->errorLogPath(executableFolder());
}

std::filesystem::path PlatformWiring::signatureFolder() const {
  return platform::signatureFolderFor(executableFolder(), QUENDRIX_INSTALL_DATADIR);
}

// Splits on ':' and skips empty parts, so "a.img::b.img" yields two files, and an unset or empty
// variable yields none.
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
