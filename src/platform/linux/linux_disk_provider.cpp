/*
 * Gathers facts about each disk for the storage layer. disks walks the device path table: entries
 * up to the count of system disks are described by blockDiskFacts from sysfs, the open block
 * device and udev's properties, and later entries by imageFacts as image files. busCodeOf picks
 * the bus from the kernel name, the resolved device path and udev, using the path and driver
 * helpers below.
 */
#include "linux_disk_provider.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <regex>

#include "disk_paths.hpp"
#include "storage/bus_type.hpp"
#include "sysfs_text.hpp"

namespace quendrix::platform {
namespace fs = std::filesystem;
using storage::DiskFacts;
using storage::DiskGeometry;

namespace {

// A missing key gives an empty string, so callers can go on to their next source.
std::string udevValue(const std::map<std::string, std::string>& udev, const std::string& key) {
  const auto it = udev.find(key);
  return it == udev.end() ? "" : it->second;
}

// udev writes the blanks of vendor and model names as underscores.
std::string udevName(const std::map<std::string, std::string>& udev, const std::string& key) {
  std::string value = udevValue(udev, key);
  std::replace(value.begin(), value.end(), '_', ' ');
  return value;
}

// The kernel driver bound to a device folder, "" when none.
std::string driverOf(const fs::path& deviceDir) {
  // The driver link points into the driver's folder, so its last part is the name, e.g.
  // .../drivers/ahci gives ahci; a missing link sets ec.
  std::error_code ec;
  const fs::path target = fs::read_symlink(deviceDir / "driver", ec);
  return ec ? "" : target.filename().string();
}

// Finds the first ataN part of the path and checks whether the driver bound to the folder just
// above it has ahci in its name; a path with no ataN part is not on AHCI.
bool onAhciController(const fs::path& devicePath) {
  static const std::regex kAtaPort(R"(ata\d+)");
  fs::path prefix;
  for (const auto& part : devicePath) {
    if (std::regex_match(part.string(), kAtaPort)) {
      return driverOf(prefix).find("ahci") != std::string::npos;
    }
    prefix /= part;
  }
  return false;
}

// Matches single components in full, not the whole path, so usb1 matches usb\d+ but usb1-2 does
// not.
bool pathHasPart(const fs::path& devicePath, const std::regex& pattern) {
  return std::any_of(devicePath.begin(), devicePath.end(), [&](const fs::path& part) {
    return std::regex_match(part.string(), pattern);
  });
}

// Owns a descriptor and closes it on scope exit, leaving a negative one from a failed open alone;
// copying is deleted so it is closed once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// The tests run in order and the first hit wins: a loop name beats everything, and a disk whose
// path passes through a usb bus counts as USB even if a later test would also match.
std::uint8_t busCodeOf(const std::string& name, const fs::path& devicePath,
                       const std::map<std::string, std::string>& udev) {
  namespace bus = storage::bus;
  const auto idBus = udev.find("ID_BUS");
  const std::string udevBus = idBus == udev.end() ? "" : idBus->second;
  if (name.starts_with("loop")) return bus::kFileBackedVirtual;
  if (pathHasPart(devicePath, std::regex(R"(usb\d+)")) || udevBus == "usb") return bus::kUsb;
  if (name.starts_with("nvme") || pathHasPart(devicePath, std::regex(R"(nvme\d*)"))) {
    return bus::kNvme;
  }
  if (name.starts_with("mmcblk") || pathHasPart(devicePath, std::regex(R"(mmc\d+)"))) {
    // The card's folder (mmcN:RCA) sits right above "block" and names its type.
    fs::path card = devicePath.parent_path();
    // For example .../mmc0:0001/block/mmcblk0 steps up past block to mmc0:0001.
    if (card.filename() == "block") card = card.parent_path();
    return readAttribute(card / "type") == "MMC" ? bus::kMmc : bus::kSd;
  }
  if (pathHasPart(devicePath, std::regex(R"(ata\d+)")) || udevBus == "ata") {
    const auto sata = udev.find("ID_ATA_SATA");
    // SATA when udev marks it so or the port sits under an AHCI driver, otherwise plain ATA.
    const bool isSata = (sata != udev.end() && sata->second == "1") || onAhciController(devicePath);
    return isSata ? bus::kSata : bus::kAta;
  }
  if (pathHasPart(devicePath, std::regex(R"(virtio\d+)"))) return bus::kVirtual;
  return bus::kUnknown;
}

LinuxDiskProvider::LinuxDiskProvider(SystemRoots roots, std::vector<std::string> imageFiles)
    : roots_(std::move(roots)),
      imageFiles_(std::move(imageFiles)),
      systemDisks_(listDiskPaths(roots_.sys / "block", roots_.dev)),
      table_(systemDisks_, imageFiles_) {}

std::vector<DiskFacts> LinuxDiskProvider::disks() {
  // The table is full at 26 paths; whatever does not fit is left out.
  const std::size_t imagesFrom = std::min(systemDisks_.size(), table_.size());
  std::vector<DiskFacts> result;
  for (std::size_t n = 0; n < table_.size(); ++n) {
    const std::string path = *table_.path(n);
    const auto number = static_cast<std::uint32_t>(n);
    result.push_back(n >= imagesFrom ? imageFacts(number, path) : blockDiskFacts(number, path));
  }
  return result;
}

DiskFacts LinuxDiskProvider::blockDiskFacts(std::uint32_t number, const std::string& path) const {
  const std::string name = fs::path(path).filename().string();
  const fs::path entry = roots_.sys / "block" / name;
  std::error_code ec;
  const fs::path devicePath = fs::weakly_canonical(entry, ec);
  const auto udev = readUdevProperties(roots_.runUdev, readAttribute(entry / "dev"));

  DiskFacts f;
  f.number = number;
  f.path = path;
  f.busCode = busCodeOf(name, devicePath, udev);
  // An SD card in a built-in slot is reported as not removable, yet it is the very card the
  // user took out of a camera.
  const bool removable =
      readAttribute(entry / "removable") == "1" || f.busCode == storage::bus::kSd;
  f.media = removable ? storage::MediaType::Removable : storage::MediaType::Fixed;

  // The exact size: from the device when it opens, else sysfs (always in 512-byte units).
  std::uint64_t size = readNumberAttribute(entry / "size").value_or(0) * 512;
  const std::uint32_t bytesPerSector = static_cast<std::uint32_t>(
      readNumberAttribute(entry / "queue" / "logical_block_size").value_or(512));
  std::optional<DiskGeometry> geometry;
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() >= 0) {
    // Zero-filled, so after a failed fstat the S_ISBLK tests see no block device and both ioctls
    // are skipped.
    struct stat st {};
    std::uint64_t bytes = 0;
    if (::fstat(fd.get(), &st) == 0 && S_ISBLK(st.st_mode) &&
        ::ioctl(fd.get(), BLKGETSIZE64, &bytes) == 0) {
      size = bytes;
    }
    hd_geometry geo{};
    if (S_ISBLK(st.st_mode) && ::ioctl(fd.get(), HDIO_GETGEO, &geo) == 0 && geo.heads != 0 &&
        geo.sectors != 0) {
      // The cylinder field is only 16 bits wide; count the cylinders from the size instead.
      geometry = DiskGeometry{size / (std::uint64_t{geo.heads} * geo.sectors * 512), geo.heads,
                              geo.sectors, bytesPerSector};
    }
  }
  f.sizeBytes = size;
  // A disk without media (an empty card reader) has no geometry and is not listed.
  if (size > 0 && !geometry) geometry = DiskGeometry::synthesizedForBytes(size, bytesPerSector);
  if (size > 0) f.geometry = geometry;

