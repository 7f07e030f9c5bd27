#include "same_device.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <system_error>

#include "saving_platform.hpp"
#include "sysfs_text.hpp"

namespace quendrix::platform {
namespace {

std::string majorMinor(dev_t dev) {
  return std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
}

// The whole disk a partition belongs to, from sysfs; the device itself when it is no partition.
std::string wholeDiskOf(dev_t dev, const std::filesystem::path& sysBlockByDev) {
  std::error_code ec;
  const auto node = std::filesystem::canonical(sysBlockByDev / majorMinor(dev), ec);
  if (ec) return majorMinor(dev);
  if (!std::filesystem::exists(node / "partition", ec)) return majorMinor(dev);
  const std::string parent = readAttribute(node.parent_path() / "dev");
  return parent.empty() ? majorMinor(dev) : parent;
}

}  // namespace

bool destinationOnSource(const std::string& destination, const std::string& source,
                         const std::filesystem::path& sysBlockByDev) {
  struct stat src {};
  if (::stat(source.c_str(), &src) != 0) return false;
  std::filesystem::path at = std::filesystem::absolute(destination);
  struct stat dst {};
  while (::stat(at.c_str(), &dst) != 0) {
    if (!at.has_relative_path()) return false;
    at = at.parent_path();
  }
  if (S_ISBLK(src.st_mode)) {
    if (dst.st_dev == src.st_rdev) return true;
    // A partition of the source disk.
    return wholeDiskOf(dst.st_dev, sysBlockByDev) == majorMinor(src.st_rdev);
  }
  // An image file: writing beside it may reuse the space its deleted files still hold, when
  // it is itself the thing recovered, and fills the file system it lies on.
  return dst.st_dev == src.st_dev;
}

bool destinationOnSource(const std::string& destination, const std::string& source) {
  return destinationOnSource(destination, source, "/sys/dev/block");
}

}  // namespace quendrix::platform