  const fs::path device = entry / "device";
  // Names come from the first source present: vendor and model files, a single name file, a loop
  // device's backing file name, else udev.
  if (fs::exists(device / "model", ec)) {
    f.vendor = readAttribute(device / "vendor");
    f.product = readAttribute(device / "model");
  } else if (fs::exists(device / "name", ec)) {
    f.product = readAttribute(device / "name");
  } else if (name.starts_with("loop")) {
    f.product = fs::path(readAttribute(entry / "loop" / "backing_file")).filename().string();
  } else {
    f.vendor = udevName(udev, "ID_VENDOR");
    f.product = udevName(udev, "ID_MODEL");
  }
  // The first revision file that reads non-empty wins; udev's ID_REVISION is the last resort.
  for (const char* attr : {"rev", "firmware_rev", "fwrev"}) {
    if (f.revision.empty()) f.revision = readAttribute(device / attr);
  }
  if (f.revision.empty()) f.revision = udevName(udev, "ID_REVISION");
  // The serial prefers udev's short form, then the disk's serial file, then the device folder's.
  f.serial = udevValue(udev, "ID_SERIAL_SHORT");
  if (f.serial.empty()) f.serial = readAttribute(entry / "serial");
  if (f.serial.empty()) f.serial = readAttribute(device / "serial");
  return f;
}

DiskFacts LinuxDiskProvider::imageFacts(std::uint32_t number, const std::string& path) const {
  DiskFacts f;
  f.number = number;
  f.path = path;
  f.busCode = storage::bus::kFileBackedVirtual;
  f.media = storage::MediaType::Fixed;
  f.product = fs::path(path).filename().string();
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // An unreadable or empty file keeps the default size and no geometry.
  if (!ec && size > 0) {
    f.sizeBytes = size;
    f.geometry = DiskGeometry::synthesizedForBytes(size, 512);
  }
  return f;
}

std::string LinuxDiskProvider::computerName() {
  char name[256] = {};
  // One byte less than the buffer plus the zero fill keep the name terminated even when
  // gethostname truncates it.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace quendrix::platform
